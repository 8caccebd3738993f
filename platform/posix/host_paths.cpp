// Host paths: the core keeps Win32 semantics ("\" and "/" separators, drive
// letters); this is where they become Linux paths. A drive letter stands
// for a folder that a front end or test maps to it; an unmapped drive does
// not exist.
#include <stdlib.h>
#include <string.h>

#include "platform/posix/posix_hooks.h"
#include "platform/posix/posix_state.h"

constexpr int DRIVE_LETTERS = 26;
static char* DriveFolders[DRIVE_LETTERS];

static int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

void PosixMapDrive(char letter, const char* folder) {
  int index = DriveIndex(letter);
  if (index < 0) return;
  free(DriveFolders[index]);
  DriveFolders[index] = folder != nullptr ? strdup(folder) : nullptr;
}

const char* PosixDriveFolder(char letter) {
  int index = DriveIndex(letter);
  return index < 0 ? nullptr : DriveFolders[index];
}

bool PosixHostPath(const char* path, char* hostPath, uint32_t capacity) {
  if (capacity == 0) return false;
  uint32_t length = 0;
  const char* rest = path;
  if (path[0] != 0 && path[1] == ':') {
    const char* folder = PosixDriveFolder(path[0]);
    if (folder == nullptr) return false;
    for (; *folder != 0; ++folder) {
      if (length + 1 >= capacity) return false;
      hostPath[length++] = *folder;
    }
    rest = path + 2;
    if (*rest != '\\' && *rest != '/' && length + 1 < capacity) hostPath[length++] = '/';
  }
  // Every probe and open comes through here: the room is checked once.
  size_t restLength = strlen(rest);
  if (length + restLength >= capacity) return false;
  char* out = hostPath + length;
  for (size_t i = 0; i <= restLength; ++i) out[i] = rest[i] == '\\' ? '/' : rest[i];
  return true;
}
