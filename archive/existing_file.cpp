// What stands where a member's file goes, before it is written: a file
// this run wrote under a name Windows takes for the member's, or an
// existing file that the member's name reaches by another name of it (a
// short 8.3 alias such as LONGFI~1.TXT for longfilename.txt). Either would
// be replaced by a member that is not its own, so the run ends there with
// message 43, before anything is written. Where the run writes nothing
// (PlatformDiscardsOutput), nothing that was there before it can be in
// the way, and the place is not looked at.
#include "archive/archive_state.h"
#include "archive/same_file.h"
#include "archive/written_files.h"
#include "common/message_numbers.h"
#include "common/recovery.h"
#include "common/text.h"

char OutputKey[SameFileKeyCapacity(OUTPUT_PATH_SIZE)];

// The name the system reports for what the path finds is the member's own
// once both are taken as Windows compares them.
static bool FoundUnderItsOwnName(const char* found) {
  char foundKey[SameFileKeyCapacity(FOUND_NAME_CAPACITY)];
  char ownKey[SameFileKeyCapacity(FOUND_NAME_CAPACITY)];
  SameFileKey(found, foundKey, sizeof(foundKey));
  SameFileKey(FileNamePart(OutputPath), ownKey, sizeof(ownKey));
  return CompareText(foundKey, ownKey) == 0;
}

bool CheckExistingFile() {
  SameFileKey(OutputPath, OutputKey, sizeof(OutputKey));
  CopyText(CurrentFileName, OutputPath, OUTPUT_PATH_SIZE);
  if (WrittenBefore(OutputKey)) ReportMemberFault(MSG_SAME_FILE);
  if (PlatformDiscardsOutput()) return false;
  char found[FOUND_NAME_CAPACITY];
  uint32_t attributes = 0;
  if (PlatformFindFirst(OutputPath, found, &attributes) == 0) return false;
  if (!(attributes & ATTRIBUTE_DIRECTORY) && !FoundUnderItsOwnName(found)) ReportMemberFault(MSG_SAME_FILE);
  return true;
}
