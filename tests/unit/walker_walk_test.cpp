// The walk over an archive's records when nothing goes wrong: what is
// passed over (markers, extra fields, comments, data descriptors, folder
// data, trailing bytes), folder entries, member names in the OEM code page,
// and the run state around the walk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "support/unzip_support.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

TEST(WalkerWalk, RecordsThatArePassedOver) {
  ZipMember withExtra = Plain("extra.txt", "extra.txt");
  withExtra.extra = {0x55, 0x54, 0x05, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
  ZipMember withDescriptor = Plain("descriptor.txt", "descriptor.txt");
  withDescriptor.flags = ZIP_FLAG_DATA_DESCRIPTOR;
  ZipMember emptyDeflateFolder = Plain("empty/", "");
  emptyDeflateFolder.method = ZIP_METHOD_DEFLATED;
  emptyDeflateFolder.data = std::vector<uint8_t>{0x03, 0x00};   // an empty deflate stream

  struct Walk {
    const char* what;
    std::vector<uint8_t> zip;
    std::vector<std::string> files;   // relative to C:\OUT, each holding its name's content
  };
  std::vector<uint8_t> markerFirst = Bytes("PK00");
  Append(markerFirst, BuildZip({Plain("a.txt", "a.txt")}));
  std::vector<uint8_t> trailing = BuildZip({Plain("a.txt", "a.txt")}, "archive comment");
  Append(trailing, Bytes("anything at all after the end record"));
  std::vector<uint8_t> markerBetween = LocalRecord(Plain("a.txt", "a.txt"));
  Append(markerBetween, Bytes("PK00"));
  Append(markerBetween, BuildZip({Plain("b.txt", "b.txt")}));

  const std::vector<Walk> walks = {
      {"temporary spanning marker first", markerFirst, {"a.txt"}},
      {"temporary spanning marker between members", markerBetween, {"a.txt", "b.txt"}},
      {"end record comment and bytes after it", trailing, {"a.txt"}},
      {"extra field", BuildZip({withExtra, Plain("next.txt", "next.txt")}), {"extra.txt", "next.txt"}},
      {"data descriptor", BuildZip({withDescriptor, Plain("next.txt", "next.txt")}),
       {"descriptor.txt", "next.txt"}},
      {"folder entry with two bytes of empty deflate data",
       BuildZip({emptyDeflateFolder, Plain("empty/in.txt", "empty/in.txt")}), {"empty/in.txt"}},
      {"central directory walked through",
       BuildZip({Plain("one.txt", "one.txt"), Plain("two.txt", "two.txt"), Plain("three.txt", "three.txt")}),
       {"one.txt", "two.txt", "three.txt"}},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.what);
    PrepareUnzip();
    UnzipRun run = RunUnzip(w.zip);
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    for (const std::string& f : w.files) EXPECT_EQ(ReadFile(OnDriveC("OUT/" + f)), Bytes(f)) << f;
  }
}

TEST(WalkerWalk, FolderEntriesCreateTheirFolders) {
  PrepareUnzip();
  UnzipRun run = RunUnzip(BuildZip({Plain("docs/", ""), Plain("docs/sub/", ""), Plain("top\\", "")}));
  EXPECT_EQ(run.code, RUN_COMPLETED);
  EXPECT_TRUE(IsFolder(OnDriveC("OUT/docs/sub")));
  EXPECT_TRUE(IsFolder(OnDriveC("OUT/top")));
  EXPECT_EQ(run.fileCount, 0u);
}

// OEM bytes 0x81 and 0x84 are u and a with diaeresis: the file written,
// the file found before the run and the messages use the converted names.
TEST(WalkerWalk, OemNamesAreConverted) {
  PrepareUnzip();
  PlaceFile("OUT/k\xC3\xA4se.txt", "there before");
  UnzipRun run = RunUnzip(BuildZip({Plain("gr\x81n.txt", "green"), Plain("k\x84se.txt", "again")}), {ANSWER_NO});
  EXPECT_EQ(run.code, RUN_COMPLETED);
  EXPECT_EQ(ReadFile(OnDriveC("OUT/gr\xC3\xBCn.txt")), Bytes("green"));
  EXPECT_EQ(ReadFile(OnDriveC("OUT/k\xC3\xA4se.txt")), Bytes("there before"));
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "File C:\\OUT\\k\xC3\xA4se.txt already exists.  Overwrite file?");
  EXPECT_EQ(run.statusTexts, std::vector<std::string>{"Unzipping gr\xC3\xBCn.txt"});
}

TEST(WalkerWalk, RunStateAfterTheWalk) {
  PrepareUnzip();
  ZipMember secret = Plain("s.txt", "s");
  secret.password = "pw";
  UsePassword("pw");
  UnzipRun run = RunUnzip(BuildZip({Plain("a.txt", "a"), secret}));
  EXPECT_EQ(run.code, RUN_COMPLETED);
  EXPECT_EQ(EntryEncrypted, 1u);   // the flag of the last local header read
  EXPECT_EQ(UnzipRunning, 0u);
  EXPECT_EQ(OutputFile, 0);

  // The recovery point in force again is the one from before the run.
  RecoveryContext outer;
  int code = ESTABLISH_RECOVERY_POINT(outer);
  if (code == RUN_COMPLETED) {
    RecoveryContext* before = RecoveryPoint;
    RunUnzip(BuildZip({Plain("b.txt", "b")}));
    EXPECT_EQ(RecoveryPoint, before);
  }
  LeaveRecoveryPoint(&outer);
  EXPECT_EQ(EntryEncrypted, 0u);
}

// Every run positions the archive anew: a second run on the same open file
// unpacks the same members again.
TEST(WalkerWalk, ASecondRunStartsFromTheFirstRecord) {
  PrepareUnzip();
  OverwriteDefault = 1;
  std::vector<uint8_t> zip = BuildZip({Plain("a.txt", "a")});
  std::vector<uint8_t> file(STUB_STAND_IN_SIZE, 0xCC);
  Append(file, zip);
  WriteFile(OnDriveC("SETUP.EXE"), file);
  OpenArchive();
  EXPECT_EQ(UnzipArchive(), RUN_COMPLETED);
  EXPECT_EQ(UnzipArchive(), RUN_COMPLETED);
  EXPECT_EQ(FileCount, 2u);
  PlatformClose(ArchiveFile);
  ArchiveFile = 0;
}
