// Member names under the code pages of the system the host stands in for.
// A name without the UTF-8 flag is decoded, character by character, before
// it is split into folders: in the OEM code page when the ANSI code page
// holds every character exactly, else as the ANSI code page reads its
// bytes, and as code page 437 where the system code page is UTF-8. So the
// trail byte 0x5C of a double-byte character is never a separator, and a
// flagged name is the same file under every code page. Each row gives the
// exact files below C:\OUT afterwards, with their contents.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "platform/posix/posix_hooks.h"
#include "support/unzip_support.h"

namespace {

struct Stored {
  std::string name;   // the bytes of the local header's name
  uint16_t flags;
  std::string content;
};

struct WalkCase {
  const char* what;
  uint32_t codePage;
  std::vector<Stored> members;
  std::map<std::string, std::string> tree;   // below C:\OUT afterwards
};

ZipMember ToMember(const Stored& stored) {
  ZipMember m = Plain(stored.name, stored.content);
  m.flags = stored.flags;
  return m;
}

std::vector<uint8_t> ZipOf(const std::vector<Stored>& members) {
  std::vector<ZipMember> zip;
  for (const Stored& s : members) zip.push_back(ToMember(s));
  return BuildZip(zip);
}

// Each case unpacks whole, without a box, with overwrite on.
void ExpectUnpacked(const std::vector<WalkCase>& cases) {
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedCodePage codePage(c.codePage);
    PrepareUnzip();
    OverwriteDefault = 1;
    UnzipRun run = RunUnzip(ZipOf(c.members));
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(ContentsBelowOut(), c.tree);
  }
}

constexpr uint16_t OEM = 0;
constexpr uint16_t UTF8 = ZIP_FLAG_UTF8_NAME;

}  // namespace

TEST(WalkerCodePages, OemNamesAreDecodedBeforeTheyAreSplit) {
  const std::vector<WalkCase> cases = {
      // Code page 932: the second bytes of hyou and so are 0x5C.
      {"932: a trail byte 0x5C", 932, {{"\x95\x5C\x8E\xA6.txt", OEM, "x"}}, {{"\xE8\xA1\xA8\xE7\xA4\xBA.txt", "x"}}},
      {"932: katakana", 932, {{"\x83\x5C\x83\x74\x83\x67.txt", OEM, "x"}},
       {{"\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.txt", "x"}}},
      {"932: katakana in a folder", 932, {{"dir/\x83\x5C\x83\x74\x83\x67.txt", OEM, "x"}},
       {{"dir/", ""}, {"dir/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.txt", "x"}}},
      {"932: half-width katakana, one byte each", 932, {{"\xB1\xB2\xB3.txt", OEM, "x"}},
       {{"\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3.txt", "x"}}},
      // Code page 936: GBK characters whose second byte is 0x5C.
      {"936: a trail byte 0x5C", 936, {{"\x81\x5C.txt", OEM, "x"}}, {{"\xE4\xB9\x97.txt", "x"}}},
      {"936: a folder and a file, both ending in 0x5C", 936, {{"\x98\x5C/\x81\x5C.txt", OEM, "x"}},
       {{"\xE6\xA6\x8E/", ""}, {"\xE6\xA6\x8E/\xE4\xB9\x97.txt", "x"}}},
      // Code page 1252 with OEM 437: box drawing 1252 lacks is read as
      // 1252 reads the bytes; e acute and u umlaut it has are kept.
      {"1252: box drawing", 1252, {{"\xDA\xC4\xBF.txt", OEM, "x"}}, {{"\xC3\x9A\xC3\x84\xC2\xBF.txt", "x"}}},
      {"1252: e acute", 1252, {{"caf\x82.txt", OEM, "x"}}, {{"caf\xC3\xA9.txt", "x"}}},
      {"1252: u umlaut", 1252, {{"\x81" "ber.txt", OEM, "x"}}, {{"\xC3\xBC" "ber.txt", "x"}}},
      {"1252: one character lacking reads the whole name in 1252", 1252, {{"\x82\xC4.txt", OEM, "x"}},
       {{"\xE2\x80\x9A\xC3\x84.txt", "x"}}},
  };
  ExpectUnpacked(cases);
}

