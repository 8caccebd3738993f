// The confined target folder (posix_hooks.h): what the run creates below
// the target folder, and the probes that decide it, go down from the
// target one folder at a time, each opened with O_NOFOLLOW, so that no
// symbolic link below the target is ever followed, and a link swapped in
// while the run goes on is met as a link too. The target itself is opened
// as the system resolves it (it may be a link, as a user's folder may be).
//
// The host path of a request is split against the target's host path as
// text: the core joins every output path as the target folder, a
// separator and the member's name, so an output path starts with the
// target's text. A path that is the target, or a folder on the way to it
// (the core makes a missing target level by level), goes the ordinary way;
// one below it goes through the walk; anything else may not be created.
//
// The walk keeps the deepest folder it opened, as a descriptor, while the
// requests go down one path: each names the path of the request before,
// or that path with one more level (the levels of an output path from the
// top, then the file). A request on another path, or anything that may
// wait on the world outside (EndFolderWalk: a message box, the run's
// observers), starts again at the target, as the known folder does
// (known_folder.cpp).
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_state.h"

namespace {

bool Confined = false;
// The target's host path without a leading "./" or trailing "/" ("/"
// stays "/"); empty for the current folder.
char Target[HOST_PATH_SIZE];
size_t TargetLength = 0;

PosixOutputRefusal Refusal = POSIX_REFUSED_NOTHING;
char RefusedPath[HOST_PATH_SIZE];

// The link that stopped the last walk, as a host path; empty when none.
char BlockingLink[HOST_PATH_SIZE];

// What the last probe found in the held folder, for the creation that
// follows it there (CreateFileBelowTarget); forgotten with the folder.
bool ProbeKnown = false;
bool ProbeFound = false;
struct stat ProbedStatus;
char ProbedForm[HOST_PATH_SIZE];

int HeldFolder = -1;                // the deepest folder the walk opened
char HeldPath[HOST_PATH_SIZE];      // its path below the target, in the walk's form
size_t HeldLength = 0;
char LastRequest[HOST_PATH_SIZE];   // the walk's form of the request before
bool WalkGoesOn = false;

// "./" in front of a relative path, as often as it comes, and "." alone.
const char* WithoutCurrentFolder(const char* path) {
  while (path[0] == '.' && (path[1] == '/' || path[1] == 0)) {
    ++path;
    while (*path == '/') ++path;
  }
  return path;
}

void Note(PosixOutputRefusal refusal, const char* hostPath, size_t length) {
  Refusal = refusal;
  if (length >= sizeof(RefusedPath)) length = sizeof(RefusedPath) - 1;
  memcpy(RefusedPath, hostPath, length);
  RefusedPath[length] = 0;
}

void DropHeldFolder() {
  ProbeKnown = false;
  if (HeldFolder >= 0) close(HeldFolder);
  HeldFolder = -1;
  HeldLength = 0;
}

// The part of a Below path after the target; null when the path is not
// below it.
const char* PartBelowTarget(const char* hostPath) {
  const char* path = hostPath[0] == '/' ? hostPath : WithoutCurrentFolder(hostPath);
  if (TargetLength == 0) return path[0] != '/' && path[0] != 0 ? path : nullptr;
  if (strncmp(path, Target, TargetLength) != 0) return nullptr;
  const char* rest = path + TargetLength;
  if (Target[TargetLength - 1] != '/' && *rest != '/') return nullptr;
  while (*rest == '/') ++rest;
  return *rest != 0 ? rest : nullptr;
}

// The path is the target, or a folder on the way to it.
bool OnTheWayToTarget(const char* hostPath) {
  const char* path = hostPath[0] == '/' ? hostPath : WithoutCurrentFolder(hostPath);
  size_t length = strlen(path);
  while (length > 1 && path[length - 1] == '/') --length;
  if (length == 0) return TargetLength == 0;
  if (length > TargetLength || strncmp(path, Target, length) != 0) return false;
  return length == TargetLength || Target[length] == '/' || path[length - 1] == '/';
}

// The walk's form of the part below the target: its components, one "/"
// between each two; false for a ".." among them, which would climb out.
bool WalkForm(const char* rest, char* form) {
  size_t length = 0;
  for (const char* p = rest; *p != 0;) {
    const char* end = strchr(p, '/');
    if (end == nullptr) end = p + strlen(p);
    if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
    if (length != 0) form[length++] = '/';
    memcpy(form + length, p, static_cast<size_t>(end - p));
    length += static_cast<size_t>(end - p);
    p = end;
    while (*p == '/') ++p;
  }
  form[length] = 0;
  return true;
}

// The host path of the request up to the end of its component-th
// component below the target (counted from 1), as the request spells it.
void NoteBlockingLink(const char* hostPath, const char* rest, size_t component) {
  const char* p = rest;
  for (size_t count = 0;;) {
    const char* end = strchr(p, '/');
    if (end == nullptr) end = p + strlen(p);
    if (++count == component || *end == 0) {
      size_t length = static_cast<size_t>(end - hostPath);
      if (length >= sizeof(BlockingLink)) length = sizeof(BlockingLink) - 1;
      memcpy(BlockingLink, hostPath, length);
      BlockingLink[length] = 0;
      return;
    }
    p = end;
    while (*p == '/') ++p;
  }
}

bool IsLinkIn(int folder, const char* name) {
  struct stat status;
  return StatEntryInSystem(folder, name, &status) && S_ISLNK(status.st_mode);
}

// The folder that holds the last component of the walk's form, opened
// level by level from the held folder or from the target; -1 when a level
// is no folder (BlockingLink names it when it is a link). name gets the
// last component.
int ParentFolder(const char* hostPath, const char* rest, const char* form, const char** name) {
  const char* slash = strrchr(form, '/');
  size_t parentLength = slash == nullptr ? 0 : static_cast<size_t>(slash - form);
  *name = slash == nullptr ? form : slash + 1;
  bool heldLeads = HeldFolder >= 0 && HeldLength <= parentLength && memcmp(HeldPath, form, HeldLength) == 0 &&
                   (HeldLength == 0 || HeldLength == parentLength || form[HeldLength] == '/');
  if (!heldLeads) {
    DropHeldFolder();
    HeldFolder = OpenFolderInSystem(AT_FDCWD, TargetLength == 0 ? "." : Target, true);
    if (HeldFolder < 0) return -1;
  }
  size_t components = 0;
  for (size_t i = 0; i < HeldLength; ++i) components += form[i] == '/';
  if (HeldLength != 0) ++components;
  size_t at = HeldLength == 0 ? 0 : HeldLength + 1;
  while (at < parentLength) {
    char level[HOST_PATH_SIZE];
    const char* end = strchr(form + at, '/');
    size_t length = static_cast<size_t>(end - (form + at));
    memcpy(level, form + at, length);
    level[length] = 0;
    ++components;
    int next = OpenFolderInSystem(HeldFolder, level, false);
    if (next < 0) {
      if (IsLinkIn(HeldFolder, level)) NoteBlockingLink(hostPath, rest, components);
      return -1;
    }
    close(HeldFolder);
    HeldFolder = next;
    HeldLength = at + length;
    memcpy(HeldPath, form, HeldLength);
    at = HeldLength + 1;
  }
  return HeldFolder;
}

// The walk's form of a Below request, after the rule of the walk: the
// request before, or it with one more level, goes on from the held folder.
bool StartRequest(const char* hostPath, const char** rest, char* form) {
  BlockingLink[0] = 0;
  *rest = PartBelowTarget(hostPath);
  if (*rest == nullptr || !WalkForm(*rest, form)) return false;
  const char* slash = strrchr(form, '/');
  size_t parentLength = slash == nullptr ? 0 : static_cast<size_t>(slash - form);
  size_t lastLength = strlen(LastRequest);
  bool oneLevelMore = slash != nullptr && parentLength == lastLength && memcmp(form, LastRequest, lastLength) == 0;
  bool goesOn = WalkGoesOn && (oneLevelMore || strcmp(form, LastRequest) == 0);
  if (!goesOn) DropHeldFolder();
  memcpy(LastRequest, form, strlen(form) + 1);
  WalkGoesOn = true;
  return true;
}

}  // namespace

