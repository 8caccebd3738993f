// Folders on the way to an output file: probing a path, creating one
// folder, the current folder, drive checks, and the creation of every
// missing level of an output path.
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"

PathProbe ProbePath(const char* path) {
  char foundName[FOLDER_CAPACITY];
  uint32_t attributes = 0;
  PathProbe probe = {false, false};
  if (PlatformFindFirst(path, foundName, &attributes) == 0) return probe;
  probe.present = true;
  probe.directory = (attributes & ATTRIBUTE_DIRECTORY) != 0;
  return probe;
}

bool MakeFolder(const char* path) { return PlatformCreateFolder(path) != 0; }

char* GetCurrentFolder(char* buffer, uint32_t size) {
  PlatformCurrentFolder(buffer, size);
  return buffer;
}

bool IsValidDrive(const char* path) {
  const char root[] = {path[0], ':', '\\', 0};
  return PlatformDriveType(root) >= FIRST_VALID_DRIVE_TYPE;
}

// The path whose folders are made: a directory entry (OutputPath still
// holds its stored name, ending with a separator) below UnzipFolder; a
// file's output path as joined.
static void BuildFolderPath(char* work, uint32_t capacity) {
  if (NameIsFolder(OutputPath)) {
    JoinMemberPath(work, capacity);
  } else {
    CopyText(work, OutputPath, capacity);
  }
}

static void RefuseInvalidDrive(const char* work) {
  if (work[0] == 0 || work[1] != ':' || IsValidDrive(work)) return;
  const char drive[] = {work[0], 0};
  FatalMessage(MSG_INVALID_DRIVE, drive);
}

// Where the folder levels begin: after the server and share of a network
// path, after a leading separator, else at the start.
static char* FirstLevel(char* work) {
  char* p = work;
  if (work[0] == '\\' && work[1] == '\\') {
    p = NextSeparator(work + 2);
    if (*p != 0) p = NextSeparator(p + 1);
  }
  if (IsSeparator(*p)) ++p;
  return p;
}

static bool IsDriveAlone(const char* level) { return level[0] != 0 && level[1] == ':' && level[2] == 0; }

static void CreateLevel(const char* level) {
  if (ProbePath(level).present || IsDriveAlone(level)) return;
  if (!MakeFolder(level)) FatalMessage(MSG_CANT_CREATE_FOLDER, level);
}

void CreateOutputFolders() {
  char work[PATH_WORK_SIZE];
  BuildFolderPath(work, sizeof(work));
  RefuseInvalidDrive(work);
  if (PlatformDiscardsOutput()) return;   // no level is made there, and none is refused
  char* p = FirstLevel(work);
  const char* end = FileNamePart(work);
  while (p < end) {
    p = NextSeparator(p);
    *p = 0;
    CreateLevel(work);
    *p++ = '\\';
  }
}
