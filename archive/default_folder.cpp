// The default target folder, when neither the envelope nor the command
// line gives one: the folder named by TMP, else by TEMP, else TEMP under
// the Windows folder (created when missing). Folders whose double-byte
// characters hide a separator byte are refused here and by the dialog.
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/text.h"

// The Windows folder is asked for in a buffer this size, leaving room for
// the separator and the TEMP folder behind it.
constexpr uint32_t WINDOWS_FOLDER_CAPACITY = 250;
// Where a candidate is gathered.
constexpr uint32_t CANDIDATE_SIZE = 264;

// Only a second byte can be a separator: the first byte of a double-byte
// character is never below 0x80, in any code page.
bool HasDbcsSeparator(const char* path) {
  if (path == nullptr) return false;
  for (const char* p = path; *p != 0;) {
    const char* next = PlatformCharNext(p);
    if (next - p > 1 && IsSeparator(p[1])) return true;
    p = next;
  }
  return false;
}

// A value that does not fit the buffer is not read (the call gives the
// size it would need), and counts as not usable. Any other result is the
// length of the value read, so a non-zero one is a value that is not empty.
bool ReadFolderVariable(const char* name, char* buffer) {
  uint32_t result = PlatformEnvironment(name, buffer, FOLDER_CAPACITY);
  if (result == 0 || result >= FOLDER_CAPACITY) return false;
  return !HasDbcsSeparator(buffer);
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
  if (!EnsureWindowsTemp(buffer, capacity)) return false;
  return !HasDbcsSeparator(buffer);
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