void PosixConfineOutput(const char* targetFolder) {
  DropHeldFolder();
  WalkGoesOn = false;
  Refusal = POSIX_REFUSED_NOTHING;
  RefusedPath[0] = 0;
  Confined = false;
  if (targetFolder == nullptr) return;
  char hostPath[HOST_PATH_SIZE];
  if (!PosixHostPath(targetFolder, hostPath, sizeof(hostPath))) hostPath[0] = 0;
  const char* path = hostPath[0] == '/' ? hostPath : WithoutCurrentFolder(hostPath);
  size_t length = strlen(path);
  while (length > 1 && path[length - 1] == '/') --length;
  memcpy(Target, path, length);
  Target[length] = 0;
  TargetLength = length;
  Confined = true;
}

PosixOutputRefusal PosixRefusedOutput(const char** hostPath) {
  *hostPath = RefusedPath;
  return Refusal;
}

ConfinedPlace PlaceOfOutput(const char* hostPath) {
  if (!Confined || OnTheWayToTarget(hostPath)) return ConfinedPlace::Free;
  return PartBelowTarget(hostPath) != nullptr ? ConfinedPlace::Below : ConfinedPlace::Outside;
}

void RefuseOutsideTarget(const char* hostPath) { Note(POSIX_REFUSED_OUTSIDE, hostPath, strlen(hostPath)); }

