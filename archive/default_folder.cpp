// The default target folder, when neither the envelope nor the command
// line gives one: the folder named by TMP, else by TEMP, else TEMP under
// the Windows folder (created when missing). The folders come from the
// system's wide calls in UTF-8, so any folder the system names is usable.
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/text.h"

// The Windows folder is asked for in a buffer that takes at most 249
// characters, leaving room for the separator and the TEMP folder behind it.
constexpr uint32_t WINDOWS_FOLDER_MAX_UNITS = 249;
constexpr uint32_t WINDOWS_FOLDER_CAPACITY = WINDOWS_FOLDER_MAX_UNITS * UTF8_PER_UNIT + 1;
// Where a candidate is gathered: a folder, a separator and TEMP.
constexpr uint32_t CANDIDATE_SIZE = FOLDER_CAPACITY + 8;

// A value that does not fit the buffer is not read (the call gives the
// size it would need), and counts as not usable. Any other result is the
// length of the value read, so a non-zero one is a value that is not empty.
bool ReadFolderVariable(const char* name, char* buffer) {
  uint32_t result = PlatformEnvironment(name, buffer, FOLDER_CAPACITY);
  return result != 0 && result < FOLDER_CAPACITY;
}

bool EnsureWindowsTemp(char* buffer, uint32_t capacity) {
  AppendSeparator(buffer, capacity);
  AppendText(buffer, GetMessageText(MSG_TEMP_FOLDER), capacity);
  PathProbe probe = ProbePath(buffer);
  if (!probe.present) return MakeFolder(buffer);
  return probe.directory;
}

bool WindowsTempFolder(char* buffer, uint32_t capacity) {
  uint32_t result = PlatformWindowsFolder(buffer, WINDOWS_FOLDER_CAPACITY);
  if (result == 0 || result >= WINDOWS_FOLDER_CAPACITY) return false;
  return EnsureWindowsTemp(buffer, capacity);
}

bool DefaultUnzipFolder(char* folder) {
  char candidate[CANDIDATE_SIZE];   // read only after a call has written a text into it
  bool usable = ReadFolderVariable("TMP", candidate) || ReadFolderVariable("TEMP", candidate) ||
                WindowsTempFolder(candidate, sizeof(candidate));
  if (!usable) return false;
  StripTrailingSeparator(candidate);
  CopyText(folder, candidate, FOLDER_CAPACITY);
  return true;
}
