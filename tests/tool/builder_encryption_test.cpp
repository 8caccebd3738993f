// Members encrypted by fardel-sfx build --password-file and --password:
// the program's own unpacking run with the right and a wrong password,
// unzip and Python's zipfile as second readers, the encryption headers
// with their check bytes, and the refused ways of giving a password.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/sfx_header.h"
#include "common/zip_format.h"
#include "inflate/inflate_state.h"
#include "platform/posix/posix_hooks.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

// Compared with the whole of stderr, so a refusal that printed this hint along with the weak
// encryption warning would fail.
const char PASSWORD_HINT[] =
    "fardel-sfx: a password on the command line shows in the process list and the shell's history: give --password "
    "alone to be asked for it, or --password-file FILE\n";
// Every build that encrypts says so on stderr.
const std::string WEAK_ENCRYPTION =
    "fardel-sfx: warning: traditional ZIP encryption only deters casual reading: it falls to a known-plaintext "
    "attack and is no protection for secrets\n";

// With the payload folder and sub this makes five members: two folders and three files.
void MakePayload(const std::string& root) {
  std::filesystem::create_directories(root + "/sub");
  WriteFile(root + "/text.txt", Pattern(30000));                   // deflated
  WriteFile(root + "/sub/one.bin", std::vector<uint8_t>{0x5A});    // stored: deflate does not shrink it
  WriteFile(root + "/sub/zero.bin", std::vector<uint8_t>{});
}

const char* const PayloadFiles[] = {"text.txt", "sub/one.bin", "sub/zero.bin"};

