// Member names flagged as UTF-8 (general purpose bit 11): a well-formed
// name becomes the file's name, the folder's name and the name in messages
// as it is; a malformed one ends the run with its message before anything
// is created for it. Names without the flag are OEM, whatever they look
// like. Every text inside the program is UTF-8, so a flagged name needs
// nothing of the system's code pages (walker_code_pages_test.cpp runs
// them under several).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "support/unzip_support.h"

namespace {

const char UNUSABLE_NAME_START[] = "Cannot unzip \"";
const char UNUSABLE_NAME_END[] =
    "\": its name is not valid UTF-8, or has characters that the code page of this system lacks.";

ZipMember Named(const std::string& name, const std::string& text, uint16_t flags) {
  ZipMember m;
  m.name = name;
  m.content = Bytes(text);
  m.flags = flags;
  return m;
}

ZipMember Utf8(const std::string& name, const std::string& text = "") {
  return Named(name, text, ZIP_FLAG_UTF8_NAME);
}

ZipMember First() { return Named("first.txt", "kept on disk\n", 0); }

// Everything below C:\OUT, folders with a final "/".
std::set<std::string> Unpacked() {
  std::set<std::string> found;
  std::string root = OnDriveC("OUT");
  if (!std::filesystem::exists(root)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = std::filesystem::relative(entry.path(), root).string();
    found.insert(entry.is_directory() ? name + "/" : name);
  }
  return found;
}

}  // namespace

TEST(WalkerUtf8Names, WellFormedNamesAreUsedAsTheyAre) {
  struct NameCase {
    const char* what;
    ZipMember member;
    std::set<std::string> unpacked;
    std::string status;   // the status line of the file; empty for a folder
  };
  const std::vector<NameCase> cases = {
      {"two-byte characters", Utf8("caf\xC3\xA9.txt", "x"), {"caf\xC3\xA9.txt"}, "Unzipping caf\xC3\xA9.txt"},
      {"a four-byte character", Utf8("smile \xF0\x9F\x98\x80.txt", "x"), {"smile \xF0\x9F\x98\x80.txt"},
       "Unzipping smile \xF0\x9F\x98\x80.txt"},
      {"a file in a folder, both accented", Utf8("d\xC3\xA9j\xC3\xA0/\xC3\xBC.txt", "x"),
       {"d\xC3\xA9j\xC3\xA0/", "d\xC3\xA9j\xC3\xA0/\xC3\xBC.txt"}, "Unzipping \xC3\xBC.txt"},
      {"a folder entry", Utf8("\xCE\xB1\xCE\xB2/"), {"\xCE\xB1\xCE\xB2/"}, ""},
      {"plain ASCII with the flag", Utf8("plain.txt", "x"), {"plain.txt"}, "Unzipping plain.txt"},
      // Without the flag the same bytes are OEM: in code page 437, C3 A9 is
      // a box corner and a reversed not sign, which code page 1252 lacks, so
      // the bytes are read in 1252 as the ANSI file calls would take them.
      {"UTF-8 bytes without the flag", Named("caf\xC3\xA9.txt", "x", 0), {"caf\xC3\x83\xC2\xA9.txt"},
       "Unzipping caf\xC3\x83\xC2\xA9.txt"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    UnzipRun run = RunUnzip(BuildZip({c.member}));
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(Unpacked(), c.unpacked);
    std::vector<std::string> status;
    if (!c.status.empty()) status.push_back(c.status);
    EXPECT_EQ(run.statusTexts, status);
  }
}

// The file is there before the run: the overwrite question names it.
TEST(WalkerUtf8Names, AMessageNamesAFlaggedFileByItsUtf8Name) {
  PrepareUnzip();
  PlaceFile("OUT/caf\xC3\xA9.txt", "one");
  UnzipRun run = RunUnzip(BuildZip({Utf8("caf\xC3\xA9.txt", "two")}), {ANSWER_NO});
  EXPECT_EQ(run.code, RUN_COMPLETED);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "File C:\\OUT\\caf\xC3\xA9.txt already exists.  Overwrite file?");
  EXPECT_EQ(ReadFile(OnDriveC("OUT/caf\xC3\xA9.txt")), Bytes("one"));
}

// The member after first.txt has a malformed name: the run stops at it,
// and nothing is created for it. The message holds the name as stored (the
// Win32 layer's converter shows each byte that is no character as U+FFFD).
TEST(WalkerUtf8Names, AMalformedNameEndsTheRunBeforeAnythingIsCreated) {
  struct BadName {
    const char* what;
    ZipMember member;
  };
  const std::vector<BadName> cases = {
      {"a lone continuation byte", Utf8("caf\xA9.txt", "x")},
      {"a sequence cut by the end of the name", Utf8("caf\xC3", "x")},
      {"a sequence cut by the next character", Utf8("\xE2\x82.txt", "x")},
      {"Latin-1 bytes with the flag", Utf8("Gr\xFC\xDF" "e.txt", "x")},
      {"an overlong slash that would climb out", Utf8("..\xC0\xAF" "evil.txt", "x")},
      {"a surrogate", Utf8("\xED\xA0\x80.txt", "x")},
      {"past U+10FFFF", Utf8("\xF4\x90\x80\x80.txt", "x")},
      {"a folder entry", Utf8("sub\xFF/")},
      {"a file in a new folder", Utf8("new/\xFE.txt", "x")},
  };
  for (const BadName& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    UnzipRun run = RunUnzip(BuildZip({First(), c.member, Named("after.txt", "x", 0)}));
    EXPECT_EQ(run.code, UNWIND_FAILED);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, UNUSABLE_NAME_START + c.member.name + UNUSABLE_NAME_END);
    EXPECT_EQ(run.boxes[0].type, MB_STOP_ICON);
    EXPECT_EQ(Unpacked(), std::set<std::string>{"first.txt"});
    EXPECT_EQ(run.fileCount, 1u);
  }
}

// Nothing is created from a central directory name, so a malformed one
// with the flag is read past like any other.
TEST(WalkerUtf8Names, CentralDirectoryNamesAreNotChecked) {
  PrepareUnzip();
  ZipMember local = Utf8("caf\xC3\xA9.txt", "x");
  ZipMember central = Utf8("caf\xA9.txt", "x");
  std::vector<uint8_t> zip = LocalRecord(local);
  uint32_t centralAt = static_cast<uint32_t>(zip.size());
  std::vector<uint8_t> record = CentralRecord(central, 0);
  Append(zip, record);
  Append(zip, EndRecord(1, static_cast<uint32_t>(record.size()), centralAt));
  UnzipRun run = RunUnzip(zip);
  EXPECT_EQ(run.code, RUN_COMPLETED);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(Unpacked(), std::set<std::string>{"caf\xC3\xA9.txt"});
}
