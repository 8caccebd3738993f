// Tells which code pages Wine gave a process: writes "ANSI OEM" (e.g.
// "932 932") and a line break to the file named by its argument, so that
// the rig can check that a code page setting took effect.
#include <windows.h>
#include <shellapi.h>
#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments || count != 2) return 2;
  FILE* out = _wfopen(arguments[1], L"wb");
  if (!out) return 1;
  std::fprintf(out, "%u %u\n", GetACP(), GetOEMCP());
  return std::fclose(out) == 0 ? 0 : 1;
}
