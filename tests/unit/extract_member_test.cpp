// Extraction of single members: stored and deflated data around the 2048-
// byte block size, empty members, the member's time, the overwrite
// question with each answer, the status line and the meter, and a write
// that fails.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "platform/posix/posix_hooks.h"
#include "support/unzip_support.h"

namespace {

time_t FixtureTime() { return LocalTime(2024, 5, 6, 11, 17, 56); }

ZipMember Member(const std::string& name, std::vector<uint8_t> content, uint16_t method) {
  ZipMember m;
  m.name = name;
  m.content = std::move(content);
  m.method = method;
  return m;
}

}  // namespace

TEST(ExtractMember, SizesAroundTheBlockSize) {
  struct Size {
    uint32_t size;
    uint16_t method;
    uint32_t bytesDone;   // full blocks handed on by the staging
  };
  const std::vector<Size> sizes = {
      {0, ZIP_METHOD_STORED, 0},       {1, ZIP_METHOD_STORED, 0},     {2048, ZIP_METHOD_STORED, 2048},
      {2049, ZIP_METHOD_STORED, 2048}, {5000, ZIP_METHOD_STORED, 4096}, {0, ZIP_METHOD_DEFLATED, 0},
      {2048, ZIP_METHOD_DEFLATED, 2048}, {100000, ZIP_METHOD_DEFLATED, 98304},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.size) + (s.method == ZIP_METHOD_STORED ? " stored" : " deflated"));
    PrepareUnzip();
    ZipMember m = Member("dir/a.bin", Pattern(s.size), s.method);
    UnzipRun run = RunUnzip(BuildZip({m}));
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(ReadFile(OnDriveC("OUT/dir/a.bin")), m.content);
    EXPECT_EQ(ModificationTime(OnDriveC("OUT/dir/a.bin")), FixtureTime());
    EXPECT_EQ(run.fileCount, 1u);
    EXPECT_EQ(run.bytesDone, s.bytesDone);
    // Nothing is read or shown for a member without data.
    bool hasData = !StoredData(m).empty();
    EXPECT_EQ(run.statusTexts, hasData ? std::vector<std::string>{"Unzipping a.bin"} : std::vector<std::string>{});
  }
}

// A member with no data bytes is not looked at further: its method does
// not matter, and the check compares 0 with the stored CRC-32.
TEST(ExtractMember, EmptyMemberOfAnyMethod) {
  PrepareUnzip();
  ZipMember odd = Member("odd.bin", {}, 12);
  UnzipRun run = RunUnzip(BuildZip({odd}));
  EXPECT_EQ(run.code, RUN_COMPLETED);
  EXPECT_TRUE(FileExists(OnDriveC("OUT/odd.bin")));
  EXPECT_EQ(ReadFile(OnDriveC("OUT/odd.bin")).size(), 0u);
  EXPECT_EQ(ModificationTime(OnDriveC("OUT/odd.bin")), FixtureTime());
  EXPECT_EQ(run.fileCount, 1u);
}

TEST(ExtractMember, OverwriteQuestion) {
  struct Answer {
    const char* what;
    std::vector<int> answers;
    bool overwriteDefault;
    int code;
    size_t boxes;
    std::string content;   // of C:\OUT\a.txt afterwards
    bool nextUnpacked;     // the member after it
  };
  const std::vector<Answer> answers = {
      {"Yes replaces the file", {ANSWER_YES}, false, RUN_COMPLETED, 1, "new text", true},
      {"No passes the member over", {ANSWER_NO}, false, RUN_COMPLETED, 1, "old text", true},
      {"a box that cannot be shown counts as No", {}, false, RUN_COMPLETED, 1, "old text", true},
      {"Cancel ends the run with code 1", {ANSWER_CANCEL}, false, UNWIND_CANCELLED, 1, "old text", false},
      {"overwrite set: no question", {}, true, RUN_COMPLETED, 0, "new text", true},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.what);
    PrepareUnzip();
    OverwriteDefault = a.overwriteDefault ? 1 : 0;
    PlaceFile("OUT/a.txt", "old text");
    UnzipRun run = RunUnzip(BuildZip({Member("a.txt", Bytes("new text"), ZIP_METHOD_DEFLATED),
                                      Member("b.txt", Bytes("b"), ZIP_METHOD_STORED)}),
                            a.answers);
    EXPECT_EQ(run.code, a.code);
    ASSERT_EQ(run.boxes.size(), a.boxes);
    if (a.boxes == 1) {
      EXPECT_EQ(run.boxes[0].text, "File C:\\OUT\\a.txt already exists.  Overwrite file?");
      EXPECT_EQ(run.boxes[0].caption, "Fardel Self-Extractor");
      EXPECT_EQ(run.boxes[0].type, MB_YESNOCANCEL_BUTTONS);
    }
    EXPECT_EQ(ReadFile(OnDriveC("OUT/a.txt")), Bytes(a.content));
    EXPECT_EQ(FileExists(OnDriveC("OUT/b.txt")), a.nextUnpacked);
  }
}

