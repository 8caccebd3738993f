// Path texts: the file-name part of a path, its trailing separator, and the
// output path of a member, joined under the target folder.
//
// Paths accept "\" and "/" as separators and are built with "\". A stored
// member name is a path below the target folder: it is joined without its
// leading separators and with every run of separators made one. A name
// that Windows cannot hold there (name_rules.h) ends the run before
// anything is created for it.
#include "archive/archive_state.h"
#include "archive/name_rules.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"

static_assert(PATH_WORK_SIZE >= FOLDER_MAX_LENGTH + 1 + MEMBER_NAME_MAX * UTF8_PER_UNIT + 1 &&
                  OUTPUT_PATH_SIZE >= FOLDER_MAX_LENGTH + 1 + MEMBER_NAME_MAX * UTF8_PER_UNIT + 1,
              "a target folder, a separator and the longest member name fit every path buffer");

// What follows the last separator; a separator in the first place does not
// count.
const char* FileNamePart(const char* path) {
  const char* part = path;
  if (*path == 0) return part;
  for (const char* p = path + 1; *p != 0; ++p) {
    if (IsSeparator(*p)) part = p + 1;
  }
  return part;
}

void AppendSeparator(char* path, uint32_t capacity) {
  if (!EndsWithSeparator(path)) AppendText(path, "\\", capacity);
}

void StripTrailingSeparator(char* path) {
  uint32_t length = TextLength(path);
  if (length <= 2 || path[length - 1] != '\\') return;
  char before = path[length - 2];
  if (before == '\\' || before == ':') return;
  path[length - 1] = 0;
}

// The message of each verdict, in the order of MemberNameVerdict; the
// invalid-header text has no place for the name.
static const uint8_t NameVerdictMessages[] = {
    0,                      // NAME_ACCEPTABLE: nothing to show
    MSG_INVALID_HEADER,     // NAME_PARENT_COMPONENT
    MSG_INVALID_HEADER,     // NAME_DRIVE
    MSG_NAME_NOT_ALLOWED,   // NAME_RESERVED_CHARACTER
    MSG_NAME_NOT_ALLOWED,   // NAME_DEVICE
};
static_assert(sizeof(NameVerdictMessages) == NAME_DEVICE + 1, "one message for every verdict");

// A name that leads out of the target folder (a ".." component, a drive
// in front) keeps the invalid-header message: the archive is taken as
// damaged, as it always was. A name that only cannot be a file on Windows
// (a device, a colon past the drive, a reserved character) is named in a
// message of its own, in CurrentFileName's form, as messages show members.
static void RefuseUnwritableName(const char* name) {
  MemberNameVerdict verdict = ClassifyMemberName(name);
  if (verdict != NAME_ACCEPTABLE) ReportMemberFault(NameVerdictMessages[verdict]);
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
  RefuseUnwritableName(OutputPath);
  CopyText(work, UnzipFolder, capacity);
  if (work[0] != 0) AppendSeparator(work, capacity);
  AppendMemberName(work, OutputPath, capacity);
}

// A file needs a name: an empty one would leave the folder itself as the
// output path.
void JoinOutputPath() {
  if (OutputPath[0] == 0) FatalMessage(MSG_INVALID_HEADER);
  char work[PATH_WORK_SIZE];
  JoinMemberPath(work, sizeof(work));
  for (char* p = work; *p != 0; ++p) {
    if (*p == '/') *p = '\\';
  }
  // The copy back is bounded by OutputPath itself, not by what the join
  // is expected to hold: the name comes from the archive.
  CopyText(OutputPath, work, OUTPUT_PATH_SIZE);
}
