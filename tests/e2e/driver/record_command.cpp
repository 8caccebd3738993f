// A stand-in for the archiver that the stub starts: it writes its whole
// command line, as the system passed it, into a file named after its own
// path with ".txt" added (C:\x\rec.exe -> C:\x\rec.exe.txt), and ends.
// It writes a temporary file first and renames it, so a reader never sees
// half a line.
#include <windows.h>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char own[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, own, MAX_PATH);
  std::string record = std::string(own) + ".txt";
  std::string partial = record + ".partial";
  const char* line = GetCommandLineA();
  HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
  CloseHandle(file);
  return MoveFileExA(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