// A declined encrypted member is passed over without any password test.
TEST(ExtractMember, DeclinedEncryptedMemberIsNotTested) {
  PrepareUnzip();
  PlaceFile("OUT/s.txt", "old");
  ZipMember secret = Member("s.txt", Bytes("secret"), ZIP_METHOD_STORED);
  secret.password = "pw";
  UnzipRun run = RunUnzip(BuildZip({secret, Member("b.txt", Bytes("b"), ZIP_METHOD_STORED)}), {ANSWER_NO});
  EXPECT_EQ(run.code, RUN_COMPLETED);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(ReadFile(OnDriveC("OUT/s.txt")), Bytes("old"));
  EXPECT_EQ(ReadFile(OnDriveC("OUT/b.txt")), Bytes("b"));
}

// With the meter showing, the question first brings it up to date and the
// status line is left alone.
TEST(ExtractMember, MeterAndStatusLine) {
  PrepareUnzip();
  MeterVisible = 1;
  SfxHeader.TotalSize = 8192;
  PlaceFile("OUT/b.bin", "old");
  UnzipRun run = RunUnzip(BuildZip({Member("a.bin", Pattern(4096), ZIP_METHOD_STORED),
                                    Member("b.bin", Pattern(10), ZIP_METHOD_STORED)}),
                          {ANSWER_YES});
  EXPECT_EQ(run.code, RUN_COMPLETED);
  EXPECT_EQ(run.meterPositions, std::vector<uint32_t>{50});
  EXPECT_TRUE(run.statusTexts.empty());
}

// Drive F: on the host's device folder: /dev/full takes no byte.
TEST(ExtractMember, FailedWriteEndsTheRun) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  PrepareUnzip();
  PosixMapDrive('F', "/dev");
  strcpy(UnzipFolder, "F:\\");
  OverwriteDefault = 1;
  UnzipRun run = RunUnzip(BuildZip({Member("full", Pattern(3000), ZIP_METHOD_STORED)}));
  EXPECT_EQ(run.code, UNWIND_FAILED);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "Error writing to F:\\full.  Possible cause: disk full.");
  EXPECT_EQ(run.boxes[0].type, MB_STOP_ICON);
  EXPECT_EQ(OutputFile, 0);
}

// A member whose bytes do not match is complete on disk, with its time,
// when the mismatch is reported.
TEST(ExtractMember, CrcMismatchLeavesTheWholeFileWithItsTime) {
  PrepareUnzip();
  ZipMember m = Member("a.bin", Pattern(3000), ZIP_METHOD_DEFLATED);
  m.crc = 0xDEADBEEF;
  UnzipRun run = RunUnzip(BuildZip({m}));
  EXPECT_EQ(run.code, UNWIND_FAILED);
  char expected[200];
  snprintf(expected, sizeof(expected),
           "ZIP damaged: file C:\\OUT\\a.bin: Bad CRC %08x (should be deadbeef).  Possible cause: file "
           "transfer error.",
           Crc32Of(m.content));
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, expected);
  EXPECT_EQ(ReadFile(OnDriveC("OUT/a.bin")), m.content);
  EXPECT_EQ(ModificationTime(OnDriveC("OUT/a.bin")), FixtureTime());
  EXPECT_EQ(run.fileCount, 1u);
}
