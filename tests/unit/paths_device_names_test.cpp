// Device names as Windows takes them: COM and LPT with a digit from 0 to
// 9 or a superscript one, two or three (U+00B9, U+00B2, U+00B3), and the
// plain devices, in any case, with any extension, trailing dots and blanks.
// The rule is applied to the name in UTF-8, so an OEM name is a device
// when its decoded form is one: code page 437 has the superscript two at
// 0xFD; its 0xB9 and 0xB3 are box lines that code page 1252 lacks, so
// there the bytes are read in 1252, where they are the superscript one and
// three. Each device ends the run with message 39 after the member before
// it, before anything is made for it; the near misses are ordinary files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "platform/posix/posix_hooks.h"
#include "support/unzip_support.h"

namespace {

struct NameCase {
  std::string stored;   // the bytes of the local header's name
  uint16_t flags;
  uint32_t codePage;
  std::string name;     // in UTF-8: the message's or the file's
};

const std::string SUPERSCRIPT_ONE = "\xC2\xB9";
const std::string SUPERSCRIPT_TWO = "\xC2\xB2";
const std::string SUPERSCRIPT_THREE = "\xC2\xB3";

std::string NotAllowed(const std::string& name) {
  return "File name \"" + name +
         "\" names a device or holds a character that Windows does not allow, unzip operation cancelled.";
}

UnzipRun RunBetween(const NameCase& c) {
  PrepareUnzip();
  ZipMember named = Plain(c.stored, "payload");
  named.flags = c.flags;
  return RunUnzip(BuildZip({Plain("before.txt", "before"), named, Plain("after.txt", "after")}));
}

// Each name flagged as UTF-8 under code page 1252, then the rows given.
std::vector<NameCase> FlaggedAndThen(const std::vector<std::string>& names, std::vector<NameCase> rows) {
  std::vector<NameCase> cases;
  for (const std::string& name : names) cases.push_back({name, ZIP_FLAG_UTF8_NAME, 1252, name});
  cases.insert(cases.end(), rows.begin(), rows.end());
  return cases;
}

}  // namespace

TEST(PathsDeviceNames, DevicesEndTheRunWithTheirMessage) {
  const std::vector<NameCase> cases = FlaggedAndThen(
      {"COM" + SUPERSCRIPT_ONE + ".txt", "lpt" + SUPERSCRIPT_TWO + ".log", "Com" + SUPERSCRIPT_THREE, "COM0",
       "lpt0.", "aux .txt", "sub/LPT" + SUPERSCRIPT_ONE + " . .", "cOm" + SUPERSCRIPT_TWO + "/x.txt"},
      {
          {"COM\xB9.txt", 0, 1252, "COM" + SUPERSCRIPT_ONE + ".txt"},
          {"lpt\xFD.log", 0, 1252, "lpt" + SUPERSCRIPT_TWO + ".log"},
          {"Com\xB3", 0, 1252, "Com" + SUPERSCRIPT_THREE},
          {"lpt\xFD.log", 0, POSIX_UTF8_CODE_PAGE, "lpt" + SUPERSCRIPT_TWO + ".log"},
          {"COM0", 0, 1252, "COM0"},
          {"lpt0.", 0, 932, "lpt0."},
          {"aux .txt", 0, POSIX_UTF8_CODE_PAGE, "aux .txt"},
      });
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.stored + (c.flags != 0 ? " flagged" : " OEM ") + std::to_string(c.codePage));
    ScopedCodePage codePage(c.codePage);
    UnzipRun run = RunBetween(c);
    EXPECT_EQ(run.code, UNWIND_FAILED);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, NotAllowed(c.name));
    EXPECT_EQ(run.boxes[0].type, MB_STOP_ICON);
    EXPECT_EQ(ContentsBelowOut(), (std::map<std::string, std::string>{{"before.txt", "before"}}));
  }
}

TEST(PathsDeviceNames, NearMissesAreOrdinaryFiles) {
  const std::vector<NameCase> cases = FlaggedAndThen(
      {"COM10", "COM" + SUPERSCRIPT_ONE + "0", "comx", "LPT" + SUPERSCRIPT_THREE + SUPERSCRIPT_THREE,
       "COM\xE2\x81\xB4",   // superscript four: no digit here
       "xCOM" + SUPERSCRIPT_ONE, "COM" + SUPERSCRIPT_TWO + "x.txt"},
      {
          // Without the ANSI code page's reading, 0xB9 is the box line it
          // is in code page 437.
          {"COM\xB9.txt", 0, POSIX_UTF8_CODE_PAGE, "COM\xE2\x95\xA3.txt"},
          {"COM10", 0, 1252, "COM10"},
      });
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.stored + (c.flags != 0 ? " flagged" : " OEM ") + std::to_string(c.codePage));
    ScopedCodePage codePage(c.codePage);
    UnzipRun run = RunBetween(c);
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(ContentsBelowOut(),
              (std::map<std::string, std::string>{{"before.txt", "before"}, {c.name, "payload"}, {"after.txt", "after"}}));
  }
}
