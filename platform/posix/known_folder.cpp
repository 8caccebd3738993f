// The known folder: the host layer's memory of the last folder it saw
// exist, so that the probes of an output path's levels do not cost one
// stat each for every member.
//
// The core makes a member's folders by probing every level of its output
// path from the top down and creating the missing ones; in an archive
// whose members come folder by folder, each of those levels is the known
// folder or lies on the way to it. When a stat finds the known folder to
// be a folder, the system has walked through every level on the way to it
// as a folder, with the right to pass; a stat of any of those levels at
// that moment would have found a folder too. So one stat answers them all.
//
// That answer holds for one walk down a path and no longer: the walk goes
// on while each probe names the path probed or created just before with
// one more level, and nothing else reaches the platform layer in between.
// The next member's walk starts at the top again, so its first probe
// confirms the known folder once more; a folder removed, renamed, or put
// out of reach between two members is then seen at the same probe as a
// stat of each level would see it, and the core creates it again or stops
// with the same message at the same member. A folder that cannot be
// created, or a known folder that is no longer a folder, is forgotten.
#include <string.h>
#include <sys/stat.h>

#include "platform/posix/posix_state.h"
#include "startup/text.h"

static char KnownFolder[HOST_PATH_SIZE];   // empty: none known
static char WalkPath[HOST_PATH_SIZE];      // the path probed or created last in this walk; empty: no walk
static bool KnownFolderConfirmed;          // found a folder by a system call in this walk

// True when path is text itself or text cut at a "/" (before it, or after
// it: a drive's folder is "X:" as "folder/").
static bool LiesOnPath(const char* path, const char* text) {
  uint32_t length = TextLength(path);
  if (length == 0 || strncmp(path, text, length) != 0) return false;
  return text[length] == 0 || text[length] == '/' || path[length - 1] == '/';
}

// A probe of path goes on with the walk when it names the walk's last path
// with one more level.
static bool ContinuesWalk(const char* path) {
  uint32_t length = TextLength(WalkPath);
  return length > 0 && TextLength(path) > length && LiesOnPath(WalkPath, path);
}

void EndFolderWalk() {
  WalkPath[0] = 0;
  KnownFolderConfirmed = false;
}

static bool IsFolderNow(const char* hostPath) {
  struct stat status;
  return StatInSystem(hostPath, &status) && S_ISDIR(status.st_mode);
}

bool KnownFolderAnswers(const char* hostPath) {
  if (!ContinuesWalk(hostPath)) EndFolderWalk();
  CopyText(WalkPath, hostPath, sizeof(WalkPath));
  if (!LiesOnPath(hostPath, KnownFolder)) return false;
  if (!KnownFolderConfirmed) KnownFolderConfirmed = IsFolderNow(KnownFolder);
  if (!KnownFolderConfirmed) KnownFolder[0] = 0;
  return KnownFolderConfirmed;
}

void RememberFolder(const char* hostPath) {
  if (CompareText(hostPath, WalkPath) != 0) EndFolderWalk();
  CopyText(WalkPath, hostPath, sizeof(WalkPath));
  CopyText(KnownFolder, hostPath, sizeof(KnownFolder));
  KnownFolderConfirmed = true;
}

void ForgetKnownFolder() {
  KnownFolder[0] = 0;
  EndFolderWalk();
}
