// What stands where a member's file goes, before it is written: a file
// this run wrote under a name Windows takes for the member's, or an
// existing file that the member's name reaches by another name of it (a
// short 8.3 alias such as LONGFI~1.TXT for longfilename.txt). Either would
// be replaced by a member that is not its own, so the run ends there with
// message 43, before anything is written.
#include "archive/archive_state.h"
#include "archive/same_file.h"
#include "archive/written_files.h"
#include "common/message_numbers.h"
#include "common/recovery.h"
#include "common/text.h"

char OutputKey[SameFileKeyCapacity(OUTPUT_PATH_SIZE)];

// The name the system reports for what the path finds is the member's own
// once both are taken as Windows compares them: the output path with the
// found name in place of its last component has the member's key.
static bool FoundUnderItsOwnName(const char* found) {
  char path[OUTPUT_PATH_SIZE];
  CopyText(path, OutputPath, sizeof(path));
  char* name = const_cast<char*>(FileNamePart(path));
  CopyText(name, found, static_cast<uint32_t>(path + sizeof(path) - name));
  char key[SameFileKeyCapacity(OUTPUT_PATH_SIZE)];
  SameFileKey(path, key, sizeof(key));
  return CompareText(key, OutputKey) == 0;
}

bool CheckExistingFile() {
  SameFileKey(OutputPath, OutputKey, sizeof(OutputKey));
  CopyText(CurrentFileName, OutputPath, OUTPUT_PATH_SIZE);
  if (WrittenBefore(OutputKey)) ReportMemberFault(MSG_SAME_FILE);
  char found[FOUND_NAME_CAPACITY];
  uint32_t attributes = 0;
  if (PlatformFindFirst(OutputPath, found, &attributes) == 0) return false;
  if (!(attributes & ATTRIBUTE_DIRECTORY) && !FoundUnderItsOwnName(found)) ReportMemberFault(MSG_SAME_FILE);
  return true;
}
