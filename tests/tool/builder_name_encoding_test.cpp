// How fardel-sfx build stores member names: ASCII names as they are, any
// other name as UTF-8 with general purpose bit 11 in the local header and
// the central record; input names that are not UTF-8 are refused. With
// --zip the names are kept byte for byte, and a name that an Info-ZIP
// Unicode Path field (0x7075) confirms as UTF-8 gets bit 11.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

// What a built file's records say of one member.
struct StoredName {
  std::string name;
  // Kept apart so that a bit set in only one of the two records shows up as a difference.
  uint16_t localFlags;
  uint16_t centralFlags;

  // Needed by EXPECT_EQ, which compares whole vectors of these.
  bool operator==(const StoredName& other) const {
    return name == other.name && localFlags == other.localFlags && centralFlags == other.centralFlags;
  }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredName. PrintToString shows bytes outside ASCII as escapes, which keeps names that look
// alike apart in a failure message.
void PrintTo(const StoredName& stored, std::ostream* out) {
  *out << ::testing::PrintToString(stored.name) << " local 0x" << std::hex << stored.localFlags << " central 0x"
       << stored.centralFlags;
}

// Pairs the local header and the central record at the same index, which holds only while both
// lists have the same order; the name check in the loop reports it if they do not. If one list is
// shorter the result is shorter too, and the caller's comparison fails.
std::vector<StoredName> StoredNames(const std::vector<uint8_t>& file) {
  WalkedZip zip = WalkZip(file, HeaderOf(file).ZipStart);
  EXPECT_TRUE(zip.complete);
  std::vector<StoredName> names;
  for (size_t i = 0; i < zip.members.size() && i < zip.centralAt.size(); ++i) {
    const uint8_t* central = file.data() + zip.centralAt[i];
    // The name follows the fixed part of the central record and has no terminator, so its length
    // comes from the record.
    std::string centralName(reinterpret_cast<const char*>(central + CENTRAL_RECORD_SIZE),
                            GetLe16(central + CENTRAL_NAME_LENGTH));
    EXPECT_EQ(centralName, zip.members[i].name);
    names.push_back({zip.members[i].name, zip.members[i].flags, GetLe16(central + CENTRAL_FLAGS)});
  }
  return names;
}

TEST(BuilderNameEncoding, AsciiNamesAreStoredAsTheyAreAndOthersAsUtf8WithBit11) {
  std::string folder = MakeTempFolder();
  std::string tree = folder + "/u";
  std::filesystem::create_directories(tree + "/d\xC3\xA9");
  WriteFile(tree + "/plain.txt", std::string("plain"));
  WriteFile(tree + "/h\xC3\xA9llo w\xC3\xB6rld.txt", std::string("hello"));
  WriteFile(tree + "/d\xC3\xA9/\xCE\xB1.txt", std::string("alpha"));
  WriteFile(tree + "/d\xC3\xA9/\xF0\x9F\x98\x80", std::string("smile"));
  std::string out = folder + "/out.exe";
  ToolRun run = RunFardelSfx({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), tree});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The bit is decided for each member by its full path: "u/" and "u/plain.txt" stay without it
  // next to flagged ones, while a file below the accented folder would need it even with a plain
  // name of its own.
  const std::vector<StoredName> expected = {
      {"u/", 0, 0},
      {"u/d\xC3\xA9/", ZIP_FLAG_UTF8_NAME, ZIP_FLAG_UTF8_NAME},
      {"u/d\xC3\xA9/\xCE\xB1.txt", ZIP_FLAG_UTF8_NAME, ZIP_FLAG_UTF8_NAME},
      {"u/d\xC3\xA9/\xF0\x9F\x98\x80", ZIP_FLAG_UTF8_NAME, ZIP_FLAG_UTF8_NAME},
      {"u/h\xC3\xA9llo w\xC3\xB6rld.txt", ZIP_FLAG_UTF8_NAME, ZIP_FLAG_UTF8_NAME},
      {"u/plain.txt", 0, 0},
  };
  EXPECT_EQ(StoredNames(ReadFile(out)), expected);
}

TEST(BuilderNameEncoding, InputNamesThatAreNotUtf8AreRefused) {
  struct Refusal {
    const char* what;
    std::string input;      // below the case's folder
    std::string file;       // the file to make there
    std::string named;      // the path the message names, its bytes that are not UTF-8 escaped
  };
  const std::vector<Refusal> cases = {
      {"a Latin-1 file given on the command line", "caf\xE9.txt", "caf\xE9.txt", "caf\\xe9.txt"},
      {"a file inside a folder", "tree", "tree/ok/bad\xFF.txt", "tree/ok/bad\\xff.txt"},
      {"a folder inside a folder", "tree", "tree/\xC3(/in.txt", "tree/\\xc3("},
      {"an overlong slash", "tree", "tree/a\xC0\xAF" "b", "tree/a\\xc0\\xafb"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = MakeTempFolder();
    std::filesystem::create_directories(std::filesystem::path(folder + "/" + c.file).parent_path());
    WriteFile(folder + "/" + c.file, std::string("x"));
    std::string out = folder + "/out.exe";
    ToolRun run = RunFardelSfx({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), folder + "/" + c.input});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "fardel-sfx: " + folder + "/" + c.named + ": name is not valid UTF-8\n");
    EXPECT_FALSE(FileExists(out));
  }
}

