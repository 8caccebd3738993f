// A built file whose local headers and central directory disagree: info
// and test count it as damaged. The self-extractor unpacks what the walk
// of the local headers finds; every other ZIP reader lists what the
// central directory says. Each row changes a built file's ZIP data and
// gives the exact verdict of both commands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// a.txt and b.txt, stored, on the fake stub; the end record is not
// checked at start-up, so that records may go in before it.
std::string BuildPair(const std::string& work) {
  WriteFile(work + "/a.txt", std::string("alpha\n"));
  WriteFile(work + "/b.txt", std::string("beta\n"));
  ToolRun built = RunFardelSfx({"build", "-q", "-o", work + "/pair.exe", "--stub", WriteFakeStub(work), "--level",
                                "0", "--no-end-check", work + "/a.txt", work + "/b.txt"});
  EXPECT_EQ(built.exitCode, 0) << built.err;
  return work + "/pair.exe";
}

// Puts record in at offset; when it goes in before the directory, the end
// record's offset of the directory moves with it.
void InsertRecord(std::vector<uint8_t>& file, uint32_t at, const std::vector<uint8_t>& record) {
  WalkedZip zip = WalkZip(file, HeaderOf(file).ZipStart);
  uint32_t size = uint32_t(record.size());
  file.insert(file.begin() + at, record.begin(), record.end());
  uint8_t* end = file.data() + zip.endRecordAt + size;
  if (at <= zip.centralAt.front()) PutLe32(end + END_CENTRAL_OFFSET, zip.centralOffset + size);
}

struct Verdict {
  const char* what;
  std::function<void(std::vector<uint8_t>&, const WalkedZip&)> change;
  std::string mismatch;   // {at} is the offset of the first directory record as built; empty: they agree
  std::string collision = "";   // the pair of names that are one on Windows, if any
};

}  // namespace

TEST(DirectoryMatch, InfoAndTestCountADirectoryThatListsOtherMembersAsDamage) {
  const std::vector<Verdict> verdicts = {
      {"a local member that the directory does not list",
       [](std::vector<uint8_t>& f, const WalkedZip& z) {
         InsertRecord(f, z.centralAt.front(), LocalRecord(PlainMember("hidden.txt", "smuggled\n")));
       },
       "member hidden.txt at offset {at} has no central directory record"},
      {"a name that the walk meets twice and the directory lists once",
       [](std::vector<uint8_t>& f, const WalkedZip& z) {
         InsertRecord(f, z.centralAt.front(), LocalRecord(PlainMember("a.txt", "other\n")));
       },
       "member a.txt at offset {at} has no central directory record",
       // A name met twice is one file on Windows too; the run stops at the
       // second, which test passes over and names with the first.
       "\"a.txt\" and \"a.txt\" are one file on Windows"},
      {"a directory record with no member behind it",
       [](std::vector<uint8_t>& f, const WalkedZip& z) {
         InsertRecord(f, z.endRecordAt, CentralRecord(PlainMember("ghost.txt", "boo\n"), 2457));
       },
       "the central directory lists ghost.txt at offset 2457, where the walk found no such member"},
      {"offsets that count from elsewhere agree once shifted",
       [](std::vector<uint8_t>& f, const WalkedZip& z) {
         for (size_t i = 0; i < z.centralAt.size(); ++i) {
           PutLe32(f.data() + z.centralAt[i] + CENTRAL_LOCAL_OFFSET, z.centralOffsets[i] - 100);
         }
         PutLe32(f.data() + z.endRecordAt + END_CENTRAL_OFFSET, z.centralOffset - 100);
       },
       ""},
  };
  for (const Verdict& v : verdicts) {
    SCOPED_TRACE(v.what);
    std::string work = MakeTempFolder();
    std::string file = BuildPair(work);
    std::vector<uint8_t> bytes = ReadFile(file);
    WalkedZip zip = WalkZip(bytes, HeaderOf(bytes).ZipStart);
    v.change(bytes, zip);
    WriteFile(file, bytes);
    std::string mismatch = v.mismatch;
    size_t at = mismatch.find("{at}");
    if (at != std::string::npos) mismatch.replace(at, 4, std::to_string(zip.centralAt.front()));

    ToolRun info = RunFardelSfx({"info", file});
    EXPECT_EQ(info.exitCode, mismatch.empty() ? EXIT_DONE : EXIT_UNSUPPORTED) << info.out;
    std::string verdict = mismatch.empty() ? "lists the members the walk found" : "differs from the walk: " + mismatch;
    std::string line = "directory        " + verdict;
    EXPECT_NE(info.out.find("\n" + line + "\nstart-up         runs without its integrity check\n"), std::string::npos)
        << info.out;
    EXPECT_EQ(info.out.find("\ncollision        " + v.collision + "\nwalk ") != std::string::npos, !v.collision.empty())
        << info.out;

    ToolRun test = RunFardelSfx({"test", file});
    EXPECT_EQ(test.exitCode, mismatch.empty() ? EXIT_DONE : EXIT_RUN_FAILED);
    EXPECT_EQ(test.out, mismatch.empty() ? "2 files tested, every CRC-32 matched\n" : "");
    std::string collided = v.collision.empty() ? "" : "fardel-sfx: Windows name collision: " + v.collision + "\n";
    EXPECT_EQ(test.err, collided + (mismatch.empty() ? "" : "fardel-sfx: " + file + ": damaged: " + mismatch + "\n"));
  }
}
