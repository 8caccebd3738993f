// A stand-in program for checking the driver under Wine: shows one message
// box per pair of arguments (type as a number, text), in order, with the
// caption "Sample", and ends with the last answer as its exit code. The
// driver's own tests use it to prove that captions, texts, icons and
// buttons are read and pressed correctly before the real program is used.
// Its arguments and boxes are UTF-16 (the wide calls), so a text shows
// every character whatever the code page.
#include <windows.h>
#include <shellapi.h>
#include <cwchar>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  int answer = 0;
  for (int i = 1; arguments && i + 1 < count; i += 2) {
    UINT type = static_cast<UINT>(std::wcstoul(arguments[i], nullptr, 0));
    answer = MessageBoxW(nullptr, arguments[i + 1], L"Sample", type);
  }
  return answer;
}
