// The console's boxes decide by message number and box kind: only the
// overwrite question (message 15 with Yes, No and Cancel) is asked, any
// other Yes/No/Cancel box is declined; a box's text keeps the line breaks
// of its message's wording and escapes the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/recovery.h"
#include "platform/posix/posix_hooks.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/unpack/console_boxes.h"

namespace {

std::string ShownText;

int ShowOnConsole(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  ShownText = ShownProgramText(ShownBox(text, type));
  return ConsoleBox(owner, text, caption, type);
}

struct ConsoleCase {
  const char* what;
  const char* (*text)();
  uint32_t type;
  int answer;
  uint32_t kept;          // files kept by the answer
  std::string shown;
};

const char* Question() { return FormatMessageText(MSG_OVERWRITE_QUESTION, "C:\\OUT\\a\nb.txt"); }
const char* QuestionAsText() { return "File C:\\OUT\\a.txt already exists.  Overwrite file?"; }
const char* BadLabel() { return FormatMessageText(MSG_BAD_DISK_LABEL, 2); }
const char* EntryAsItIs() { return GetMessageText(MSG_INCOMPLETE_STUB); }
const char* OtherText() { return "a text\nof no message"; }

TEST(ConsoleBoxes, BoxesAreToldApartByNumberAndKind) {
  PrepareUnzip();
  const std::vector<ConsoleCase> cases = {
      {"the overwrite question, answered No throughout", Question, MB_YESNOCANCEL_BUTTONS, ANSWER_NO, 1,
       "File C:/OUT/a\\x0ab.txt already exists.  Overwrite file?"},
      {"the question's words in a box that is no message", QuestionAsText, MB_YESNOCANCEL_BUTTONS, ANSWER_CANCEL, 0,
       "File C:/OUT/a.txt already exists.  Overwrite file?"},
      {"another Yes/No/Cancel box", BadLabel, MB_YESNOCANCEL_BUTTONS, ANSWER_CANCEL, 0,
       "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number 2."},
      {"an entry as it is", EntryAsItIs, MB_STOP_ICON, ANSWER_OK, 0,
       "This is an incomplete self-extractor;\nplease re-create the file and try again."},
      {"a text of no message", OtherText, MB_OK_ONLY | MB_STOP_ICON, ANSWER_OK, 0, "a text\\x0aof no message"},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallConsoleBoxes(OverwriteAnswers::KeepAll);
    PosixSetMessageBoxHandler(ShowOnConsole);
    EXPECT_EQ(ShowMessageBox(c.text(), c.type), c.answer);
    EXPECT_EQ(KeptFileCount(), c.kept);
    EXPECT_EQ(ShownText, c.shown);
  }
  ResetMessageBoxes();
}

}  // namespace