// Code page 437 for every name without the flag: e acute (0x82) and e
// grave (0x8A) are two files, and box drawing stays box drawing.
TEST(WalkerCodePages, TheUtf8SystemCodePageReadsOemNamesAsCodePage437) {
  const std::vector<WalkCase> cases = {
      {"e acute and e grave", POSIX_UTF8_CODE_PAGE, {{"caf\x82.txt", OEM, "one"}, {"caf\x8A.txt", OEM, "two"}},
       {{"caf\xC3\xA9.txt", "one"}, {"caf\xC3\xA8.txt", "two"}}},
      {"box drawing", POSIX_UTF8_CODE_PAGE, {{"\xDA\xC4\xBF.txt", OEM, "x"}},
       {{"\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90.txt", "x"}}},
      {"UTF-8 bytes without the flag", POSIX_UTF8_CODE_PAGE, {{"caf\xC3\xA9.txt", OEM, "x"}},
       {{"caf\xE2\x94\x9C\xE2\x8C\x90.txt", "x"}}},
      {"a byte 0x5C is a separator", POSIX_UTF8_CODE_PAGE, {{"\x95\\\x8E.txt", OEM, "x"}},
       {{"\xC3\xB2/", ""}, {"\xC3\xB2/\xC3\x84.txt", "x"}}},
  };
  ExpectUnpacked(cases);
}

TEST(WalkerCodePages, FlaggedNamesAreTheSameFilesUnderEveryCodePage) {
  const std::string russian = "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9.txt";
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";
  const std::string emoji = "emoji \xF0\x9F\x98\x80.txt";
  std::vector<WalkCase> cases;
  for (uint32_t codePage : {1252u, 932u, POSIX_UTF8_CODE_PAGE}) {
    cases.push_back({"Russian", codePage, {{russian, UTF8, "x"}}, {{russian, "x"}}});
    cases.push_back({"Japanese", codePage, {{japanese, UTF8, "x"}}, {{japanese, "x"}}});
    cases.push_back({"emoji", codePage, {{emoji, UTF8, "x"}}, {{emoji, "x"}}});
    cases.push_back({"Japanese folder, Russian file", codePage, {{japanese + "/" + russian, UTF8, "x"}},
                     {{japanese + "/", ""}, {japanese + "/" + russian, "x"}}});
  }
  ExpectUnpacked(cases);
}

// After a member that unpacks, a flagged name that is not UTF-8 ends the
// run with message 40 and its name as stored, under every code page.
TEST(WalkerCodePages, AFlaggedNameThatIsNotUtf8EndsTheRunUnderEveryCodePage) {
  const std::vector<std::string> names = {"caf\xE9.txt", "\x95\x5C\x8E\xA6.txt", "\xC0\xAF" "x.txt"};
  for (uint32_t codePage : {1252u, 932u, POSIX_UTF8_CODE_PAGE}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::to_string(codePage) + " " + name);
      ScopedCodePage scoped(codePage);
      PrepareUnzip();
      UnzipRun run = RunUnzip(ZipOf({{"first.txt", OEM, "first"}, {name, UTF8, "x"}, {"after.txt", OEM, "after"}}));
      EXPECT_EQ(run.code, UNWIND_FAILED);
      ASSERT_EQ(run.boxes.size(), 1u);
      EXPECT_EQ(run.boxes[0].text, "Cannot unzip \"" + name +
                                       "\": its name is not valid UTF-8, or has characters that the code page of "
                                       "this system lacks.");
      EXPECT_EQ(run.boxes[0].type, MB_STOP_ICON);
      EXPECT_EQ(ContentsBelowOut(), (std::map<std::string, std::string>{{"first.txt", "first"}}));
    }
  }
}
