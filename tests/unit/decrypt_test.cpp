// Traditional decryption: the key set-up and key stream against an
// independent encryption of the fixtures, the check byte of the encryption
// header (time or CRC-32), and runs over encrypted members, hand-built and
// made by Info-ZIP's zip.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/recovery.h"
#include "inflate/inflate_state.h"
#include "support/program_runner.h"
#include "support/unzip_support.h"

namespace {

ZipMember Secret(const std::string& name, const std::string& text, const std::string& password,
                 uint16_t method = ZIP_METHOD_STORED) {
  ZipMember m;
  m.name = name;
  m.content = Bytes(text);
  m.password = password;
  m.method = method;
  return m;
}

// The keys advance with the plain byte, not the cipher byte, so each byte must be decrypted before
// UpdateKeys and none may be skipped. The result still begins with the 12 bytes of the encryption
// header.
std::vector<uint8_t> DecryptWithCore(const std::string& password, const std::vector<uint8_t>& cipher) {
  InitKeys(password.c_str());
  std::vector<uint8_t> plain;
  for (uint8_t c : cipher) {
    uint8_t p = static_cast<uint8_t>(c ^ DecryptByte());
    UpdateKeys(p);
    plain.push_back(p);
  }
  return plain;
}

}  // namespace

TEST(DecryptKeys, StartValuesAndRoundTrip) {
  // The key update takes CRC-32 steps, so the table has to exist before any password is mixed in.
  BuildCrc32Table();
  // An empty password mixes nothing in, which leaves the three start values visible.
  InitKeys("");
  EXPECT_EQ(Key0, 0x12345678u);
  EXPECT_EQ(Key1, 0x23456789u);
  EXPECT_EQ(Key2, 0x34567890u);

  // The third password has bytes above 0x7F, which would give other keys if they were
  // sign-extended on one side only.
  const std::vector<std::string> passwords = {"a", "secret", "p\xE4ss w\xF6rd", std::string(80, 'x')};
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    std::vector<uint8_t> data = Pattern(3000);
    std::vector<uint8_t> cipher = EncryptTraditional(password, data, 0x5A);
    std::vector<uint8_t> plain = DecryptWithCore(password, cipher);
    // The check byte is the last of the 12 header bytes, at index 11; the member's data starts at
    // index 12.
    EXPECT_EQ(plain[11], 0x5A);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 12, plain.end()), data);
  }
}

// The check byte is the high byte of the time when bit 3 is set, else the
// high byte of the CRC-32.
TEST(DecryptKeys, CheckByteSource) {
  BuildCrc32Table();
  // Password keeps only a pointer, so the text has to stay in place while the header checks run.
  static char password[] = "pw";
  Password = password;
  struct Check {
    const char* what;
    uint32_t descriptor;
    uint8_t checkByte;
    int result;
  };
  // The high bytes of the two values differ, 0xA1 for the time and 0xC3 for the CRC-32, so a check
  // byte taken from the wrong source cannot pass by chance. Each setting of the flag is tried with
  // both.
  const uint16_t time = 0xA1B2;
  const uint32_t crc = 0xC3D4E5F6;
  const std::vector<Check> checks = {
      {"bit 3 clear, CRC's high byte", 0, 0xC3, 0},
      {"bit 3 clear, time's high byte", 0, 0xA1, -1},
      {"bit 3 set, time's high byte", 1, 0xA1, 0},
      {"bit 3 set, CRC's high byte", 1, 0xC3, -1},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.what);
    CurrentLocalHeader = {};
    CurrentLocalHeader.ModTime = time;
    CurrentLocalHeader.Crc32 = crc;
    DataDescriptorFlag = c.descriptor;
    // With no data to encrypt, only the header comes back, and that is all the check reads.
    std::vector<uint8_t> header = EncryptTraditional("pw", {}, c.checkByte);
    EXPECT_EQ(DecryptEncryptionHeader(header.data()), c.result);
  }
  // There is no fixture to reset these globals, so the test puts them back itself and leaves no
  // password or flag to later tests.
  Password = nullptr;
  DataDescriptorFlag = 0;
}