// ---- --zip -------------------------------------------------------------------

const std::string ACCENTED = "h\xC3\xA9llo.txt";

// An Info-ZIP Unicode Path block for the stored name, holding unicodeName.
std::vector<uint8_t> UnicodePath(const std::string& stored, const std::string& unicodeName, uint8_t version = 1,
                                 uint32_t crcChange = 0) {
  // Layout: 2 bytes id, 2 bytes length of what follows, 1 byte version, 4 bytes CRC-32, then the
  // name without terminator. For the 10-byte ACCENTED that makes 19 bytes.
  std::vector<uint8_t> block;
  AppendLe16(block, EXTRA_ID_UNICODE_PATH);
  AppendLe16(block, uint16_t(UNICODE_PATH_NAME + unicodeName.size()));
  block.push_back(version);
  // The checksum is taken over the stored name, not the Unicode one, which ties the block to the
  // header it sits in. A crcChange other than 0 flips bits and so makes the block disagree with
  // its header.
  AppendLe32(block, uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(stored.data()), uInt(stored.size()))) ^ crcChange);
  block.insert(block.end(), unicodeName.begin(), unicodeName.end());
  return block;
}

// A one-member archive whose local header and central record carry their
// own extra fields.
std::vector<uint8_t> OneMemberZip(const std::string& name, uint16_t flags, const std::vector<uint8_t>& localExtra,
                                  const std::vector<uint8_t>& centralExtra) {
  ZipMember local;
  local.name = name;
  local.content = Bytes("text");
  local.flags = flags;
  local.extra = localExtra;
  // The central record differs from the local one in its extra field alone, so a case can place
  // the Unicode Path block in either or both.
  ZipMember central = local;
  central.extra = centralExtra;
  std::vector<uint8_t> zip = LocalRecord(local);
  // Taken before the central record is appended, because the end record needs the position where
  // it starts. The local header is at 0, which is the offset passed to CentralRecord.
  uint32_t centralAt = uint32_t(zip.size());
  std::vector<uint8_t> record = CentralRecord(central, 0);
  Append(zip, record);
  Append(zip, EndRecord(1, uint32_t(record.size()), centralAt));
  return zip;
}

// The copy is the archive byte for byte but for its offsets and, where
// flagged is set, bit 11 in the two flag fields.
void ExpectCopiedWith(const std::vector<uint8_t>& input, const std::vector<uint8_t>& file, bool flagged) {
  SfxHeaderRecord header = HeaderOf(file);
  WalkedZip zip = WalkZip(file, header.ZipStart);
  ASSERT_TRUE(zip.complete);
  ASSERT_EQ(zip.centralAt.size(), 1u);
  std::vector<uint8_t> expected = input;
  std::vector<uint8_t> actual(file.begin() + header.ZipStart, file.end());
  // Setting a flag changes no lengths, so the copy must be exactly as long as the input.
  ASSERT_EQ(actual.size(), expected.size());
  // WalkZip gives positions in the built file; subtracting ZipStart turns them into positions in
  // the archive.
  uint32_t centralAt = zip.centralAt[0] - header.ZipStart;
  uint32_t endAt = zip.endRecordAt - header.ZipStart;
  // The two offsets move with the stub and trailer in front, so they are taken over from the copy
  // and the comparison covers all other bytes.
  PutLe32(expected.data() + centralAt + CENTRAL_LOCAL_OFFSET, GetLe32(actual.data() + centralAt + CENTRAL_LOCAL_OFFSET));
  PutLe32(expected.data() + endAt + END_CENTRAL_OFFSET, GetLe32(actual.data() + endAt + END_CENTRAL_OFFSET));
  if (flagged) {
    // The bit is added to the input's own flags, so the other flag bits must come through
    // unchanged. The local header starts the archive and needs no base offset.
    PutLe16(expected.data() + LOCAL_FLAGS, GetLe16(expected.data() + LOCAL_FLAGS) | ZIP_FLAG_UTF8_NAME);
    PutLe16(expected.data() + centralAt + CENTRAL_FLAGS,
            GetLe16(expected.data() + centralAt + CENTRAL_FLAGS) | ZIP_FLAG_UTF8_NAME);
  }
  EXPECT_EQ(actual, expected);
}

