// A stand-in for the archiver that the stub starts: it writes its whole
// command line, as the system passed it, into a file named after its own
// path with ".txt" added (C:\x\rec.exe -> C:\x\rec.exe.txt), and ends.
// The line is written as UTF-8 of the UTF-16 command line, so a path of
// any name comes through. It writes a temporary file first and renames
// it, so a reader never sees half a line.
#include <windows.h>
#include <string>
#include <vector>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::vector<wchar_t> own(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
  if (!length || length >= own.size()) return 1;
  std::wstring record = std::wstring(own.data(), length) + L".txt";
  std::wstring partial = record + L".partial";
  const wchar_t* line = GetCommandLineW();
  int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(size > 0 ? size : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, &utf8[0], size, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);  // the terminating zero
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileExW(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