TEST(DecryptRuns, EncryptedMembersUnpack) {
  ZipMember withDescriptor = Secret("descriptor.txt", "checked against the time", "pw");
  // The flag is bit 3, which moves the check byte from the CRC-32 to the time.
  withDescriptor.flags = ZIP_FLAG_DATA_DESCRIPTOR;
  ZipMember plain;
  plain.name = "plain.txt";
  plain.content = Bytes("not encrypted");
  ZipMember big = Secret("big.bin", "", "pw", ZIP_METHOD_DEFLATED);
  big.content = Pattern(9000);
  // The encrypted data of this member is the 12-byte header alone, so nothing remains once that
  // has been read.
  ZipMember empty = Secret("empty.txt", "", "pw");
  struct Run {
    const char* what;
    std::vector<ZipMember> members;
  };
  const std::vector<Run> runs = {
      {"two encrypted members in a row", {Secret("a.txt", "first secret", "pw"), Secret("b.txt", "second", "pw")}},
      {"plain and encrypted mixed", {plain, Secret("a.txt", "first secret", "pw"), big, Secret("c.txt", "c", "pw")}},
      {"data descriptor: check byte from the time", {withDescriptor, Secret("b.txt", "second", "pw")}},
      {"encrypted member with no data after its header", {empty}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    // Preparing comes first because it also leaves the run without a password, as the end of
    // ArchiveMadeByZip shows; the other way round the password would be lost.
    PrepareUnzip();
    UsePassword("pw");
    UnzipRun run = RunUnzip(BuildZip(r.members));
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    for (const ZipMember& m : r.members) EXPECT_EQ(ReadFile(OnDriveC("OUT/" + m.name)), m.content) << m.name;
    EXPECT_EQ(run.fileCount, r.members.size());
  }
}

// One wrong password in 256 passes the header test; the member then
// decrypts into wrong bytes and fails its CRC-32 check.
TEST(DecryptRuns, WrongPasswordWithAMatchingCheckByte) {
  PrepareUnzip();
  ZipMember m = Secret("a.txt", "the right text", "right");
  // The data as the archive holds it, encryption header included. The search below needs only that
  // header, while the prediction of the damaged text needs all of it.
  const std::vector<uint8_t> stored = StoredData(m);
  const std::vector<uint8_t> header(stored.begin(), stored.begin() + ENCRYPTION_HEADER_SIZE);
  // The search calls the header check directly, without a run to fill in the local header. The
  // CRC-32 and a clear descriptor flag are what it needs to take the check byte from the CRC.
  CurrentLocalHeader = {};
  CurrentLocalHeader.Crc32 = Crc32Of(m.content);
  DataDescriptorFlag = 0;
  std::string wrong;
  static char candidate[16];
  // At one chance in 256, a match is expected after a few hundred candidates; the limit only keeps
  // the loop from running on forever.
  for (int i = 0; i < 100000 && wrong.empty(); ++i) {
    snprintf(candidate, sizeof(candidate), "w%d", i);
    Password = candidate;
    if (DecryptEncryptionHeader(header.data()) == 0) wrong = candidate;
  }
  ASSERT_FALSE(wrong.empty());

  UsePassword(wrong);
  UnzipRun run = RunUnzip(BuildZip({m}));
  EXPECT_EQ(run.code, UNWIND_FAILED);
  ASSERT_EQ(run.boxes.size(), 1u);
  // The same wrong password is run over the stored bytes to learn which CRC the message must name.
  // The header has to be decrypted too, since it advances the keys, and is dropped only
  // afterwards.
  std::vector<uint8_t> garbled = DecryptWithCore(wrong, stored);
  garbled.erase(garbled.begin(), garbled.begin() + ENCRYPTION_HEADER_SIZE);
  char expected[200];
  snprintf(expected, sizeof(expected),
           "ZIP damaged: file C:\\OUT\\a.txt: Bad CRC %08x (should be %08x).  Possible cause: file "
           "transfer error.",
           Crc32Of(garbled), Crc32Of(m.content));
  EXPECT_EQ(run.boxes[0].text, expected);
}

// Info-ZIP's zip as the encrypting peer.
TEST(DecryptRuns, ArchiveMadeByZip) {
  if (!ProgramAvailable("zip", {"-v"})) GTEST_SKIP() << "zip is not installed";
  std::string source = MakeTempFolder();
  WriteFile(source + "/small.txt", std::string("a short secret\n"));
  WriteFile(source + "/large.bin", Pattern(70000));
  std::filesystem::create_directories(source + "/sub");
  WriteFile(source + "/sub/inner.txt", std::string("inside the folder\n"));
  std::string zipPath = source + "/../enc.zip";
  // Running inside the source folder with relative names gives members such as "sub/inner.txt",
  // which then appear under OUT with the same paths.
  ToolRun zipped = RunProgramIn(source, "zip", {"-q", "-r", "-e", "-P", "open sesame", zipPath, "small.txt", "large.bin", "sub"});
  ASSERT_EQ(zipped.exitCode, 0) << zipped.err;

  PrepareUnzip();
  UsePassword("open sesame");
  UnzipRun run = RunUnzip(ReadFile(zipPath));
  EXPECT_EQ(run.code, RUN_COMPLETED);
  EXPECT_TRUE(run.boxes.empty());
  for (const char* name : {"small.txt", "large.bin", "sub/inner.txt"}) {
    EXPECT_EQ(ReadFile(OnDriveC(std::string("OUT/") + name)), ReadFile(source + "/" + name)) << name;
  }

  // Preparing again without UsePassword leaves no password, so the same archive must now fail.
  PrepareUnzip();
  run = RunUnzip(ReadFile(zipPath));
  EXPECT_EQ(run.code, UNWIND_FAILED);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "No password specified");
}
