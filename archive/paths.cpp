// Path texts: the file-name part of a path, its trailing separator, and the
// output path of a member, joined under the target folder.
//
// Paths accept "\" and "/" as separators and are built with "\". A stored
// member name is a path below the target folder: it is joined without its
// leading separators and with every run of separators made one, and a name
// that could lead out of the folder (a ".." component, a drive in front)
// ends the run with the invalid-header message.
#include "archive/archive_state.h"
#include "startup/message_numbers.h"
#include "startup/recovery.h"
#include "startup/startup_state.h"
#include "startup/text.h"

static_assert(PATH_WORK_SIZE >= FOLDER_MAX_LENGTH + 1 + MEMBER_NAME_MAX * PLATFORM_NAME_EXPANSION + 1 &&
                  OUTPUT_PATH_SIZE >= FOLDER_MAX_LENGTH + 1 + MEMBER_NAME_MAX * PLATFORM_NAME_EXPANSION + 1,
              "a target folder, a separator and the longest member name fit every path buffer");

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

const char* FileNamePart(const char* path) {
  uint32_t length = TextLength(path);
  for (uint32_t i = length; i > 1; --i) {
    if (IsSeparator(path[i - 1])) return path + i;
  }
  return path;
}

void AppendSeparator(char* path, uint32_t capacity) {
  uint32_t length = TextLength(path);
  if (length > 0 && IsSeparator(path[length - 1])) return;
  AppendText(path, "\\", capacity);
}

void StripTrailingSeparator(char* path) {
  uint32_t length = TextLength(path);
  if (length <= 2 || path[length - 1] != '\\') return;
  char before = path[length - 2];
  if (before == '\\' || before == ':') return;
  path[length - 1] = 0;
}

// A component that names the folder above: "..", or, since Windows drops
// trailing dots and blanks from names, ".." followed by dots and blanks.
static bool IsParentComponent(const char* start, const char* end) {
  if (end - start < 2 || start[0] != '.' || start[1] != '.') return false;
  for (const char* p = start + 2; p < end; ++p) {
    if (*p != '.' && *p != ' ') return false;
  }
  return true;
}

static const char* SkipSeparators(const char* text) {
  while (IsSeparator(*text)) ++text;
  return text;
}

// Ends the run when the stored name could lead out of the target folder:
// a component that climbs up, or a drive in front of the name.
static void RefuseEscapingName(const char* name) {
  const char* relative = SkipSeparators(name);
  if (relative[0] != 0 && relative[1] == ':') FatalMessage(MSG_INVALID_HEADER);
  const char* start = name;
  for (const char* p = name;; ++p) {
    if (*p == 0 || IsSeparator(*p)) {
      if (IsParentComponent(start, p)) FatalMessage(MSG_INVALID_HEADER);
      if (*p == 0) return;
      start = p + 1;
    }
  }
}

// Appends the stored name to the text in work: leading separators dropped,
// every run of separators written as one "\" (a trailing one kept).
static void AppendMemberName(char* work, const char* name, uint32_t capacity) {
  uint32_t length = TextLength(work);
  for (const char* p = SkipSeparators(name); *p != 0 && length + 1 < capacity; ++p) {
    if (IsSeparator(*p)) {
      work[length++] = '\\';
      p = SkipSeparators(p) - 1;
    } else {
      work[length++] = *p;
    }
  }
  work[length] = 0;
}

// The stored name in OutputPath below UnzipFolder, in work: the folder, a
// separator unless it is empty or ends with one, then the name.
void JoinMemberPath(char* work, uint32_t capacity) {
  RefuseEscapingName(OutputPath);
  CopyText(work, UnzipFolder, capacity);
  if (work[0] != 0) AppendSeparator(work, capacity);
  AppendMemberName(work, OutputPath, capacity);
}

// A file needs a name: an empty one would leave the folder itself as the
// output path.
bool JoinOutputPath() {
  if (OutputPath[0] == 0) FatalMessage(MSG_INVALID_HEADER);
  char work[PATH_WORK_SIZE];
  JoinMemberPath(work, sizeof(work));
  for (char* p = work; *p != 0; ++p) {
    if (*p == '/') *p = '\\';
  }
  CopyText(OutputPath, work, OUTPUT_PATH_SIZE);
  return true;
}
