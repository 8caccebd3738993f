// Host folders, drives, environment and disk labels. A path given to the
// probe is a search pattern, as on Windows: wildcards in it match entries.
// A drive's label is the first line of ".windows-label" in its folder, the
// way the test rig lays out the disks of a spanned set; a label file that is
// not a regular file makes the disk unreadable. Short names that
// tests give files (PosixSetShortName) answer the probe of a path without
// wildcards. Below a confined target folder (confined_output.cpp), probes
// and new folders go through its walk, which follows no link.
#include <errno.h>
#include <fcntl.h>
#include <glob.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_state.h"

constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
constexpr uint32_t DRIVE_FIXED = 3;
constexpr mode_t CREATED_FOLDER_MODE = 0777;   // narrowed by the umask
static char WindowsFolder[HOST_PATH_SIZE];

void PosixSetWindowsFolder(const char* folder) { snprintf(WindowsFolder, sizeof(WindowsFolder), "%s", folder); }

static void ReportEntry(const char* hostPath, const struct stat* status, char* foundName,
                        uint32_t* attributes) {
  const char* slash = strrchr(hostPath, '/');
  const char* name = slash != nullptr && slash[1] != 0 ? slash + 1 : hostPath;
  size_t length = strnlen(name, FOUND_NAME_CAPACITY - 1);
  memcpy(foundName, name, length);
  foundName[length] = 0;
  *attributes = S_ISDIR(status->st_mode) ? ATTRIBUTE_DIRECTORY : 0;
}

// ---- Short names (posix_hooks.h) ---------------------------------------------

struct ShortName {
  char* folder;     // null: a free slot
  char* alias;
  char* longName;
};
static ShortName ShortNames[POSIX_SHORT_NAME_SLOTS];

bool PosixSetShortName(const char* hostFolder, const char* alias, const char* longName) {
  for (ShortName& slot : ShortNames) {
    if (slot.folder != nullptr) continue;
    slot = {strdup(hostFolder), strdup(alias), strdup(longName)};
    return true;
  }
  return false;
}

void PosixForgetShortNames() {
  for (ShortName& slot : ShortNames) {
    free(slot.folder);
    free(slot.alias);
    free(slot.longName);
    slot = {};
  }
}

// True when hostPath is an alias whose file exists: longPath is then the
// host path of the file, with its status.
static bool FoundByShortName(const char* hostPath, char* longPath, struct stat* status) {
  const char* slash = strrchr(hostPath, '/');
  if (slash == nullptr) return false;
  size_t folderLength = static_cast<size_t>(slash - hostPath);
  for (const ShortName& slot : ShortNames) {
    if (slot.folder == nullptr || strlen(slot.folder) != folderLength) continue;
    if (memcmp(slot.folder, hostPath, folderLength) != 0 || strcasecmp(slot.alias, slash + 1) != 0) continue;
    int length = snprintf(longPath, HOST_PATH_SIZE, "%s/%s", slot.folder, slot.longName);
    return length > 0 && length < static_cast<int>(HOST_PATH_SIZE) && StatInSystem(longPath, status) &&
           S_ISREG(status->st_mode);
  }
  return false;
}

// ---- Probes and folders ---------------------------------------------------------

// A path without wildcards is one stat, unless the known folder answers
// for it (known_folder.cpp) or it is a short name, or it lies below the
// confined target folder, where it is lstat's answer at the end of the
// confined walk; one with them is the first match of a glob.
int PlatformFindFirst(const char* path, char* foundName, uint32_t* attributes) {
  char hostPath[HOST_PATH_SIZE];
  if (!PosixHostPath(path, hostPath, sizeof(hostPath))) {
    EndFolderWalk();
    return 0;
  }
  struct stat status;
  // Two strchr calls rather than one strpbrk: strchr's code is resident
  // already, strpbrk's would add 52 KB of the C library to every run.
  if (strchr(hostPath, '*') == nullptr && strchr(hostPath, '?') == nullptr) {
    char longPath[HOST_PATH_SIZE];
    if (PlaceOfOutput(hostPath) == ConfinedPlace::Below) {
      if (!ProbeBelowTarget(hostPath, &status)) return 0;
    } else if (KnownFolderAnswers(hostPath)) {
      status.st_mode = S_IFDIR;
    } else if (FoundByShortName(hostPath, longPath, &status)) {
      ReportEntry(longPath, &status, foundName, attributes);
      return 1;
    } else {
      if (!StatInSystem(hostPath, &status)) return 0;
      if (S_ISDIR(status.st_mode)) RememberFolder(hostPath);
    }
    ReportEntry(hostPath, &status, foundName, attributes);
    return 1;
  }
  EndFolderWalk();
  glob_t matches;
  int found = glob(hostPath, GLOB_NOSORT, nullptr, &matches) == 0 && matches.gl_pathc > 0 &&
              StatInSystem(matches.gl_pathv[0], &status);
  if (found) ReportEntry(matches.gl_pathv[0], &status, foundName, attributes);
  globfree(&matches);
  return found;
}

