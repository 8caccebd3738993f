// Win32 folders, drives, environment and disk labels, through the wide
// calls: a folder is taken and given in UTF-8 whatever the code page can
// name. Each text the system gives is asked for in as many UTF-16 units as
// its UTF-8 always fits the caller's bytes (UnitsFor); a longer one gives
// a result of at least the caller's size, as a call whose buffer is too
// small does.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

// The system's result in units (the text's length, or the size it needs)
// to the caller's: the UTF-8 length, or size when it does not fit.
static uint32_t TakeSystemText(uint32_t units, uint32_t limit, char* buffer, uint32_t size) {
  if (units == 0) return 0;
  if (units >= limit) return size;
  return FromWideSecond(buffer, size);
}

int PlatformFindFirst(const char* path, char* foundName, uint32_t* attributes) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(ToWideFirst(path), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  // The system ends the name with a zero inside its MAX_PATH units.
  FromWide(found.cFileName, foundName, FOUND_NAME_CAPACITY);
  *attributes = found.dwFileAttributes;
  return 1;
}

int PlatformCreateFolder(const char* path) { return CreateDirectoryW(ToWideFirst(path), nullptr) ? 1 : 0; }

uint32_t PlatformCurrentFolder(char* buffer, uint32_t size) {
  uint32_t limit = UnitsFor(size);
  return TakeSystemText(GetCurrentDirectoryW(limit, WideSecond), limit, buffer, size);
}

uint32_t PlatformDriveType(const char* root) { return GetDriveTypeA(root); }

uint32_t PlatformEnvironment(const char* name, char* buffer, uint32_t size) {
  uint32_t limit = UnitsFor(size);
  return TakeSystemText(GetEnvironmentVariableW(ToWideFirst(name), WideSecond, limit), limit, buffer, size);
}

uint32_t PlatformWindowsFolder(char* buffer, uint32_t size) {
  uint32_t limit = UnitsFor(size);
  return TakeSystemText(GetWindowsDirectoryW(WideSecond, limit), limit, buffer, size);
}

// The label is asked for at the drive's root ("X:\"), the form the call
// documents. Labels the program looks for are ASCII.
int PlatformVolumeLabel(const char* drive, char* label, uint32_t size) {
  char root[4] = {drive[0], drive[1], '\\', 0};
  return GetVolumeInformationA(root, label, size, nullptr, nullptr, nullptr, nullptr, 0) ? 1 : 0;
}
