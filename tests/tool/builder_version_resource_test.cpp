// fardel-sfx build's version resource options and info's reading of the
// resource. A small PE stub of one code section holds a header record and
// a version resource, with room behind its code before the next section,
// so that every figure below is its own: the block written in place, in
// the section's spare file bytes and in new ones, the refusals, and the
// stub check that still knows the stub. The shipped stub's own resource
// is checked against the tool's encoder, and its checksum against the
// tool's computation of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/byte_order.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/read/stub_version_resource.h"
#include "tools/fardel-sfx/read/version_resource.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// The stub: headers in the first 0x200 bytes, the code section at RVA
// 0x1000 from file offset 0x200 with 0x400 bytes of file data, and an
// empty section at RVA 0x2000 that bounds the room behind the code.
constexpr size_t PE_AT = 0x80;
// The 4-byte PE signature and the 20-byte file header come first, so the optional header starts at
// 0x98. The offsets below count from there: checksum at 0xD8, size of code at 0x9C, section table
// at 0x178 behind 224 bytes of optional header. Two 40-byte section headers then end at 0x1C8,
// inside the 0x200 bytes of headers.
constexpr size_t OPTIONAL_AT = PE_AT + 24;
constexpr size_t CHECKSUM_AT = OPTIONAL_AT + 64;
constexpr size_t SIZE_OF_CODE_AT = OPTIONAL_AT + 4;
constexpr size_t SECTIONS_AT = OPTIONAL_AT + 224;
constexpr size_t CODE_VIRTUAL_SIZE_AT = SECTIONS_AT + 8;
constexpr size_t CODE_RAW_SIZE_AT = SECTIONS_AT + 16;
constexpr uint32_t CODE_RVA = 0x1000;
constexpr uint32_t CODE_FILE = 0x200;
constexpr uint32_t CODE_RAW_SIZE = 0x400;
constexpr uint32_t NEXT_SECTION_RVA = 0x2000;
constexpr uint32_t TREE_RVA = 0x1040;          // the resource tree: three tables and the data entry
// Each table takes 0x18 bytes, a 16-byte header and one 8-byte entry, so three of them put the
// data entry at 0x48, and its 16 bytes end the tree at 0x58. A change to the tree's shape must
// change both numbers and the targets given to PutTable.
constexpr uint32_t TREE_SIZE = 0x58;
constexpr size_t DATA_ENTRY_AT = CODE_FILE + (TREE_RVA - CODE_RVA) + 0x48;
constexpr uint32_t BLOCK_RVA = TREE_RVA + TREE_SIZE;
// An RVA becomes a file offset by taking off the section's RVA and adding its file offset: 0x1098
// - 0x1000 + 0x200 = 0x298. This holds only within the section's file data.
constexpr size_t BLOCK_AT = CODE_FILE + (BLOCK_RVA - CODE_RVA);
constexpr size_t STUB_SIZE = CODE_FILE + CODE_RAW_SIZE;

// The stub's own fields: 280 bytes of block, so that the code ends at
// RVA 0x11B0 and 0xE50 bytes of room are left behind it.
VersionFields StubFields() {
  VersionFields fields{};
  fields.description = "Fake stub";
  // versionStrings stays false, so the number stands only in the block's binary part and adds no
  // text node to its size.
  const uint16_t version[VERSION_PARTS] = {1, 2, 3, 4};
  std::copy(version, version + VERSION_PARTS, fields.version);
  return fields;
}
// 220 bytes are the same for any set of fields: 92 for the root with its fixed values, 60 for the
// two levels above the texts, 68 for the translation. The description adds 60: a 6-byte node
// header, 32 bytes of key, 2 of padding and 20 for "Fake stub" with its terminator.
constexpr uint32_t STUB_BLOCK_SIZE = 280;
constexpr uint32_t CODE_END = BLOCK_RVA + STUB_BLOCK_SIZE - CODE_RVA;   // 0x1B0

