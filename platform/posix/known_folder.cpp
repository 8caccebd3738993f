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
// one more level, and no message box or observer of the run comes in
// between (the core does nothing else between the levels of one path).
// The next member's walk starts at the top again, so its first probe
// confirms the known folder once more; a folder removed, renamed, or put
// out of reach between two members is then seen at the same probe as a
// stat of each level would see it, and the core creates it again or stops
// with the same message at the same member. A folder that cannot be
// created, or a known folder that is no longer a folder, is forgotten.
#include <string.h>
#include <sys/stat.h>

#include "platform/posix/posix_state.h"

// A host path with its length, kept between probes.
struct KeptPath {
  char text[HOST_PATH_SIZE];
  size_t length;   // 0: none
};

static KeptPath KnownFolder;          // the last folder seen to exist
static KeptPath WalkPath;             // the path probed or created last in this walk
static bool KnownFolderConfirmed;     // found a folder by a system call in this walk

static void Keep(KeptPath* kept, const char* path, size_t length) {
  if (length >= sizeof(kept->text)) length = 0;   // a host path is shorter; keep nothing
  memcpy(kept->text, path, length);
  kept->text[length] = 0;
  kept->length = length;
}

// True when the cut first bytes of prefix are path itself, or path cut at
// a "/" (before it, or after it: a drive's folder is "X:" as "folder/").
static bool LiesOnPath(const char* prefix, size_t cut, const char* path, size_t length) {
  if (cut == 0 || cut > length || memcmp(prefix, path, cut) != 0) return false;
  return cut == length || path[cut] == '/' || prefix[cut - 1] == '/';
}

void EndFolderWalk() {
  WalkPath.length = 0;
  KnownFolderConfirmed = false;
  EndConfinedWalk();
}

static bool IsFolderNow(const char* hostPath) {
  struct stat status;
  return StatInSystem(hostPath, &status) && S_ISDIR(status.st_mode);
}

bool KnownFolderAnswers(const char* hostPath) {
  size_t length = strlen(hostPath);
  // The walk goes on when this path is its last one with more levels.
  if (length == WalkPath.length || !LiesOnPath(WalkPath.text, WalkPath.length, hostPath, length)) EndFolderWalk();
  Keep(&WalkPath, hostPath, length);
  if (!LiesOnPath(hostPath, length, KnownFolder.text, KnownFolder.length)) return false;
  if (!KnownFolderConfirmed) KnownFolderConfirmed = IsFolderNow(KnownFolder.text);
  if (!KnownFolderConfirmed) KnownFolder.length = 0;
  return KnownFolderConfirmed;
}

void RememberFolder(const char* hostPath) {
  size_t length = strlen(hostPath);
  if (length != WalkPath.length || memcmp(hostPath, WalkPath.text, length) != 0) EndFolderWalk();
  Keep(&WalkPath, hostPath, length);
  Keep(&KnownFolder, hostPath, length);
  KnownFolderConfirmed = true;
}

void ForgetKnownFolder() {
  KnownFolder.length = 0;
  EndFolderWalk();
}
