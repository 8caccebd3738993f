// Win32 folders, drives, environment and disk labels.
#include <windows.h>

#include "platform/platform.h"

int PlatformFindFirst(const char* path, char* foundName, uint32_t* attributes) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  // The system ends the name with a zero inside its MAX_PATH bytes.
  memcpy(foundName, found.cFileName, sizeof(found.cFileName));
  *attributes = found.dwFileAttributes;
  return 1;
}

int PlatformCreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) ? 1 : 0; }

uint32_t PlatformCurrentFolder(char* buffer, uint32_t size) { return GetCurrentDirectoryA(size, buffer); }

uint32_t PlatformDriveType(const char* root) { return GetDriveTypeA(root); }

uint32_t PlatformEnvironment(const char* name, char* buffer, uint32_t size) {
  return GetEnvironmentVariableA(name, buffer, size);
}

uint32_t PlatformWindowsFolder(char* buffer, uint32_t size) { return GetWindowsDirectoryA(buffer, size); }

// The label is asked for at the drive's root ("X:\"), the form the call
// documents.
int PlatformVolumeLabel(const char* drive, char* label, uint32_t size) {
  char root[4] = {drive[0], drive[1], '\\', 0};
  return GetVolumeInformationA(root, label, size, nullptr, nullptr, nullptr, nullptr, 0) ? 1 : 0;
}
