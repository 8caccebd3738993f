// Building twice from the same inputs with the same options gives the same
// bytes: single files and spanned sets alike, and on any number of
// threads. With a password only the encrypted data differs, since each
// encryption header is random; decrypted, it is the same too.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "common/crc32.h"
#include "stream/stream_state.h"
#include "tools/fardel-sfx/build/member_chunk.h"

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

// Members of several chunks (one ends a byte past a chunk, one has noise
// in one of its chunks), hundreds of small ones, an empty file and a
// stored one: more than the coder gives out ahead of the writer at once.
void MakeThreadedTree(const std::string& work) {
  MakeTree(work);
  std::vector<uint8_t> large = MixedData(2 * CHUNK_SIZE + 1);
  WriteFile(work + "/p/large.bin", large);
  std::vector<uint8_t> noise = Noise(CHUNK_SIZE, 3);
  std::copy(noise.begin(), noise.end(), large.begin());
  large.resize(3 * CHUNK_SIZE / 2);
  WriteFile(work + "/p/noisy.bin", large);
  WriteFile(work + "/p/noise.bin", Noise(100000, 4));
  WriteFile(work + "/p/empty.txt", std::string());
  std::filesystem::create_directories(work + "/p/many");
  for (int index = 0; index < 400; ++index) {
    WriteFile(work + "/p/many/" + std::to_string(index) + ".txt", Pattern(size_t(index) * 37 + 1));
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work + "/p")) SetSampleTime(entry.path());
  SetSampleTime(work + "/p");
}

TEST(BuilderReproducible, AnyNumberOfThreadsGivesTheSameBytes) {
  std::string work = MakeTempFolder();
  MakeThreadedTree(work);
  std::vector<uint8_t> alone = Build(work, "alone.exe", {"--threads", "1"});
  for (const char* threads : {"2", "5", "16"}) {
    EXPECT_TRUE(Build(work, std::string("t") + threads + ".exe", {"--threads", threads}) == alone) << threads;
  }
  EXPECT_TRUE(Build(work, "default.exe", {}) == alone);
}

// The members' data as stored, decrypted with password where encrypted,
// each member's without its encryption header, whose last byte must be
// the check byte.
std::vector<std::vector<uint8_t>> DecryptedData(const std::vector<uint8_t>& file, const WalkedZip& zip,
                                                const std::string& password) {
  BuildCrc32Table();   // the keys are updated through it
  std::vector<std::vector<uint8_t>> data;
  for (const WalkedMember& member : zip.members) {
    const uint8_t* at = file.data() + member.offset + 30 + member.name.size();
    std::vector<uint8_t> bytes(at, at + member.packedSize);
    if (member.flags & ZIP_FLAG_ENCRYPTED) {
      InitKeys(password.c_str());
      for (uint8_t& byte : bytes) {
        byte = uint8_t(byte ^ DecryptByte());
        UpdateKeys(byte);
      }
      EXPECT_EQ(bytes[ENCRYPTION_HEADER_SIZE - 1], member.crc >> 24) << member.name;
      bytes.erase(bytes.begin(), bytes.begin() + ENCRYPTION_HEADER_SIZE);
    }
    data.push_back(bytes);
  }
  return data;
}

TEST(BuilderReproducible, EncryptedMembersOnAnyNumberOfThreadsDecryptToTheSameBytes) {
  std::string work = MakeTempFolder();
  MakeThreadedTree(work);
  std::vector<uint8_t> alone = Build(work, "alone.exe", {"--threads", "1", "--password-file", work + "/password"});
  std::vector<uint8_t> many = Build(work, "many.exe", {"--threads", "8", "--password-file", work + "/password"});
  ASSERT_EQ(alone.size(), many.size());
  uint32_t zipStart = HeaderOf(alone).ZipStart;
  WalkedZip first = WalkZip(alone, zipStart), second = WalkZip(many, zipStart);
  ASSERT_EQ(first.members.size(), second.members.size());
  size_t encrypted = 0;
  for (size_t index = 0; index < first.members.size(); ++index) {
    EXPECT_EQ(first.members[index].offset, second.members[index].offset) << first.members[index].name;
    EXPECT_EQ(first.members[index].crc, second.members[index].crc) << first.members[index].name;
    encrypted += (first.members[index].flags & ZIP_FLAG_ENCRYPTED) != 0;
  }
  EXPECT_EQ(encrypted, 406u);
  EXPECT_TRUE(DecryptedData(alone, first, "secret") == DecryptedData(many, second, "secret"));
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
