// A stand-in program for checking the driver under Wine: shows one message
// box per pair of arguments (type as a number, text), in order, with the
// caption "Sample", and ends with the last answer as its exit code. The
// driver's own tests use it to prove that captions, texts, icons and
// buttons are read and pressed correctly before the real program is used.
#include <windows.h>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int answer = 0;
  for (int i = 1; i + 1 < __argc; i += 2) {
    UINT type = static_cast<UINT>(std::strtoul(__argv[i], nullptr, 0));
    answer = MessageBoxA(nullptr, __argv[i + 1], "Sample", type);
  }
  return answer;
}