// Builds C:\SETUP.EXE from work/payload, encrypted with the password in
// work/password.
ToolRun BuildEncrypted(const std::string& work, const std::string& password, std::vector<std::string> extra = {}) {
  // Calling this twice with one work folder rewrites the same inputs and the same SETUP.EXE, so a
  // caller who wants to compare two builds must read the first before making the second.
  MakePayload(work + "/payload");
  // The newline ends the line and is no part of the password: UnpackWith succeeds with the text
  // alone.
  WriteFile(work + "/password", password + "\n");
  std::vector<std::string> args = {"build", "-q", "-o", OnDriveC("SETUP.EXE"), "--stub", WriteFakeStub(work),
                                   "--password-file", work + "/password", work + "/payload"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunFardelSfx(args);
}

// Opens C:\SETUP.EXE and runs one unpacking with password into C:\OUT.
int UnpackWith(const std::string& password) {
  // The check is an EXPECT because gtest's ASSERT macros work only in functions that return void.
  // A failed open is reported, and the run goes on.
  EXPECT_EQ(OpenBuiltFile(OnDriveC("SETUP.EXE")), 0);
  std::strcpy(UnzipFolder, "C:\\OUT");
  UsePassword(password);
  // The result is kept until the file is closed, so a refused password leaves no open handle for
  // the next call.
  int code = UnzipArchive();
  PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  return code;
}

TEST(BuilderEncryption, TheProgramUnpacksWithTheRightPasswordAndStopsAtAWrongOne) {
  PrepareUnzip();
  std::string work = MakeTempFolder();
  ToolRun built = BuildEncrypted(work, "Open sesame 42");
  ASSERT_EQ(built.exitCode, 0) << built.err;
  // Equality, not a bit test: the password flag must be set and no other flag with it.
  EXPECT_EQ(HeaderOf(ReadFile(OnDriveC("SETUP.EXE"))).Flags, SFX_FLAG_PASSWORD);

  EXPECT_EQ(UnpackWith("Open sesame 42"), 0);
  EXPECT_TRUE(RecordedBoxes.empty());
  EXPECT_EQ(FileCount, 3u);
  for (const char* name : PayloadFiles) {
    EXPECT_EQ(ReadFile(OnDriveC(std::string("OUT/payload/") + name)), ReadFile(work + "/payload/" + name)) << name;
  }

  // The encryption header's random bytes let a wrong password through its
  // one check byte once in 256 times; the member then fails its CRC-32.
  // Of a few wrong passwords, the first the check refuses shows the box.
  bool refused = false;
  // All four differ from the right password just in letter case or in one digit. The loop stops at
  // the first one refused by the check byte. That all four slip past it has a chance of about 1 in
  // 256^4, some 4 billion, so the test does not fail by bad luck in practice.
  for (const char* wrong : {"open sesame 42", "Open sesame 43", "open Sesame 42", "OPEN SESAME 42"}) {
    // The run with the right password left its files in OUT. Unless they are removed, the check
    // below that text.txt is absent would fail.
    std::filesystem::remove_all(OnDriveC("OUT"));
    ResetMessageBoxes();
    // Both outcomes, the refusal and the CRC failure, return 2 and show one box; the text alone
    // tells them apart.
    EXPECT_EQ(UnpackWith(wrong), 2) << wrong;
    ASSERT_EQ(RecordedBoxes.size(), 1u) << wrong;
    if (RecordedBoxes[0].text != "Incorrect password specified") {
      EXPECT_EQ(RecordedBoxes[0].text.rfind("ZIP damaged: file ", 0), 0u) << RecordedBoxes[0].text;
      continue;
    }
    EXPECT_FALSE(FileExists(OnDriveC("OUT/payload/text.txt")));
    refused = true;
    break;
  }
  EXPECT_TRUE(refused);
}

TEST(BuilderEncryption, UnzipAndPythonReadTheMembersWithThePassword) {
  PrepareUnzip();
  std::string work = MakeTempFolder();
  ASSERT_EQ(BuildEncrypted(work, "pa55word").exitCode, 0);
  std::string file = OnDriveC("SETUP.EXE");
  // With -p unzip writes just the member's bytes to its output, which can then be compared
  // directly. It finds the archive through the end record, so the program in front does not
  // matter.
  ToolRun unzip = RunProgram("unzip", {"-P", "pa55word", "-p", file, "payload/text.txt"});
  EXPECT_EQ(unzip.exitCode, 0) << unzip.err;
  EXPECT_EQ(unzip.out, std::string(reinterpret_cast<const char*>(Pattern(30000).data()), 30000));
  // The password differs in its last letter. Any non-zero exit will do, since a wrong password can
  // show as a refusal or as a CRC error.
  ToolRun wrong = RunProgram("unzip", {"-P", "pa55wore", "-t", file});
  EXPECT_NE(wrong.exitCode, 0);
  // Bit 0 of the flags marks an encrypted member. Comparing the whole dictionary also proves that
  // there are no further members and no further flag bits, and that the empty file is encrypted
  // while the folders are not.
  EXPECT_TRUE(RunPython("import zipfile\n"
                        "z = zipfile.ZipFile('" + file + "')\n"
                        "for name in ['text.txt', 'sub/one.bin', 'sub/zero.bin']:\n"
                        "    want = open('" + work + "/payload/' + name, 'rb').read()\n"
                        "    assert z.read('payload/' + name, pwd=b'pa55word') == want, name\n"
                        "flags = {i.filename: i.flag_bits for i in z.infolist()}\n"
                        "assert flags == {'payload/': 0, 'payload/sub/': 0, 'payload/text.txt': 1,\n"
                        "                 'payload/sub/one.bin': 1, 'payload/sub/zero.bin': 1}, flags\n"));
}

// The 12 encryption header bytes of a member, decrypted with password by
// the program's own key schedule.
std::vector<uint8_t> DecryptedHeader(const uint8_t* data, const std::string& password) {
  // The key schedule mixes bytes through the CRC table, so the table must exist before InitKeys.
  BuildCrc32Table();
  InitKeys(password.c_str());
  std::vector<uint8_t> plain;
  for (uint32_t i = 0; i < ENCRYPTION_HEADER_SIZE; ++i) {
    // The keys advance with the plain byte, not the encrypted one. Decrypt first, then update:
    // another order would spoil the bytes that follow.
    plain.push_back(uint8_t(data[i] ^ DecryptByte()));
    UpdateKeys(plain.back());
  }
  return plain;
}

TEST(BuilderEncryption, EachFileCarriesARandomHeaderEndingInTheCheckByte) {
  PrepareUnzip();
  std::string work = MakeTempFolder();
  ASSERT_EQ(BuildEncrypted(work, "secret").exitCode, 0);
  std::vector<uint8_t> first = ReadFile(OnDriveC("SETUP.EXE"));
  ASSERT_EQ(BuildEncrypted(work, "secret").exitCode, 0);
  std::vector<uint8_t> second = ReadFile(OnDriveC("SETUP.EXE"));
  // Only the header bytes may differ between the two builds, not the lengths, so offsets found in
  // the first file are used for the second as well.
  ASSERT_EQ(first.size(), second.size());

  WalkedZip walked = WalkZip(first, HeaderOf(first).ZipStart);
  ASSERT_TRUE(walked.complete);
  ASSERT_EQ(walked.members.size(), 5u);
  for (const WalkedMember& member : walked.members) {
    bool folder = member.name.back() == '/';
    EXPECT_EQ(member.flags, folder ? 0 : ZIP_FLAG_ENCRYPTED) << member.name;
    if (folder) continue;
    // Encrypted data begins right after the local header and the name. For payload/text.txt, whose
    // name has 16 bytes, that is 30 + 16 = 46 bytes past the member's offset.
    uint32_t dataAt = member.offset + LOCAL_HEADER_SIZE + uint32_t(member.name.size());
    std::vector<uint8_t> header = DecryptedHeader(first.data() + dataAt, "secret");
    // The last plain byte is the top byte of the member's CRC-32. For the empty file the CRC is 0,
    // so the byte is 0.
    EXPECT_EQ(header.back(), uint8_t(member.crc >> 24)) << member.name;
    // Password and contents are the same in both builds, so without random bytes these 12 would be
    // equal.
    EXPECT_NE(std::memcmp(first.data() + dataAt, second.data() + dataAt, ENCRYPTION_HEADER_SIZE), 0) << member.name;
    // The packed size includes the encryption header: sub/one.bin, with its one byte stored, takes
    // 1 + 12 = 13.
    if (member.method == ZIP_METHOD_STORED) {
      EXPECT_EQ(member.packedSize, member.unpackedSize + ENCRYPTION_HEADER_SIZE) << member.name;
    }
  }
}

TEST(BuilderEncryption, ASpannedSetKeepsEachEncryptionHeaderWithItsLocalHeader) {
  PrepareUnzip();
  std::string work = MakeTempFolder();
  std::string set = OnDriveC("set");
  MakePayload(work + "/payload");
  WriteFile(work + "/password", std::string("secret\n"));
  // Level 0 stores the data, which makes the sizes predictable: text.txt takes 30000 + 12 = 30012
  // bytes. That is more than three volumes of 8k hold (24576), so the set needs a fourth disk.
  ToolRun built = RunFardelSfx({"build", "-q", "-o", set + "/SETUP.EXE", "--stub", WriteFakeStub(work), "--level", "0",
                                "--volumes", "8k", "--password-file", work + "/password", work + "/payload"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  // The three disks joined are one archive whose members unzip reads.
  std::vector<uint8_t> joined;
  // The loop looks one disk further than expected, so a surplus volume would be joined too; disk5
  // is then checked to be absent.
  for (int disk = 1; disk <= 5; ++disk) {
    std::string volume = set + "/disk" + std::to_string(disk) + "/SETUP.ZIP";
    if (FileExists(volume)) Append(joined, ReadFile(volume));
  }
  // The first local header lies at offset 4, behind the four bytes that open a spanned set.
  WalkedZip walked = WalkZip(joined, 4);
  ASSERT_EQ(walked.members.size(), 5u);
  EXPECT_EQ(walked.members[4].name, "payload/text.txt");
  EXPECT_EQ(walked.members[4].packedSize, 30012u);
  EXPECT_FALSE(FileExists(set + "/disk5"));

  // Drive A: starts with the first disk in it. The swapping is set up before unpacking, as the
  // later disks are put in when a box asks for them.
  PosixMapDrive('A', (set + "/disk1").c_str());
  std::strcpy(ArchivePath, "A:\\SETUP.EXE");
  SwapDisksOnPrompt(set);
  EXPECT_EQ(OpenBuiltFile(set + "/disk1/SETUP.EXE"), 0);
  UsePassword("secret");
  std::strcpy(UnzipFolder, "C:\\OUT");
  EXPECT_EQ(UnzipArchive(), 0);
  // One box for each change of disk, to the second, third and fourth. A password box or an error
  // would raise the count.
  EXPECT_EQ(RecordedBoxes.size(), 3u);
  for (const char* name : PayloadFiles) {
    EXPECT_EQ(ReadFile(OnDriveC(std::string("OUT/payload/") + name)), ReadFile(work + "/payload/" + name)) << name;
  }
  PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  // Clears the three recorded boxes, so that they are not left for a later test that expects none.
  ResetMessageBoxes();
}

// One refused command line, with its exit code and the full text expected on stderr.
struct PasswordRefusal {
  const char* label;
  std::string shell;   // the command after "fardel-sfx build -o OUT --stub STUB", run by sh
  // In this table 3 goes with a password file that cannot be read, and 2 with a wrong command line
  // or an unusable password.
  int exitCode;
  std::string message;
};

// File names in the commands are relative to the work folder, where the test below creates them,
// so the messages can be compared without a temporary path in them.
const PasswordRefusal PasswordRefusals[] = {
    {"value after =", "--password=secret payload", 2, PASSWORD_HINT},
    {"value as the next word", "--password secret payload", 2, PASSWORD_HINT},
    // A word after --password that is one of the inputs is surely no
    // password: the refusal names it. Any other word is never shown.
    {"an input taken for the password", "--password payload", 2,
     "fardel-sfx: --password takes no value, but the input payload follows it and would be taken for a password on "
     "the command line: name the inputs before --password, or give --password-file FILE\n"},
    {"an input below -C taken for the password", "-C payload --password text.txt", 2,
     "fardel-sfx: --password takes no value, but the input text.txt follows it and would be taken for a password on "
     "the command line: name the inputs before --password, or give --password-file FILE\n"},
    {"a word that is no input below -C", "-C payload --password pw", 2, PASSWORD_HINT},
    {"both ways", "payload --password --password-file pw", 2,
     "fardel-sfx: give --password or --password-file, not both\n"},
    {"a ZIP input to be encrypted", "--zip in.zip --password", 2,
     "fardel-sfx: --zip copies an archive as it is: encrypt its members when making it; --password-file gives the "
     "password to check them with\n"},
    {"empty file", "payload --password-file empty", 2, "fardel-sfx: empty: the password is empty\n"},
    {"missing file", "payload --password-file none", 3, "fardel-sfx: none: No such file or directory\n"},
    {"a folder", "payload --password-file payload", 3, "fardel-sfx: payload: Is a directory\n"},
    {"not ASCII", "payload --password-file accent", 2,
     "fardel-sfx: accent: the password has a character that is not printable ASCII\n"},
    {"too long", "payload --password-file long", 2,
     "fardel-sfx: long: the password is longer than 254 characters\n"},
    {"prompt, replies differ", "payload --password < differ", 2,
     WEAK_ENCRYPTION + "Password: \nPassword again: \nfardel-sfx: the two passwords differ\n"},
    {"prompt, no reply", "payload --password < /dev/null", 2, WEAK_ENCRYPTION + "Password: \nfardel-sfx: no password typed\n"},
    {"a prefix of --password-file", "payload --password-fi none", 3, "fardel-sfx: none: No such file or directory\n"},
    {"an ambiguous prefix", "payload --passw pw", 2,
     "fardel-sfx: option --passw is ambiguous (--password, --password-file, --password-flag)\n"
     "Try 'fardel-sfx build --help'.\n"},
};

TEST(BuilderEncryption, PasswordsOnTheCommandLineAndBadPasswordsAreRefused) {
  for (const PasswordRefusal& c : PasswordRefusals) {
    std::string work = MakeTempFolder();
    MakePayload(work + "/payload");
    WriteFakeStub(work);
    WriteFile(work + "/pw", std::string("secret\n"));
    // The first line is empty and the second is not: the refusal shows that just the first line
    // counts.
    WriteFile(work + "/empty", std::string("\nsecond line\n"));
    WriteFile(work + "/accent", std::string("caf\xc3\xa9\n"));
    // One character over the limit of 254.
    WriteFile(work + "/long", std::string(255, 'x') + "\n");
    // Two lines answer the two prompts, and they do not match.
    WriteFile(work + "/differ", std::string("one\ntwo\n"));
    // Not an archive at all: the refusal of --password with --zip has to come before the file's
    // contents matter.
    WriteFile(work + "/in.zip", std::string("not read"));
    // A shell runs the command so that the rows can redirect input with <, and cd makes their
    // relative names work.
    ToolRun run = RunProgram("sh", {"-c", "cd '" + work + "' && '" FARDEL_BINARY_DIR "/fardel-sfx' build -o out.exe "
                                    "--stub stub.exe " + c.shell});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
    EXPECT_EQ(run.err, c.message) << c.label;
    // A refused build must not leave an output file behind.
    EXPECT_FALSE(FileExists(work + "/out.exe")) << c.label;
  }
}

TEST(BuilderEncryption, APasswordTypedTwiceAtThePromptEncrypts) {
  PrepareUnzip();
  std::string work = MakeTempFolder();
  MakePayload(work + "/payload");
  // The pipe supplies one line for each prompt. --password stands last, so no word follows it that
  // could be taken for its value.
  ToolRun run = RunProgram("sh", {"-c", "printf 'typed pass\\ntyped pass\\n' | '" FARDEL_BINARY_DIR
                                  "/fardel-sfx' build -q -o '" + OnDriveC("SETUP.EXE") + "' --stub '" +
                                  WriteFakeStub(work) + "' '" + work + "/payload' --password"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The prompts and the warning go to stderr even with -q, and the typed password does not appear
  // there.
  EXPECT_EQ(run.err, WEAK_ENCRYPTION + "Password: \nPassword again: \n");
  // Unpacking with the same text proves that the space was kept and the line end dropped.
  EXPECT_EQ(UnpackWith("typed pass"), 0);
  EXPECT_EQ(ReadFile(OnDriveC("OUT/payload/text.txt")), Pattern(30000));
}

}  // namespace
