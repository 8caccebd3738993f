// The host tool's resumed run: after a run that ended inside a member,
// ResumeUnzipArchive goes on exactly at the end of that member's
// compressed size (and its data descriptor), never inside its data, and
// walks on as a run of its own. One table of small hand-built archives:
// the codes of the first run and of each resumed one, the stop boxes, and
// what is on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "support/unzip_support.h"

namespace {

ZipMember WithCrc(ZipMember m, uint32_t crc) {
  m.crc = crc;
  return m;
}

std::string BadCrc(const std::string& name, const std::string& content, const char* stored) {
  char computed[16];
  snprintf(computed, sizeof(computed), "%08x", Crc32Of(Bytes(content)));
  return "ZIP damaged: file C:\\OUT\\" + name + ": Bad CRC " + computed + " (should be " + stored +
         ").  Possible cause: file transfer error.";
}

// The first run, then a resumed run after each of the first resumes runs
// that ended in failure; the codes of all of them.
std::vector<int> RunAndResume(const std::vector<uint8_t>& zip, size_t resumes) {
  std::vector<uint8_t> file(STUB_STAND_IN_SIZE, 0xCC);
  Append(file, zip);
  WriteFile(OnDriveC("SETUP.EXE"), file);
  SfxHeader.TotalSize = static_cast<uint32_t>(zip.size());
  OpenArchive();
  std::vector<int> codes = {UnzipArchive()};
  while (codes.back() == UNWIND_FAILED && codes.size() <= resumes) codes.push_back(ResumeUnzipArchive());
  PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  return codes;
}

}  // namespace

TEST(WalkerResume, GoesOnAtTheEndOfTheFailedMember) {
  // A deflate stream that ends early, a local header hidden behind it in
  // the member's data: the resumed walk never reads it.
  ZipMember early = WithCrc(Plain("early.txt", "short"), 0x0BADC0DE);
  early.method = ZIP_METHOD_DEFLATED;
  std::vector<uint8_t> hiding = DeflateRaw(early.content);
  Append(hiding, LocalRecord(Plain("hidden.txt", "smuggled in")));
  early.data = hiding;
  ZipMember described = WithCrc(Plain("described.txt", "with a descriptor"), 0x11111111);
  described.flags = ZIP_FLAG_DATA_DESCRIPTOR;
  ZipMember method = Plain("method.bin", "twelve bytes");
  method.method = 12;
  const ZipMember after = Plain("after.txt", "after the failure");
  std::vector<uint8_t> brokenSignature = LocalRecord(after);
  brokenSignature[2] = 'X';

  struct Case {
    const char* what;
    std::vector<uint8_t> zip;
    size_t resumes;   // after the member failures
    std::vector<int> codes;
    std::vector<std::string> boxes;
    uint32_t fileCount;
    bool afterMade;
  };
  const std::vector<Case> cases = {
      {"a short stream hiding a local header", Concat({LocalRecord(early), LocalRecord(after), BuildZip({})}), 1,
       {UNWIND_FAILED, RUN_COMPLETED}, {BadCrc("early.txt", "short", "0badc0de")}, 2, true},
      {"a data descriptor after the failed member",
       Concat({LocalRecord(described), LocalRecord(after), BuildZip({})}), 1, {UNWIND_FAILED, RUN_COMPLETED},
       {BadCrc("described.txt", "with a descriptor", "11111111")}, 2, true},
      {"a method the program lacks, then two bad CRC-32s",
       Concat({LocalRecord(method), LocalRecord(WithCrc(Plain("one.txt", "1"), 1)),
               LocalRecord(WithCrc(Plain("two.txt", "2"), 2)), LocalRecord(after), BuildZip({})}),
       3, {UNWIND_FAILED, UNWIND_FAILED, UNWIND_FAILED, RUN_COMPLETED},
       {"Unsupported compression method", BadCrc("one.txt", "1", "00000001"), BadCrc("two.txt", "2", "00000002")}, 3,
       true},
      {"a broken signature after the failed member", Concat({LocalRecord(early), brokenSignature}), 1,
       {UNWIND_FAILED, UNWIND_FAILED},
       {BadCrc("early.txt", "short", "0badc0de"), "Invalid ZIP header.  Possible cause: file transfer error."}, 1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    EXPECT_EQ(RunAndResume(c.zip, c.resumes), c.codes);
    std::vector<std::string> boxes;
    for (const RecordedBox& box : RecordedBoxes) boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(FileCount, c.fileCount);
    EXPECT_EQ(FileExists(OnDriveC("OUT/after.txt")), c.afterMade);
    if (c.afterMade) { EXPECT_EQ(ReadFile(OnDriveC("OUT/after.txt")), Bytes("after the failure")); }
    EXPECT_FALSE(FileExists(OnDriveC("OUT/hidden.txt")));
    EXPECT_EQ(OutputFile, 0);
    EXPECT_EQ(UnzipRunning, 0u);
  }
}