void EndConfinedWalk() {
  DropHeldFolder();
  WalkGoesOn = false;
}

bool ProbeBelowTarget(const char* hostPath, struct stat* status) {
  const char* rest;
  char form[HOST_PATH_SIZE];
  if (!StartRequest(hostPath, &rest, form)) return false;
  const char* name;
  int folder = ParentFolder(hostPath, rest, form, &name);
  if (folder < 0) return false;
  ProbeFound = StatEntryInSystem(folder, name, status);
  if (ProbeFound) ProbedStatus = *status;
  memcpy(ProbedForm, form, strlen(form) + 1);
  ProbeKnown = true;
  return ProbeFound;
}

// A refused creation names the link that stood in the way: one on the
// way to the path, or the path itself.
static void NoteLinkAt(int folder, const char* name, const char* hostPath, const char* rest) {
  if (BlockingLink[0] == 0 && folder >= 0 && IsLinkIn(folder, name)) NoteBlockingLink(hostPath, rest, SIZE_MAX);
  if (BlockingLink[0] != 0) Note(POSIX_REFUSED_LINK, BlockingLink, strlen(BlockingLink));
}

// An existing file there is replaced by a new one (CreateFileInSystem) in
// the folder the walk reached, never through a link; what the probe of
// the same path just found there is taken as it found it.
int CreateFileBelowTarget(const char* hostPath) {
  const char* rest;
  char form[HOST_PATH_SIZE];
  if (!StartRequest(hostPath, &rest, form)) {
    RefuseOutsideTarget(hostPath);
    return -1;
  }
  const char* name;
  int folder = ParentFolder(hostPath, rest, form, &name);
  bool probed = ProbeKnown && ProbeFound && strcmp(ProbedForm, form) == 0;
  ProbeKnown = false;
  int file = folder >= 0 ? CreateFileInSystem(folder, name, false, probed ? &ProbedStatus : nullptr) : -1;
  if (file < 0) NoteLinkAt(folder, name, hostPath, rest);
  return file;
}

bool CreateFolderBelowTarget(const char* hostPath, mode_t mode) {
  const char* rest;
  char form[HOST_PATH_SIZE];
  if (!StartRequest(hostPath, &rest, form)) {
    RefuseOutsideTarget(hostPath);
    return false;
  }
  const char* name;
  int folder = ParentFolder(hostPath, rest, form, &name);
  if (folder >= 0 && MakeFolderAtInSystem(folder, name, mode)) return true;
  NoteLinkAt(folder, name, hostPath, rest);
  return false;
}
