// Win32 process services: instance, command line, version, cursors, the
// error mode, and the shell module with the folder browser.
#include <windows.h>

#include <commctrl.h>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

InstanceHandle PlatformModuleInstance() { return GetModuleHandleA(nullptr); }

void PlatformExitProcess(uint32_t code) { ExitProcess(code); }

// The line in UTF-8. A folder on it is at most a path, and the switches
// are short: a line too long for the buffer (the system allows 32767
// units) is taken as empty, never cut.
constexpr uint32_t COMMAND_LINE_CAPACITY = 8192;
static char CommandLine[COMMAND_LINE_CAPACITY];

const char* PlatformCommandLine() {
  FromWide(GetCommandLineW(), CommandLine, COMMAND_LINE_CAPACITY);
  return CommandLine;
}

uint32_t PlatformVersion() { return GetVersion(); }

void PlatformSetQuietErrorMode() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

// The program's own path by its UTF-16 name, so that a folder the ANSI
// code page cannot name (a user folder in Polish on code page 1252, say)
// still finds the file.
uint32_t PlatformModuleFileName(InstanceHandle instance, char* path, uint32_t size) {
  uint32_t limit = UnitsFor(size);
  uint32_t units = GetModuleFileNameW(static_cast<HMODULE>(instance), WideSecond, limit);
  if (units == 0 || units >= limit) return path[0] = 0;
  return FromWideSecond(path, size);
}

CursorHandle PlatformWaitCursor() { return LoadCursorA(nullptr, IDC_WAIT); }
CursorHandle PlatformArrowCursor() { return LoadCursorA(nullptr, IDC_ARROW); }
void PlatformSetCursor(CursorHandle cursor) { SetCursor(static_cast<HCURSOR>(cursor)); }

// Looked up at run time: SetDefaultDllDirectories is there from Windows 8
// (and on 7 and Vista with their update), SetDllDirectoryA from XP SP1.
// The first takes the program's own folder out of the search of every
// library loaded by name; the second, on systems without the first, at
// least takes out the current folder.
void PlatformLimitLibrarySearch() {
  typedef BOOL(WINAPI * DefaultDirectories)(DWORD);
  typedef BOOL(WINAPI * LibraryDirectory)(LPCSTR);
  HMODULE kernel = GetModuleHandleA("kernel32");   // ".dll" is implied
  auto setDefault = reinterpret_cast<DefaultDirectories>(PlatformFindEntry(kernel, "SetDefaultDllDirectories"));
  if (setDefault != nullptr) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  auto setDirectory = reinterpret_cast<LibraryDirectory>(PlatformFindEntry(kernel, "SetDllDirectoryA"));
  if (setDirectory != nullptr) setDirectory("");
}

// XP creates no dialog with version 6 controls before InitCommonControlsEx
// has run; later systems do not need it. The library is named bare here,
// as the manifest's side-by-side version must be found: that lookup comes
// before any folder is searched.
void PlatformPrepareControls() {
  typedef BOOL(WINAPI * InitControls)(const INITCOMMONCONTROLSEX*);
  auto init = reinterpret_cast<InitControls>(PlatformFindEntry(LoadLibraryA("comctl32"), "InitCommonControlsEx"));
  static const INITCOMMONCONTROLSEX STANDARD_CLASSES = {sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  if (init != nullptr) init(&STANDARD_CLASSES);
}

// The shell is loaded by its full path in the system folder, never by bare
// name, so that a DLL of that name beside the self-extractor (a download
// folder, say) cannot be loaded in its place.
ModuleHandle PlatformLoadSystemLibrary(const char* fileName) {
  constexpr uint32_t LONGEST_FILE_NAME = 16;   // "\\" and the names the program loads
  char path[MAX_PATH + LONGEST_FILE_NAME];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  path[length] = '\\';
  lstrcpynA(path + length + 1, fileName, LONGEST_FILE_NAME - 1);
  return LoadLibraryA(path);
}

void* PlatformFindEntry(ModuleHandle module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void PlatformUnloadModule(ModuleHandle module) { FreeLibrary(static_cast<HMODULE>(module)); }