// Writes one resource directory table whose other header fields stay zero, which relies on the
// image being zeroed beforehand. The target counts from the start of the tree; its high bit says
// that another table is there, and without it the target is a data entry.
void PutTable(std::vector<uint8_t>& image, size_t at, uint32_t id, uint32_t target) {
  PutLe16(image.data() + at + 14, 1);   // one numbered entry
  PutLe32(image.data() + at + 16, id);
  PutLe32(image.data() + at + 20, target);
}

std::vector<uint8_t> PeStubImage() {
  std::vector<uint8_t> image(STUB_SIZE, 0);
  image[0] = 'M';
  image[1] = 'Z';
  PutLe32(image.data() + PE_HEADER_OFFSET_FIELD, PE_AT);
  std::copy_n("PE\0\0", 4, image.begin() + PE_AT);
  // The machine number for 32-bit x86. It goes with the 0x10B below, which marks a PE32 optional
  // header and so fixes the places of the checksum and the data directories used in this test.
  PutLe16(image.data() + PE_AT + 4, 0x14C);
  PutLe16(image.data() + PE_AT + 6, 2);      // sections
  PutLe16(image.data() + PE_AT + 20, 224);   // optional header size
  PutLe16(image.data() + OPTIONAL_AT, 0x10B);
  PutLe32(image.data() + SIZE_OF_CODE_AT, CODE_RAW_SIZE);
  PutLe32(image.data() + OPTIONAL_AT + 32, 0x1000);   // section alignment
  PutLe32(image.data() + OPTIONAL_AT + 36, 0x200);    // file alignment
  PutLe32(image.data() + OPTIONAL_AT + 56, 0x3000);   // size of image
  PutLe32(image.data() + OPTIONAL_AT + 60, CODE_FILE);
  PutLe32(image.data() + OPTIONAL_AT + 92, 16);       // data directories
  // The data directories start 96 bytes into a PE32 optional header at 8 bytes each, so 16 bytes
  // further is the third one, the resource directory.
  PutLe32(image.data() + OPTIONAL_AT + 96 + 16, TREE_RVA);
  PutLe32(image.data() + OPTIONAL_AT + 96 + 20, TREE_SIZE);
  std::copy_n(".text", 5, image.begin() + SECTIONS_AT);
  // The virtual size ends with the block while the file data runs on to 0x400. The 1024 - 432 =
  // 592 bytes between them are the spare room that the first growth case fills.
  PutLe32(image.data() + CODE_VIRTUAL_SIZE_AT, CODE_END);
  PutLe32(image.data() + SECTIONS_AT + 12, CODE_RVA);
  PutLe32(image.data() + CODE_RAW_SIZE_AT, CODE_RAW_SIZE);
  PutLe32(image.data() + SECTIONS_AT + 20, CODE_FILE);
  PutLe32(image.data() + SECTIONS_AT + 36, 0x60000020);
  std::copy_n(".bss", 4, image.begin() + SECTIONS_AT + 40);
  PutLe32(image.data() + SECTIONS_AT + 40 + 8, 0x1000);
  PutLe32(image.data() + SECTIONS_AT + 40 + 12, NEXT_SECTION_RVA);
  PutLe32(image.data() + SECTIONS_AT + 40 + 36, 0xC0000080);
  const uint8_t marker[SFX_MARKER_SIZE] = {SFX_MARKER_BYTES};
  std::copy_n(marker, SFX_MARKER_SIZE, image.begin() + CODE_FILE);
  size_t tree = CODE_FILE + (TREE_RVA - CODE_RVA);
  // The levels are type 16 (version), name 1 and language 0x409. The first two targets have the
  // high bit set and lead to tables at 0x18 and 0x30; the last leads to the data entry at 0x48.
  PutTable(image, tree, 16, 0x80000018);
  PutTable(image, tree + 0x18, 1, 0x80000030);
  PutTable(image, tree + 0x30, 0x409, 0x48);
  std::vector<uint8_t> block = EncodeVersionInfo(StubFields());
  // CODE_END and each expected offset behind the code rest on this size, so a change in the
  // encoder shows here first.
  EXPECT_EQ(block.size(), STUB_BLOCK_SIZE);
  PutLe32(image.data() + DATA_ENTRY_AT, BLOCK_RVA);
  PutLe32(image.data() + DATA_ENTRY_AT + 4, uint32_t(block.size()));
  std::copy(block.begin(), block.end(), image.begin() + BLOCK_AT);
  // The checksum comes last because it covers the bytes written above; a later change to the image
  // needs it computed again.
  PutLe32(image.data() + CHECKSUM_AT, PeChecksum(image, CHECKSUM_AT));
  return image;
}

