// Win32 process services: instance, command line, version, cursors, the
// error mode, and the shell module with the folder browser.
#include <windows.h>

#include "platform/platform.h"

InstanceHandle PlatformModuleInstance() { return GetModuleHandleA(nullptr); }

void PlatformExitProcess(uint32_t code) { ExitProcess(code); }

const char* PlatformCommandLine() { return GetCommandLineA(); }

uint32_t PlatformVersion() { return GetVersion(); }

void PlatformSetQuietErrorMode() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

uint32_t PlatformModuleFileName(InstanceHandle instance, char* path, uint32_t size) {
  return GetModuleFileNameA(static_cast<HMODULE>(instance), path, size);
}

CursorHandle PlatformWaitCursor() { return LoadCursorA(nullptr, IDC_WAIT); }
CursorHandle PlatformArrowCursor() { return LoadCursorA(nullptr, IDC_ARROW); }
void PlatformSetCursor(CursorHandle cursor) { SetCursor(static_cast<HCURSOR>(cursor)); }

// The shell is loaded by its full path in the system folder, never by bare
// name, so that a DLL of that name beside the self-extractor (a download
// folder, say) cannot be loaded in its place.
ModuleHandle PlatformLoadShell() {
  static const char SHELL_FILE[] = "\\Shell32.dll";
  char path[MAX_PATH + sizeof(SHELL_FILE)];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  memcpy(path + length, SHELL_FILE, sizeof(SHELL_FILE));
  return LoadLibraryA(path);
}

void* PlatformFindEntry(ModuleHandle module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void PlatformUnloadModule(ModuleHandle module) { FreeLibrary(static_cast<HMODULE>(module)); }