TEST(BuilderNameEncoding, ZipNamesGetBit11OnlyWhereAUnicodePathFieldConfirmsThem) {
  std::vector<uint8_t> field = UnicodePath(ACCENTED, ACCENTED);
  // The length bytes 01 00 stand for the single data byte 07, so a search has to step over five
  // bytes to reach the Unicode Path block.
  std::vector<uint8_t> behindTime = {0x55, 0x54, 0x01, 0x00, 0x07};   // an extended time block first
  Append(behindTime, field);
  std::vector<uint8_t> cut = field;
  cut.resize(cut.size() - 3);   // the block claims three bytes more than the extra field holds
  const std::string latin1 = "h\xE9llo.txt";
  struct CopyCase {
    const char* what;
    std::vector<uint8_t> zip;
    bool flagged;   // bit 11 is set in the copy where the input lacks it
  };
  // The bit is added only if the block is whole, has version 1, its CRC-32 fits the stored name,
  // it holds the same bytes as that name, and these are UTF-8 and not plain ASCII. Each false case
  // but two breaks one of these conditions: one has no block at all, and the other already has the
  // bit, so nothing is left to add. A valid block in one header is enough to flag both.
  const std::vector<CopyCase> cases = {
      {"a field in both headers", OneMemberZip(ACCENTED, 0, field, field), true},
      {"a field in the local header only", OneMemberZip(ACCENTED, 0, field, {}), true},
      {"a field in the central record only", OneMemberZip(ACCENTED, 0, {}, field), true},
      {"a field behind another block", OneMemberZip(ACCENTED, 0, behindTime, {}), true},
      {"no field: OEM characters", OneMemberZip(ACCENTED, 0, {}, {}), false},
      {"a field for another stored name",
       OneMemberZip(ACCENTED, 0, UnicodePath("hello.txt", ACCENTED), UnicodePath("hello.txt", ACCENTED)), false},
      {"a field with another name", OneMemberZip(ACCENTED, 0, UnicodePath(ACCENTED, "h\xC3\xA8llo.txt"), {}), false},
      {"a field of version 2", OneMemberZip(ACCENTED, 0, UnicodePath(ACCENTED, ACCENTED, 2), {}), false},
      {"a field with a wrong CRC-32", OneMemberZip(ACCENTED, 0, UnicodePath(ACCENTED, ACCENTED, 1, 1), {}), false},
      {"a field cut short by the extra field's end", OneMemberZip(ACCENTED, 0, cut, {}), false},
      {"a confirmed name that is not UTF-8", OneMemberZip(latin1, 0, UnicodePath(latin1, latin1), {}), false},
      {"an ASCII name with a field", OneMemberZip("hello.txt", 0, UnicodePath("hello.txt", "hello.txt"), {}), false},
      {"a name flagged already", OneMemberZip(ACCENTED, ZIP_FLAG_UTF8_NAME, field, field), false},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/in.zip", c.zip);
    ToolRun run = RunFardelSfx(
        {"build", "-q", "-o", folder + "/out.exe", "--stub", WriteFakeStub(folder), "--zip", folder + "/in.zip"});
    // A block that confirms nothing is no error: the archive is still packed, with its names and
    // flags as they were.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectCopiedWith(c.zip, ReadFile(folder + "/out.exe"), c.flagged);
  }
}

// Debian's zip writes no Unicode Path field: in a UTF-8 locale it sets
// bit 11 itself, elsewhere it stores the bytes without it. Either way the
// copy keeps what zip wrote.
TEST(BuilderNameEncoding, AZipArchiveFromZipKeepsItsFlags) {
  std::string folder = MakeTempFolder();
  std::filesystem::create_directories(folder + "/u");
  WriteFile(folder + "/u/" + ACCENTED, std::string("hello"));
  // The change of folder makes zip store the names from "u/" on, without the path of the temporary
  // folder.
  ToolRun zipped = RunProgram("sh", {"-c", "cd '" + folder + "' && zip -q -r in.zip u"});
  ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
  std::vector<uint8_t> input = ReadFile(folder + "/in.zip");
  ToolRun run = RunFardelSfx(
      {"build", "-q", "-o", folder + "/out.exe", "--stub", WriteFakeStub(folder), "--zip", folder + "/in.zip"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<uint8_t> file = ReadFile(folder + "/out.exe");
  std::vector<StoredName> names = StoredNames(file);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].name, "u/" + ACCENTED);
  // The expected flags are read from zip's own output, so the test holds in any locale. The input
  // is a bare archive, hence the walk from 0.
  EXPECT_EQ(names[1].localFlags, GetLe16(input.data() + WalkZip(input, 0).members[1].offset + LOCAL_FLAGS));
}

TEST(BuilderNameEncoding, AZipNameFlaggedAsUtf8ThatIsNotIsRefused) {
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/in.zip", OneMemberZip("caf\xE9.txt", ZIP_FLAG_UTF8_NAME, {}, {}));
  std::string out = folder + "/out.exe";
  ToolRun run = RunFardelSfx({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), "--zip", folder + "/in.zip"});
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.err, "fardel-sfx: " + folder + "/in.zip: member name is flagged as UTF-8 but is not: caf\\xe9.txt\n");
  EXPECT_FALSE(FileExists(out));
}

}  // namespace