// Takes two digits a byte with no separators between them; a single digit left at the end is
// dropped.
std::vector<uint8_t> Hex(const std::string& digits) {
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at + 1 < digits.size(); at += 2) bytes.push_back(uint8_t(std::stoi(digits.substr(at, 2), nullptr, 16)));
  return bytes;
}

// An ASCII key with its terminator, in UTF-16.
std::vector<uint8_t> Key(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (char c : text + '\0') bytes.insert(bytes.end(), {uint8_t(c), 0});
  return bytes;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> joined;
  for (const std::vector<uint8_t>& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// --company A, node by node: length, value length, kind, key, padding,
// value.
const std::vector<uint8_t> COMPANY_A_BLOCK = Join({
    Hex("000134000000"), Key("VS_VERSION_INFO"), Hex("0000"),
    Hex("bd04effe" "00000100" "00000000" "00000000" "00000000" "00000000" "3f000000" "00000000"
        "04000400" "01000000" "00000000" "00000000" "00000000"),
    Hex("600000000100"), Key("StringFileInfo"),
    Hex("3c0000000100"), Key("040904B0"),
    Hex("240002000100"), Key("CompanyName"), Hex("0000"), Hex("41000000"),
    Hex("440000000100"), Key("VarFileInfo"), Hex("0000"),
    Hex("240004000000"), Key("Translation"), Hex("0000"), Hex("0904b004"),
});

struct Built {
  std::string folder;
  std::string stub;
  std::string file;
  ToolRun run;
};

// Runs a quiet build of one small text file on the PE stub. The exit code is left for the caller
// to check, since the refusal cases expect it to fail.
Built BuildOnPeStub(const std::vector<std::string>& options) {
  Built built{MakeTempFolder(), "", "", {}};
  built.stub = built.folder + "/pe-stub.exe";
  built.file = built.folder + "/out.exe";
  WriteFile(built.stub, PeStubImage());
  WriteFile(built.folder + "/a.txt", std::string("a\n"));
  std::vector<std::string> args = {"build", "-q", "-o", built.file, "--stub", built.stub};
  // The case's options come after --stub, so a case can name another stub: the last refusal case
  // does so, and its message shows that the later one counts.
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(built.folder + "/a.txt");
  built.run = RunFardelSfx(args);
  return built;
}

// The built file's stub part, its header record as the stub carries it.
std::vector<uint8_t> StubPart(const std::string& file) {
  std::vector<uint8_t> bytes = ReadFile(file);
  SfxHeaderRecord header = HeaderOf(bytes);
  // Cutting at the trailer leaves the stub as the build changed it, its length included, so a
  // comparison also catches a section that grew too much or too little.
  bytes.resize(header.TrailerStart);
  std::fill_n(bytes.begin() + CODE_FILE + SFX_MARKER_SIZE, SFX_HEADER_SIZE - SFX_MARKER_SIZE, 0);
  return bytes;
}

struct RefusalCase {
  const char* label;
  std::vector<std::string> options;
  const char* message;   // after "fardel-sfx: "; {stub} the plain fake stub
  int exitCode;
};

// The sizes follow from the 220 fixed bytes: 4000 letters make a node of 36 + 8002 bytes, padded
// to 8040, in all 8260 against 0xE50 = 3664 bytes of room. With 33000 letters the 65535 limit of
// the 16-bit length is reported, though the room is too small as well. The marker case is UTF-8
// text whose UTF-16 form, low byte first, is 58 51 54 01 73 66 78 02.
const RefusalCase RefusalCases[] = {
    {"three parts", {"--product-version", "1.2.3"},
     "option --product-version takes four numbers 0..65535 joined by dots (A.B.C.D), not 1.2.3", EXIT_USAGE},
    {"five parts", {"--product-version", "1.2.3.4.5"},
     "option --product-version takes four numbers 0..65535 joined by dots (A.B.C.D), not 1.2.3.4.5", EXIT_USAGE},
    {"a part past 65535", {"--product-version", "1.2.3.65536"},
     "option --product-version takes four numbers 0..65535 joined by dots (A.B.C.D), not 1.2.3.65536", EXIT_USAGE},
    {"an empty part", {"--product-version", "1..3.4"},
     "option --product-version takes four numbers 0..65535 joined by dots (A.B.C.D), not 1..3.4", EXIT_USAGE},
    {"a sign", {"--product-version", "1.2.+3.4"},
     "option --product-version takes four numbers 0..65535 joined by dots (A.B.C.D), not 1.2.+3.4", EXIT_USAGE},
    {"an empty text", {"--company", ""}, "option --company needs TEXT, not an empty word", EXIT_USAGE},
    {"a stray continuation byte", {"--description", "a\x80"},
     "option --description takes UTF-8 text, and a\\x80 is not", EXIT_USAGE},
    {"an overlong form", {"--product-name", "\xc0\xaf"},
     "option --product-name takes UTF-8 text, and \\xc0\\xaf is not", EXIT_USAGE},
    {"a surrogate", {"--copyright", "\xed\xa0\x80"},
     "option --copyright takes UTF-8 text, and \\xed\\xa0\\x80 is not", EXIT_USAGE},
    {"a tab", {"--company", "a\tb"}, "option --company takes no control character, and a\\x09b holds U+0009", EXIT_USAGE},
    {"delete", {"--company", "a\x7f"}, "option --company takes no control character, and a\\x7f holds U+007F", EXIT_USAGE},
    {"a C1 control", {"--description", "a\xc2\x85"},
     "option --description takes no control character, and a\\xc2\\x85 holds U+0085", EXIT_USAGE},
    {"more than the room behind the code", {"--copyright", std::string(4000, 'c')},
     "the version resource takes 8260 bytes, more than the 3664 the stub leaves for it: shorten --product-name, "
     "--description, --company or --copyright", EXIT_USAGE},
    {"more than a version resource can hold", {"--copyright", std::string(33000, 'c')},
     "the version resource takes 66260 bytes, more than the 65535 one can hold: shorten --product-name, "
     "--description, --company or --copyright", EXIT_USAGE},
    {"the header marker's bytes as text", {"--company", "\xe5\x85\x98\xc5\x94\xe6\x99\xb3\xc9\xb8"},
     "the version resource's texts hold the bytes of the header marker (U+5158 U+0154 U+6673 U+0278), which the "
     "file may hold only once", EXIT_USAGE},
    {"a stub without a version resource", {"--stub", "{stub}", "--company", "A"},
     "{stub}: the stub has no version resource", EXIT_BAD_STUB},
};

TEST(BuilderVersionResource, RefusesWrongFieldsAndStubsWithoutTheResource) {
  for (const RefusalCase& c : RefusalCases) {
    SCOPED_TRACE(c.label);
    std::string plain = WriteFakeStub(MakeTempFolder());
    std::vector<std::string> options;
    // The path of the plain stub is known only at run time, so the tables hold a placeholder,
    // filled in here for the options and below for the message.
    for (const std::string& option : c.options) options.push_back(option == "{stub}" ? plain : option);
    Built built = BuildOnPeStub(options);
    std::string message = c.message;
    if (size_t at = message.find("{stub}"); at != std::string::npos) message.replace(at, 6, plain);
    EXPECT_EQ(built.run.exitCode, c.exitCode);
    EXPECT_EQ(built.run.err, "fardel-sfx: " + message + "\n");
    // A refusal must come without leaving an output file, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(built.file));
  }
}

// The new block has 256 bytes and the old one 280, so it fits where the old one was: sections and
// sizes in the headers stay, and only the block, its size in the data entry and the checksum
// change. The stub's description is gone, as the block is made from the options alone.
TEST(BuilderVersionResource, ASmallerBlockTakesTheStubsOwnPlace) {
  Built built = BuildOnPeStub({"--company", "A"});
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  std::vector<uint8_t> expected = PeStubImage();
  // The whole old block is cleared before the new one is copied over it, so the last 280 - 256 =
  // 24 bytes must be zero rather than remains of the old texts.
  std::fill_n(expected.begin() + BLOCK_AT, STUB_BLOCK_SIZE, 0);
  std::copy(COMPANY_A_BLOCK.begin(), COMPANY_A_BLOCK.end(), expected.begin() + BLOCK_AT);
  PutLe32(expected.data() + DATA_ENTRY_AT + 4, uint32_t(COMPANY_A_BLOCK.size()));
  PutLe32(expected.data() + CHECKSUM_AT, PeChecksum(expected, CHECKSUM_AT));
  EXPECT_EQ(StubPart(built.file), expected);
  EXPECT_EQ(RunFardelSfx({"test", "-q", built.file}).exitCode, 0);
}

struct GrowthCase {
  const char* label;
  std::vector<std::string> options;
  VersionFields fields;     // what the options give
  uint32_t blockSize;
  uint32_t rawSize;         // the code section's file data after the build
};

// An empty version list leaves the number at zero and versionStrings false. The list may hold at
// most VERSION_PARTS numbers, as the copy checks no bound. The texts are copied, so a temporary
// string in the table below need only live until the call returns.
VersionFields Fields(const char* productName, const char* company, std::initializer_list<uint16_t> version) {
  VersionFields fields{};
  fields.productName = productName;
  fields.company = company;
  fields.versionStrings = version.size() != 0;
  std::copy(version.begin(), version.end(), fields.version);
  return fields;
}

// Both blocks exceed the 280 bytes of the old place. Behind the code, 432 + 364 = 796 still fits
// into the 1024 bytes of file data, while 432 + 892 = 1324 does not and is rounded up to the next
// multiple of 512, which is 1536 or 0x600.
const GrowthCase GrowthCases[] = {
    {"into the section's spare file bytes", {"--company", "A", "--product-version", "2.5.0.17"},
     Fields("", "A", {2, 5, 0, 17}), 364, 0x400},
    {"past them: one more block of the file alignment", {"--company", "A", "--product-name", std::string(300, 'P')},
     Fields(std::string(300, 'P').c_str(), "A", {}), 892, 0x600},
};

// Applies by hand each change the builder should make to the plain image and compares every byte,
// so that an unexpected change elsewhere in the stub fails too.
TEST(BuilderVersionResource, ALargerBlockGoesBehindTheCodeAndTheSectionGrows) {
  for (const GrowthCase& c : GrowthCases) {
    SCOPED_TRACE(c.label);
    Built built = BuildOnPeStub(c.options);
    ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
    std::vector<uint8_t> block = EncodeVersionInfo(c.fields);
    ASSERT_EQ(block.size(), c.blockSize);
    std::vector<uint8_t> expected = PeStubImage();
    // The file data grows at its end, and new bytes are zero: with 0x600 bytes in the section the
    // stub part becomes 0x800 long. In the first case the length stays as it was.
    expected.resize(CODE_FILE + c.rawSize, 0);
    std::fill_n(expected.begin() + BLOCK_AT, STUB_BLOCK_SIZE, 0);
    std::copy(block.begin(), block.end(), expected.begin() + CODE_FILE + CODE_END);
    // The data entry holds an RVA, not a file offset: the block is at 0x11B0 in memory and at
    // 0x3B0 in the file.
    PutLe32(expected.data() + DATA_ENTRY_AT, CODE_RVA + CODE_END);
    PutLe32(expected.data() + DATA_ENTRY_AT + 4, c.blockSize);
    // The virtual size ends exactly with the block, 796 or 1324 bytes, while the raw size below it
    // is a multiple of the file alignment.
    PutLe32(expected.data() + CODE_VIRTUAL_SIZE_AT, CODE_END + c.blockSize);
    PutLe32(expected.data() + CODE_RAW_SIZE_AT, c.rawSize);
    // The size of code equals the raw size because the stub has a single code section.
    PutLe32(expected.data() + SIZE_OF_CODE_AT, c.rawSize);
    PutLe32(expected.data() + CHECKSUM_AT, PeChecksum(expected, CHECKSUM_AT));
    EXPECT_EQ(StubPart(built.file), expected);
    EXPECT_EQ(RunFardelSfx({"test", "-q", built.file}).exitCode, 0);
  }
}

// The line of text that starts with label, or "" without one.
std::string LineOf(const std::string& text, const std::string& label) {
  // The newline put in front lets the first line match like the others. It also shifts the text by
  // one, so the position of the newline found is the position of the label in the text itself.
  size_t at = ("\n" + text).find("\n" + label);
  if (at == std::string::npos) return "";
  // For a last line without a newline the count becomes very large, and substr stops at the end of
  // the text.
  return text.substr(at, text.find('\n', at) - at);
}

struct InfoCase {
  const char* label;
  std::vector<std::string> options;
  size_t changed;          // a file offset whose byte is flipped after the build; 0 for none
  std::vector<const char*> lines;   // {stub} the stub's path, {stubSha} its SHA-256
};

// Offset 270 lies past the 256-byte block but inside the old 280, where the builder left zeros; a
// changed byte there makes it another program. A change to the checksum alone is still accepted,
// as signing rewrites that field.
const InfoCase InfoCases[] = {
    {"the stub's own resource", {}, 0,
     {"stub check       byte for byte the stub {stub}", "description      \"Fake stub\"", "product version  1.2.3.4"}},
    {"written in place", {"--company", "A"}, 0,
     {"stub check       the stub {stub}, with a version resource set by the builder", "company          \"A\"",
      "product version  0.0.0.0"}},
    {"written behind the code, every field",
     {"--product-name", "Widget \xf0\x9f\x98\x80", "--description", "Widget setup", "--company", "\xc3\x9c" "ber AG",
      "--product-version", "65535.0.7.1", "--copyright", "\xc2\xa9 2027"},
     0,
     {"stub check       the stub {stub}, with a version resource set by the builder",
      "product name     \"Widget \xf0\x9f\x98\x80\"", "description      \"Widget setup\"", "company          \"\xc3\x9c" "ber AG\"",
      "copyright        \"\xc2\xa9 2027\"", "product version  65535.0.7.1"}},
    {"a cleared byte of the stub's own block set after the build", {"--company", "A"}, BLOCK_AT + 270,
     {"stub check       another program: not the stub {stub} (SHA-256 {stubSha})", "company          \"A\""}},
    {"signed after the build", {"--company", "A", "--crc-from-sections"}, CHECKSUM_AT,
     {"stub check       the stub {stub}, with a version resource set by the builder, but for the PE checksum and "
      "certificate table entry that signing rewrites"}},
};

TEST(BuilderVersionResource, InfoShowsTheFieldsAndStillKnowsTheStub) {
  for (const InfoCase& c : InfoCases) {
    SCOPED_TRACE(c.label);
    Built built = BuildOnPeStub(c.options);
    ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
    if (c.changed != 0) {
      std::vector<uint8_t> file = ReadFile(built.file);
      // Flipping the lowest bit is sure to change the byte, whatever the build wrote there.
      file[c.changed] ^= 1;
      WriteFile(built.file, file);
    }
    ToolRun run = RunFardelSfx({"info", "--stub", built.stub, built.file});
    // The exit code is not checked here, as the cases include a file that does not match the stub.
    EXPECT_EQ(run.err, "");
    ToolRun digest = RunProgram("sha256sum", {built.stub});
    const std::map<std::string, std::string> names = {{"{stub}", built.stub},
                                                      {"{stubSha}", digest.out.substr(0, digest.out.find(' '))}};
    for (std::string line : c.lines) {
      for (const auto& [name, value] : names) {
        // The closing brace keeps {stub} from matching inside {stubSha}. Only the first occurrence
        // in a line is replaced.
        if (size_t at = line.find(name); at != std::string::npos) line.replace(at, name.size(), value);
      }
      // Labels are padded to a 17-character column, so the first 16 characters find the line and
      // the whole line is then compared. A missing line compares as empty and fails with the full
      // output.
      EXPECT_EQ(LineOf(run.out, line.substr(0, 16)), line) << run.out;
    }
  }
}

TEST(BuilderVersionResource, InfoJsonGivesTheFieldsAsCharacters) {
  Built built = BuildOnPeStub({"--product-name", "Widget \xf0\x9f\x98\x80", "--company", "\xc3\x9c" "ber AG",
                               "--product-version", "2.5.0.17"});
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  ToolRun run = RunFardelSfx({"info", "--json", "--stub", built.stub, built.file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The output goes through a file, so that its quotes and escapes need no quoting inside the
  // Python script.
  WriteFile(built.folder + "/info.json", run.out);
  // The doubled backslashes reach Python as its own escapes, which keeps the script plain ASCII.
  // Fields not given must be null: the stub's "Fake stub" must not show through as the
  // description.
  EXPECT_TRUE(RunPython("import json\n"
                        "stub = json.load(open('" + built.folder + "/info.json'))['stub']\n"
                        "assert stub['match'] == 'same' and stub['versionSetByBuilder'] is True, stub\n"
                        "assert stub['version'] == {'productName': 'Widget \\U0001F600', 'description': None,\n"
                        "    'company': '\\u00dcber AG', 'copyright': None, 'productVersion': '2.5.0.17'}, stub\n"));
}

// The shipped stub, as its build wrote it: the tool's checksum is the
// linker's, and its encoder writes the stub's own fields byte for byte,
// so that info can rewrite the stub as the builder does.
TEST(BuilderVersionResource, TheShippedStubsResourceAndChecksumAreTheToolsOwn) {
  if (!std::filesystem::exists(FARDEL_STUB_IMAGE)) GTEST_SKIP() << "no stub at " FARDEL_STUB_IMAGE;
  std::vector<uint8_t> stub = ReadFile(FARDEL_STUB_IMAGE);
  // The PE header's place is read from the file, as the shipped stub need not have it at 0x80. The
  // 24 and 64 are the same steps that lead to CHECKSUM_AT.
  size_t checksum = GetLe32(stub.data() + PE_HEADER_OFFSET_FIELD) + 24 + 64;
  // The checksum is computed with the stored one still in the file, so this also shows that the
  // field does not count towards its own sum.
  EXPECT_EQ(PeChecksum(stub, checksum), GetLe32(stub.data() + checksum));
  VersionResourcePlace place;
  ASSERT_EQ(FindVersionResource(stub, &place), "");
  std::vector<uint8_t> block = VersionResourceBlock(stub, place);
  VersionFields fields;
  ASSERT_TRUE(DecodeVersionInfo(block, &fields));
  EXPECT_EQ(fields.description, "Self-extractor");
  EXPECT_EQ(fields.productName + fields.company + fields.copyright, "");
  // The stub has a version number but no version texts, the same form as StubFields.
  EXPECT_FALSE(fields.versionStrings);
  EXPECT_EQ(VersionNumberText(fields.version), std::string(FARDEL_VERSION) + ".0");
  EXPECT_EQ(EncodeVersionInfo(fields), block);
  std::vector<uint8_t> rewritten(stub);
  // Starts as true so that the check below fails if the call leaves it unset.
  bool roomShort = true;
  // Putting the stub's own block back must take the in-place path and give the same file again,
  // checksum included.
  EXPECT_EQ(PlaceVersionResource(&rewritten, block, &roomShort), "");
  EXPECT_FALSE(roomShort);
  EXPECT_EQ(rewritten, stub);
}

}  // namespace
