// Building twice from the same inputs with the same options gives the same
// bytes: single files and spanned sets alike. With a password only the
// encrypted data differs, since each encryption header is random.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace {

void MakeTree(const std::string& work) {
  std::filesystem::create_directories(work + "/p/sub");
  WriteFile(work + "/p/text.txt", Pattern(20000));
  WriteFile(work + "/p/sub/small.txt", std::string("small\n"));
  for (const char* name : {"p", "p/text.txt", "p/sub", "p/sub/small.txt"}) SetSampleTime(work + "/" + name);
  WriteFile(work + "/password", std::string("secret\n"));
}

std::vector<uint8_t> Build(const std::string& work, const std::string& out, std::vector<std::string> options) {
  std::vector<std::string> args = {"build", "-q", "-o", work + "/" + out, "--stub", WriteFakeStub(work),
                                   "--folder", "C:\\Here", work + "/p"};
  args.insert(args.end(), options.begin(), options.end());
  ToolRun run = RunFardelSfx(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return ReadFile(work + "/" + out);
}

TEST(BuilderReproducible, TheSameInputsAndOptionsGiveTheSameBytes) {
  std::string work = MakeTempFolder();
  MakeTree(work);
  EXPECT_EQ(Build(work, "one.exe", {}), Build(work, "two.exe", {}));
  Build(work, "a/SETUP.EXE", {"--volumes", "8k"});
  Build(work, "b/SETUP.EXE", {"--volumes", "8k"});
  for (const char* file : {"disk1/SETUP.EXE", "disk1/SETUP.ZIP", "disk2/SETUP.ZIP", "disk3/SETUP.ZIP"}) {
    EXPECT_EQ(ReadFile(work + "/a/" + file), ReadFile(work + "/b/" + file)) << file;
  }
}

// A member above the whole-member limit is deflated as a stream through
// a scratch file; that too gives the same bytes each time.
TEST(BuilderReproducible, AStreamedMemberGivesTheSameBytesToo) {
  std::string work = MakeTempFolder();
  MakeTree(work);
  WriteFile(work + "/p/large.bin", MixedData(6u << 20));
  SetSampleTime(work + "/p/large.bin");
  EXPECT_EQ(Build(work, "one.exe", {}), Build(work, "two.exe", {}));
}

TEST(BuilderReproducible, EncryptedBuildsDifferOnlyInTheEncryptedData) {
  std::string work = MakeTempFolder();
  MakeTree(work);
  std::vector<std::string> options = {"--password-file", work + "/password"};
  std::vector<uint8_t> one = Build(work, "one.exe", options);
  std::vector<uint8_t> two = Build(work, "two.exe", options);
  ASSERT_EQ(one.size(), two.size());
  uint32_t zipStart = HeaderOf(one).ZipStart;
  EXPECT_TRUE(std::equal(one.begin(), one.begin() + zipStart, two.begin()));
  WalkedZip first = WalkZip(one, zipStart);
  // Every byte outside the members' data (the encryption headers and
  // what they encrypt) is the same.
  std::vector<bool> data(one.size(), false);
  for (const WalkedMember& member : first.members) {
    size_t at = member.offset + 30 + member.name.size();
    for (size_t i = 0; i < member.packedSize; ++i) data[at + i] = true;
  }
  size_t differing = 0;
  for (size_t i = zipStart; i < one.size(); ++i) {
    EXPECT_TRUE(data[i] || one[i] == two[i]) << "offset " << i;
    differing += one[i] != two[i];
  }
  EXPECT_GT(differing, 0u);
}

}  // namespace