// A folder below the confined target is made through its walk, and not
// remembered as the known folder: the next probe walks to it again.
int PlatformCreateFolder(const char* path) {
  if (DiscardOutput) return 1;
  char hostPath[HOST_PATH_SIZE];
  bool mapped = PosixHostPath(path, hostPath, sizeof(hostPath));
  ConfinedPlace place = mapped ? PlaceOfOutput(hostPath) : ConfinedPlace::Free;
  if (place == ConfinedPlace::Outside) RefuseOutsideTarget(hostPath);
  if (place == ConfinedPlace::Below) {
    if (CreateFolderBelowTarget(hostPath, CREATED_FOLDER_MODE)) return 1;
  } else if (place == ConfinedPlace::Free && mapped && MakeFolderInSystem(hostPath, CREATED_FOLDER_MODE)) {
    RememberFolder(hostPath);
    return 1;
  }
  ForgetKnownFolder();
  return 0;
}

// As the Win32 layer gives the system's texts: the text is taken when its
// UTF-16 form, with the zero, fits the units that always fit size bytes of
// UTF-8; then its length in bytes, else size.
static uint32_t ReportText(const char* text, char* buffer, uint32_t size) {
  uint32_t length = static_cast<uint32_t>(strlen(text));
  if (PosixUtf16Units(text) + 1 > (size - 1) / UTF8_PER_UNIT + 1 || length + 1 > size) return size;
  memcpy(buffer, text, length + 1);
  return length;
}

uint32_t PlatformCurrentFolder(char* buffer, uint32_t size) {
  char hostPath[HOST_PATH_SIZE];
  if (getcwd(hostPath, sizeof(hostPath)) == nullptr) return 0;
  return ReportText(hostPath, buffer, size);
}

uint32_t PlatformDriveType(const char* root) {
  return PosixDriveFolder(root[0]) != nullptr ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

uint32_t PlatformEnvironment(const char* name, char* buffer, uint32_t size) {
  const char* value = getenv(name);
  if (value == nullptr) return 0;
  return ReportText(value, buffer, size);
}

uint32_t PlatformWindowsFolder(char* buffer, uint32_t size) {
  if (WindowsFolder[0] == 0) return 0;
  return ReportText(WindowsFolder, buffer, size);
}

// The label file is opened without waiting (a FIFO with no writer would
// hold the run for ever) and without following a link, and read only when
// it is a regular file, no more of it than the label takes: a label file
// of any other kind is an unreadable disk. A disk without one is
// unlabelled.
int PlatformVolumeLabel(const char* drive, char* label, uint32_t size) {
  const char* folder = PosixDriveFolder(drive[0]);
  if (folder == nullptr || size == 0) return 0;
  char labelFile[HOST_PATH_SIZE];
  snprintf(labelFile, sizeof(labelFile), "%s/.windows-label", folder);
  label[0] = 0;
  int descriptor = open(labelFile, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return errno == ENOENT ? 1 : 0;   // an unlabelled disk
  struct stat status;
  bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  uint32_t got = 0;
  while (regular && got < size - 1) {
    ssize_t read = ::read(descriptor, label + got, size - 1 - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) {
      regular = read == 0;
      break;
    }
    got += static_cast<uint32_t>(read);
  }
  close(descriptor);
  label[got] = 0;
  label[strcspn(label, "\r\n")] = 0;
  if (!regular) label[0] = 0;
  return regular ? 1 : 0;
}
