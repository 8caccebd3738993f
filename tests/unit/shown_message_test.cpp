// The core's record of the box it shows, which the host's handlers decide
// by (MessageOfShownBox): the message's number, the arguments it was
// formatted with, and where the line breaks of its own wording fall in
// the text, however many breaks the arguments bring; no number for a text
// that is no message, and none outside a box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "platform/posix/posix_hooks.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace {

struct SeenBox {
  std::string text;
  uint32_t type;
  ShownMessage message;
};
std::vector<SeenBox> Seen;

int SeeBox(WindowHandle, const char* text, const char*, uint32_t type) {
  Seen.push_back({text, type, MessageOfShownBox()});
  return ANSWER_OK;
}

struct BoxCase {
  const char* what;
  void (*show)();
  int number;
  uint32_t type;
  std::vector<uint32_t> values;          // the arguments' values ('s': 0)
  std::vector<std::string> texts;        // the 's' arguments, in order
  std::vector<uint32_t> breaks;
};

// A name with a line break of its own, which is not the wording's.
const char NameWithBreak[] = "C:\\OUT\\two\nlines.txt";

void ShowBadCrc() { FatalMessage(MSG_BAD_CRC, NameWithBreak, 0x1234u, 0xABCDu); }
void ShowBadLabel() {
  ShowMessageBox(FormatMessageText(MSG_BAD_DISK_LABEL, 3), MB_ABORTRETRYIGNORE_BUTTONS | MB_QUESTION_ICON);
}
void ShowInsertDisk() { ConfirmOkCancel(FormatMessageText(MSG_INSERT_DISK, 2, "A:"), false); }
void ShowOverwrite() { ShowMessageBox(FormatMessageText(MSG_OVERWRITE_QUESTION, NameWithBreak), MB_YESNOCANCEL_BUTTONS); }
void ShowEntry() { ShowMessageBox(GetMessageText(MSG_INCOMPLETE_STUB), MB_STOP_ICON); }
void ShowOtherText() { ShowMessageBox("File x already exists.  Overwrite file?", MB_YESNOCANCEL_BUTTONS); }
void ShowStaleBuffer() {
  FormatMessageText(MSG_OVERWRITE_QUESTION, "a.txt");
  ShowMessageBox(InfoText, MB_OK_ONLY);
}

// Shows under a recovery point of its own, which a failure unwinds to.
void ShowCaught(void (*show)()) {
  RecoveryContext context;
  if (ESTABLISH_RECOVERY_POINT(context) == RUN_COMPLETED) show();
  LeaveRecoveryPoint(&context);
}

TEST(ShownMessage, EachBoxCarriesItsNumberArgumentsAndWordingBreaks) {
  PrepareUnzip();
  const std::vector<BoxCase> cases = {
      {"a failure with arguments", ShowBadCrc, MSG_BAD_CRC, MB_OK_ONLY | MB_STOP_ICON, {0, 0x1234, 0xABCD},
       {NameWithBreak}, {}},
      {"a prompt whose wording has two breaks", ShowBadLabel, MSG_BAD_DISK_LABEL,
       MB_ABORTRETRYIGNORE_BUTTONS | MB_QUESTION_ICON, {3}, {}, {35, 70}},
      {"a disk prompt", ShowInsertDisk, MSG_INSERT_DISK, MB_OKCANCEL_BUTTONS, {2, 0}, {"A:"}, {}},
      {"the overwrite question", ShowOverwrite, MSG_OVERWRITE_QUESTION, MB_YESNOCANCEL_BUTTONS, {0}, {NameWithBreak},
       {}},
      {"an entry shown as it is", ShowEntry, MSG_INCOMPLETE_STUB, MB_STOP_ICON, {}, {}, {37}},
      {"a text that is no message", ShowOtherText, NO_MESSAGE_NUMBER, MB_YESNOCANCEL_BUTTONS, {}, {}, {}},
      {"another text after a message was formatted", ShowStaleBuffer, NO_MESSAGE_NUMBER, MB_OK_ONLY, {}, {}, {}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    Seen.clear();
    PosixSetMessageBoxHandler(SeeBox);
    ShowCaught(c.show);
    ASSERT_EQ(Seen.size(), 1u);
    const ShownMessage& message = Seen[0].message;
    EXPECT_EQ(message.number, c.number);
    EXPECT_EQ(Seen[0].type, c.type);
    ASSERT_EQ(message.format.argumentCount, c.values.size());
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < message.format.argumentCount; ++i) {
      const FormatArgument& argument = message.format.arguments[i];
      if (argument.conversion == 's') {
        texts.push_back(argument.text);
      } else {
        EXPECT_EQ(argument.value, c.values[i]) << i;
      }
    }
    EXPECT_EQ(texts, c.texts);
    std::vector<uint32_t> breaks(message.format.breaks, message.format.breaks + message.format.breakCount);
    EXPECT_EQ(breaks, c.breaks);
    for (uint32_t at : breaks) EXPECT_EQ(Seen[0].text[at], '\n') << at;
    EXPECT_EQ(MessageOfShownBox().number, NO_MESSAGE_NUMBER);
  }
  ResetMessageBoxes();
}

}  // namespace
