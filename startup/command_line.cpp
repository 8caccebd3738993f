// The command line: the program name cut off at entry, the unattended-mode
// switch with its optional folder, and the "-info" switch.
//
// Only the first switch character of the line counts, and the switch words
// come from the message table ("AUTO", "NOAUTO"). Text glued to AUTO
// belongs to the folder, so "/automatic" unpacks to MATIC: the rule is kept
// as simple as the switch has always been.
#include "startup/command_line.h"

#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/text.h"
#include "startup/message_table.h"

constexpr uint32_t SHORTER_SWITCH_LENGTH = 4;   // "AUTO"
constexpr uint32_t LONGER_SWITCH_LENGTH = 6;    // "NOAUTO"
static const char INFO_SWITCH[] = "-info";

const char* SkipProgramName(const char* commandLine) {
  const char* p = commandLine;
  char delimiter = (*p == '"') ? '"' : ' ';
  if (*p != 0) ++p;
  while (*p != 0 && *p != delimiter) ++p;
  if (*p != 0) ++p;   // the delimiter that ends the name
  return p;
}

bool HasInfoSwitch(const char* commandTail) {
  for (const char* p = commandTail; *p != 0; ++p) {
    if (StartsWith(p, INFO_SWITCH, sizeof(INFO_SWITCH) - 1)) return true;
  }
  return false;
}

static bool IsSwitchCharacter(char c) { return c == '-' || c == '/'; }

// ASCII letters only: the bytes of other characters stay as they are.
static void UpperCaseWord(char* word) {
  for (; *word != 0 && *word != ' '; ++word) {
    if (*word >= 'a' && *word <= 'z') *word = static_cast<char>(*word - ('a' - 'A'));
  }
}

// The folder after AUTO: the whole rest of the line, blanks included; a
// leading double quote makes it end at the next one.
static void TakeFolder(char* p) {
  while (*p == ' ') ++p;
  if (*p == 0) return;
  char end = 0;   // what ends the folder: the closing quote, or the zero alone
  if (*p == '"') end = *p++;
  CopyText(UnzipFolder, p, FOLDER_CAPACITY);
  char* q = UnzipFolder;
  while (*q != 0 && *q != end) ++q;
  *q = 0;
}

void ParseCommandLine(char* commandTail) {
  char* p = commandTail;   // to the first switch character; a line without one changes nothing
  for (; !IsSwitchCharacter(*p); ++p) {
    if (*p == 0) return;
  }
  ++p;
  // A word shorter than a switch meets the zero before it could match.
  UpperCaseWord(p);
  if (StartsWith(p, GetMessageText(MSG_SWITCH_NOAUTO), LONGER_SWITCH_LENGTH)) {
    AutoMode = 0;
    return;
  }
  if (!StartsWith(p, GetMessageText(MSG_SWITCH_AUTO), SHORTER_SWITCH_LENGTH)) return;
  AutoMode = 1;
  TakeFolder(p + SHORTER_SWITCH_LENGTH);
}
