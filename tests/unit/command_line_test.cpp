// The command line: cutting the program name off, the unattended-mode
// switch with its folder, and the "-info" switch.
#include <gtest/gtest.h>

#include <string>

#include "common/process_state.h"
#include "common/recovery.h"
#include "startup/command_line.h"
#include "startup/message_table.h"
#include "support/host_fixture.h"

namespace {

// The parser writes its results into program globals, so state left by one test would decide the
// next; every test of this fixture therefore starts from a reset.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
};

struct TailCase {
  const char* tail;
  uint32_t autoBefore;
  const char* folderBefore;
  uint32_t autoAfter;
  // A null folderAfter marks the row whose folder is longer than the buffer; it is compared with
  // the cut text instead.
  const char* folderAfter;
};

TEST_F(CommandLine, SwitchAndFolder) {
  const std::string longFolder(300, 'L');
  const std::string longTail = "/AUTO " + longFolder;
  // Five characters decide the switch, and what follows them is the folder even without a blank:
  // "/automatic" is upper-cased to "/AUTOMATIC", which leaves "MATIC". Rows with no folder text
  // keep the earlier folder, while a quoted empty one clears it.
  const TailCase cases[] = {
      {"/auto", 0, "C:\\Trailer", 1, "C:\\Trailer"},
      {"-AUTO", 0, "", 1, ""},
      {"/NOAUTO", 1, "", 0, ""},
      {"/AUTO \"C:\\Program Files\\Tools\" /x", 0, "", 1, "C:\\Program Files\\Tools"},
      {"/AUTO C:\\Temp\\New Folder", 0, "", 1, "C:\\Temp\\New Folder"},
      {"/automatic", 0, "", 1, "MATIC"},
      {"/AU", 0, "", 0, ""},
      {"/HELP /AUTO", 0, "", 0, ""},
      {"/HELP /AUTO", 1, "", 1, ""},
      {"C:/x /AUTO", 0, "", 0, ""},
      {"/AUTO \"\"", 0, "C:\\Trailer", 1, ""},
      {"/AUTO \"C:\\Unclosed", 0, "", 1, "C:\\Unclosed"},
      {"/AUTO    ", 0, "C:\\Trailer", 1, "C:\\Trailer"},
      {"", 1, "D:\\x", 1, "D:\\x"},
      {longTail.c_str(), 0, "", 1, nullptr},
  };
  for (const TailCase& c : cases) {
    std::string tail = c.tail;
    AutoMode = c.autoBefore;
    // The reset runs once for the whole table, so each row sets both globals itself. strncpy fills
    // the rest with zeros, which removes a longer folder left by the row before.
    strncpy(UnzipFolder, c.folderBefore, FOLDER_CAPACITY - 1);
    ParseCommandLine(&tail[0]);
    EXPECT_EQ(AutoMode, c.autoAfter) << c.tail;
    if (c.folderAfter != nullptr) {
      EXPECT_STREQ(UnzipFolder, c.folderAfter) << c.tail;
    } else {
      EXPECT_EQ(std::string(UnzipFolder), longFolder.substr(0, FOLDER_CAPACITY - 1)) << "cut to fit";
    }
  }
}

TEST_F(CommandLine, SwitchWordIsUpperCasedInPlace) {
  // This has to be a writable array, because the parser changes the switch word where it stands.
  char tail[] = "/auto c:\\lower";
  ParseCommandLine(tail);
  EXPECT_STREQ(tail, "/AUTO c:\\lower");
}

// After a quoted name the blank stays in the tail, after an unquoted one it is dropped. An
// unclosed quote takes the whole line and leaves an empty tail.
TEST(ProgramName, IsCutOffTheCommandLine) {
  struct Case {
    const char* line;
    const char* tail;
  } cases[] = {
      {"\"C:\\Dir With Blank\\setup.exe\" /auto", " /auto"},
      {"\"C:\\setup.exe\"/auto", "/auto"},
      {"C:\\setup.exe /auto C:\\x", "/auto C:\\x"},
      {"setup.exe", ""},
      {"\"unclosed", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(SkipProgramName(c.line), c.tail) << c.line;
}

TEST(InfoSwitch, IsFoundAnywhereInExactLowerCase) {
  struct Case {
    const char* tail;
    bool found;
  } cases[] = {
      {"-info", true},      {"/AUTO C:\\my-info", true}, {"x-infox", true},
      {"-INFO", false},     {"/info", false},            {"-inf", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasInfoSwitch(c.tail), c.found) << c.tail;
}

}  // namespace
