// fardel-sfx info on good and damaged built files: the exact text lines,
// the JSON fields (read back by Python's json module), and the exit code
// that tells whether the program would start and unpack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include <zlib.h>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

// The sample file: the fake stub, a 25-byte trailer at 1024, ZIP data at
// 1049: a.txt (header 35 + 6 bytes), d/ (32), d/b.txt (37 + 4), the
// central directory at 1163 (51 + 48 + 53 bytes), the end record at 1315.
constexpr uint32_t ZIP_START = 1049;
// ZIP_START plus the 35-byte header and 6 data bytes of a.txt: 1049 + 41 = 1090. The damage cases
// write here to hit the d/ entry, so the number holds only while a.txt keeps its name length and
// its stored size.
constexpr uint32_t FOLDER_HEADER = 1090;
constexpr uint32_t END_RECORD = 1315;
constexpr uint32_t FILE_SIZE = 1337;

// Builds work/sample.exe with options after the sample's own.
std::string BuildSample(const std::string& work, const std::vector<std::string>& options) {
  std::filesystem::create_directories(work + "/d");
  WriteFile(work + "/a.txt", std::string("hello\n"));
  WriteFile(work + "/d/b.txt", std::string("bee\n"));
  // The times are set after all three entries exist, because creating d/b.txt changes the
  // modification time of the folder d. Set earlier, the folder's line would show the time of the
  // test run instead of 2024-03-15 14:30:46.
  for (const char* name : {"a.txt", "d", "d/b.txt"}) SetSampleTime(work + "/" + name);
  // Level 0 stores the members uncompressed, so their packed sizes stay 6 and 4 bytes and the
  // offsets the tests spell out hold. The four texts make the trailer: "C:\Demo", an empty
  // reserved text, "Go?", "Demo" and "Info 1", each with its closing zero, are 8 + 1 + 4 + 5 + 7 =
  // 25 bytes, which puts the ZIP data at 1024 + 25 = 1049.
  std::vector<std::string> args = {"build", "-q", "-o", work + "/sample.exe", "--stub", WriteFakeStub(work),
                                   "--level", "0", "--folder", "C:\\Demo", "--message", "Go?", "--title", "Demo",
                                   "--info", "Info 1"};
  // A case's options go in before the two member paths. Passing d as a folder yields both the d/
  // entry and d/b.txt, hence three members from two arguments.
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(work + "/a.txt");
  args.push_back(work + "/d");
  ToolRun built = RunFardelSfx(args);
  // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void. A
  // failed build is therefore recorded here and the caller carries on with a path that may not
  // exist.
  EXPECT_EQ(built.exitCode, 0) << built.err;
  return work + "/sample.exe";
}

// Eight lower-case digits with leading zeros, as info prints its checksums; the text takes 10
// characters and a closing zero, within the 16 of the buffer.
std::string Hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08x", value);
  return text;
}

TEST(InfoCommand, AGoodFileIsDescribedLineByLineAndExitsWithZero) {
  std::string work = MakeTempFolder();
  std::string file = BuildSample(work, {});
  // Worked out from the file's bytes by the test support rather than read from the header, so the
  // expected line below also proves that the stored value is the right one.
  uint32_t crc = ExpectedEnvelopeCrc(ReadFile(file), 0);
  ToolRun run = RunFardelSfx({"info", file, "--stub", work + "/stub.exe"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The whole output is compared as one string, so the order of the lines, the column padding and
  // the absence of further lines are all pinned. TotalSize 10 is the sum of the unpacked sizes, 6
  // + 0 + 4.
  EXPECT_EQ(run.out, "file             " + file + " (1337 bytes)\n"
                     "header           at offset 512\n"
                     "EnvelopeCrc      " + Hex32(crc) + " (matches)\n"
                     "ZipStart         1049\n"
                     "TrailerStart     1024\n"
                     "EndRecordOffset  1315 (end record found)\n"
                     "TotalSize        10\n"
                     "Flags            0x00000010 SFX_FLAG_CUSTOM_TITLE\n"
                     "CompleteMark     0xffff\n"
                     "stub             1024 bytes, SHA-256 " FAKE_STUB_SHA256 "\n"
                     "stub check       byte for byte the stub " + work + "/stub.exe\n"
                     "version info     none\n"
                     "code page        1252 (OEM 437)\n"
                     "texts            unmarked, read in code page 1252\n"
                     "folder           \"C:\\Demo\"\n"
                     "folder check     is absolute (it names a drive); extract without -d unpacks into ./Demo\n"
                     "reserved         \"\"\n"
                     "message          \"Go?\"\n"
                     "title            \"Demo\"\n"
                     "info             \"Info 1\"\n"
                     "members          3, read from " + file + "\n"
                     "      packed    unpacked  method    encrypted  modified             name\n"
                     "           6           6  stored    no         2024-03-15 14:30:46  a.txt\n"
                     "           0           0  stored    no         2024-03-15 14:30:46  d/\n"
                     "           4           4  stored    no         2024-03-15 14:30:46  d/b.txt\n"
                     "walk             ends at the end record at offset 1315\n"
                     "directory        lists the members the walk found\n"
                     "start-up         passes\n");
}

// One way to damage the sample and what info must then say. In the table, exit code 0 goes with a
// file that starts and unpacks, 1 with a start-up that fails or would not run as is, and 4 with a
// start-up that gets through while the walk stops or the directory disagrees. Where both kinds of
// trouble occur, as in the file cut short, 1 wins.
struct DamageCase {
  const char* label;
  std::vector<std::string> options;                 // build options
  // Runs on the bytes of the finished file, before the expected lines are filled in. It may change
  // the size, so code after it must not count on 1337 bytes.
  std::function<void(std::vector<uint8_t>&)> damage;
  int exitCode;
  // Compared as whole lines, so the padding after a label counts.
  std::vector<std::string> lines;                   // lines that must be in the output; {crc} = the file's CRC
  // Matched as the label plus one space at the start of a line. "folder" therefore rules out the
  // "folder check" line as well.
  std::vector<std::string> absent;                  // labels of lines that must not be
};

// The field is a byte offset inside the header record, which starts at 512 in the fake stub: 12 is
// ZipStart, 16 TrailerStart and 20 EndRecordOffset. The stored EnvelopeCrc is left as it was, so a
// case that wants it to match must write it anew.
void PutHeaderField(std::vector<uint8_t>& file, uint32_t field, uint32_t value) {
  PutLe32(file.data() + FAKE_STUB_HEADER_OFFSET + field, value);
}

// The envelope CRC covers bytes 0 to 1048, so damage from 1049 on leaves it matching and shows up
// in the walk or the directory check. Cases that break the trailer or TrailerStart build with
// --no-crc, so that the CRC does not fail as well. Numbers in the lines follow from the layout:
// with ZipStart 5000 the trailer is 5000 - 1024 = 3976 bytes, and a cut at 1300 falls into the
// third directory header, which starts at 1163 + 51 + 48 = 1262.
const DamageCase DamageCases[] = {
    {"a stub byte changed", {}, [](std::vector<uint8_t>& f) { f[0x10] ^= 1; }, 1,
     {"EnvelopeCrc      {header} (does not match)",
      "problem          EnvelopeCrc {header} differs from the CRC-32 {crc} of bytes 0 to 1048", "start-up         fails"},
     {}},
    {"signed after a build whose check covers the whole stub", {},
     [](std::vector<uint8_t>& f) {
       // Offsets from the PE signature: 4 bytes of signature, 20 of file header, then 64 into the
       // optional header gives 88.
       PutLe32(f.data() + FAKE_STUB_PE_OFFSET + 88, 0x12345);         // CheckSum
       // The fifth data directory entry of a 32-bit image: 24 bytes up to the optional header, 96
       // to the directory and 4 * 8 to the entry give 152. No certificate data is added to the
       // file; the filled-in entry is enough for info to report a signature made after the build.
       PutLe32(f.data() + FAKE_STUB_PE_OFFSET + 152, 0x4000);         // certificate table entry: offset
       PutLe32(f.data() + FAKE_STUB_PE_OFFSET + 152 + 4, 0x800);      // and size
     },
     1,
     {"EnvelopeCrc      {header} (does not match)",
      "problem          EnvelopeCrc {header} differs from the CRC-32 {crc} of bytes 0 to 1048",
      "problem          the file was signed after a build without --crc-from-sections: the signature rewrote the PE "
      "checksum and certificate table entry, which the start-up check covers; build with --crc-from-sections, then "
      "sign",
      "start-up         fails"},
     {}},
    {"a CRC from the section table ignores the DOS header", {"--crc-from-sections"},
     [](std::vector<uint8_t>& f) { f[0x10] ^= 1; }, 0, {"EnvelopeCrc      {header} (matches)"}, {"problem"}},
    {"the trailer's last zero overwritten", {"--no-crc"}, [](std::vector<uint8_t>& f) { f[ZIP_START - 1] = 'x'; }, 1,
     {"EnvelopeCrc      0x00000000 (not checked)", "problem          the trailer ends inside its info text"},
     {"folder", "info"}},
    {"TrailerStart past ZipStart", {"--no-crc"},
     [](std::vector<uint8_t>& f) { PutHeaderField(f, 16, ZIP_START + 1); }, 1,
     {"TrailerStart     1050", "problem          TrailerStart 1050 lies past ZipStart 1049"}, {"folder"}},
    {"ZipStart past the end of the file", {},
     [](std::vector<uint8_t>& f) { PutHeaderField(f, 12, 5000); }, 1,
     {"problem          ZipStart 5000 lies past the end of the file (1337 bytes)",
      "problem          the trailer is 3976 bytes, over 1256",
      "walk             the run would stop: the file ends inside a record signature at offset 5000"},
     {}},
    {"a covered region that ends inside the CRC field: the covered half counts as zeros", {},
     [](std::vector<uint8_t>& f) {
       // Two bytes into the four-byte CRC field, so that the covered region holds its first half
       // and leaves out the second.
       const uint32_t zipStart = FAKE_STUB_HEADER_OFFSET + SFX_CRC_FIELD_OFFSET + 2;
       PutHeaderField(f, 12, zipStart);
       // Zero here and in the next field stands for no trailer and no end record check. The old
       // values, 1024 and 1315, lie past the new ZipStart and would be reported as problems.
       PutHeaderField(f, 16, 0);
       PutHeaderField(f, 20, 0);
       // The copy is taken after the three header fields are set, so that the checksum sees any of
       // them that fall inside the region.
       std::vector<uint8_t> covered(f.begin(), f.begin() + zipStart);
       // The last two covered bytes are the first half of the CRC field. They count as zeros
       // because a checksum cannot include its own value; without this step the result would
       // depend on the old CRC.
       covered[zipStart - 2] = covered[zipStart - 1] = 0;
       // Written last. Storing all four bytes changes two covered ones, but those count as zeros,
       // so the checksum still matches. The exit code is 4 because no ZIP record starts at the new
       // ZipStart.
       PutHeaderField(f, SFX_CRC_FIELD_OFFSET, uint32_t(crc32(0L, covered.data(), zipStart)));
     },
     4, {"EnvelopeCrc      {header} (matches)", "start-up         runs without its integrity check"}, {"problem"}},
    {"cut short inside the central directory", {}, [](std::vector<uint8_t>& f) { f.resize(1300); }, 1,
     {"EndRecordOffset  1315 (no end record there)",
      "problem          no end of central directory record at EndRecordOffset 1315",
      "walk             the run would stop: the file ends inside a central directory header at offset 1262"},
     {}},
    // Files made by test-only switches: the verdict says what they do.
    {"never finished", {"--incomplete"}, [](std::vector<uint8_t>&) {}, 1,
     {"CompleteMark     0x0000", "problem          CompleteMark is 0: the stub was never finished",
      "start-up         would not run as is"},
     {}},
    {"never finished and damaged: the damage counts", {"--incomplete"}, [](std::vector<uint8_t>& f) { f[0x10] ^= 1; },
     1, {"problem          CompleteMark is 0: the stub was never finished", "start-up         fails"}, {}},
    {"marked spanned alone", {"--spanned-alone"}, [](std::vector<uint8_t>&) {}, 1,
     {"EndRecordOffset  1315 (not checked)", "members          not listed: no volume file beside the file",
      "problem          the file is marked spanned but holds its whole archive: the program asks for disk 1 of a "
      "set, a disk labelled \"PKBACK# 001\", before anything else",
      "start-up         would not run as is"},
     {}},
    {"marked spanned alone, with .EXE volumes", {"--spanned-alone", "--exe-volumes"}, [](std::vector<uint8_t>&) {}, 1,
     {"walk             ends at the central directory at offset 1163", "start-up         would not run as is"}, {}},
    {"without the CRC check", {"--no-crc"}, [](std::vector<uint8_t>&) {}, 0,
     {"EnvelopeCrc      0x00000000 (not checked)", "start-up         runs without its integrity check"}, {"problem"}},
    {"without the end record check", {"--no-end-check"}, [](std::vector<uint8_t>&) {}, 0,
     {"EndRecordOffset  0 (not checked)", "start-up         runs without its integrity check"}, {"problem"}},
    {"a local header's signature overwritten", {},
     [](std::vector<uint8_t>& f) { std::memcpy(f.data() + FOLDER_HEADER, "XXXX", 4); }, 4,
     {"members          1, read from {file}",
      "walk             the run would stop: no ZIP record signature at offset 1090", "start-up         passes"},
     {"problem"}},
    {"a method the program does not unpack", {},
     [](std::vector<uint8_t>& f) { PutLe16(f.data() + ZIP_START + LOCAL_METHOD, 12); }, 4,
     {"           6           6  method 12  no         2024-03-15 14:30:46  a.txt",
      "walk             the run would stop: member a.txt has method 12, which the program does not unpack"},
     {}},
    {"a folder entry that claims unpacked bytes and carries data", {},
     [](std::vector<uint8_t>& f) {
       // Both sizes are set, as a stored entry has equal ones: the entry now claims content, which
       // a folder cannot have, and the walk must stop there instead of going on to d/b.txt.
       PutLe32(f.data() + FOLDER_HEADER + LOCAL_COMPRESSED_SIZE, 4);
       PutLe32(f.data() + FOLDER_HEADER + LOCAL_UNCOMPRESSED_SIZE, 4);
     },
     4, {"walk             the run would stop: folder entry d/ claims 4 unpacked bytes and carries data"}, {"problem"}},
    {"a ZIP64 member: a size of 0xFFFFFFFF and a ZIP64 block", {},
     [](std::vector<uint8_t>& f) {
       // a.txt becomes "a" with the extra field 01 00 00 00 where ".txt" was.
       PutLe16(f.data() + ZIP_START + LOCAL_NAME_LENGTH, 1);
       // A name of 1 byte and an extra field of 4 take the same 5 bytes as "a.txt" did, so the
       // member's data stays at 1049 + 30 + 5 = 1084 and nothing after it moves.
       PutLe16(f.data() + ZIP_START + LOCAL_EXTRA_LENGTH, 4);
       // The bytes are a ZIP64 block with tag 1 and length 0, both little-endian. The length 4 is
       // given outright because the literal holds zero bytes, where a string copy would stop.
       std::memcpy(f.data() + ZIP_START + LOCAL_HEADER_SIZE + 1, "\x01\x00\x00\x00", 4);
       // The size mark and the block are both needed to make a ZIP64 member; the next case sets
       // the mark alone and expects an ordinary size of 4294967295.
       PutLe32(f.data() + ZIP_START + LOCAL_UNCOMPRESSED_SIZE, ZIP64_SIZE_MARK);
     },
     4, {"walk             the run would stop: member a uses ZIP64 extensions, which the program does not unpack"},
     {"problem"}},
    {"a size of 0xFFFFFFFF without a ZIP64 block is no ZIP64 member", {},
     [](std::vector<uint8_t>& f) { PutLe32(f.data() + ZIP_START + LOCAL_UNCOMPRESSED_SIZE, ZIP64_SIZE_MARK); }, 0,
     {"           6  4294967295  stored    no         2024-03-15 14:30:46  a.txt"}, {"problem"}},
    {"a name that climbs out of the target folder", {},
     [](std::vector<uint8_t>& f) { std::memcpy(f.data() + ZIP_START + LOCAL_HEADER_SIZE, "..\\xt", 5); }, 4,
     {"walk             the run would stop: member name has a \"..\" component: ..\\xt"}, {"problem"}},
    {"a name with an escape character, which Windows does not allow", {},
     [](std::vector<uint8_t>& f) { f[ZIP_START + LOCAL_HEADER_SIZE] = 0x1b; }, 4,
     {"           6           6  stored    no         2024-03-15 14:30:46  \\x1b.txt",
      "walk             the run would stop: member name holds a character that Windows does not allow: \\x1b.txt"},
     {}},
    {"a device name", {}, [](std::vector<uint8_t>& f) { std::memcpy(f.data() + ZIP_START + LOCAL_HEADER_SIZE, "nul.t", 5); },
     4, {"walk             the run would stop: member name names a device on Windows: nul.t"}, {"problem"}},
    {"a local name changed: the directory names another", {},
     [](std::vector<uint8_t>& f) { f[ZIP_START + LOCAL_HEADER_SIZE] = 'z'; }, 4,
     {"           6           6  stored    no         2024-03-15 14:30:46  z.txt",
      "walk             ends at the end record at offset 1315",
      "directory        differs from the walk: member z.txt at offset 1049 has no central directory record"},
     {"problem"}},
};

// Replaces every occurrence, searching from the start again after each one, so a value that
// contained its own placeholder would loop forever. The value comes from a function that is called
// only when the placeholder is found: a line without {crc} needs no checksum of the damaged bytes,
// which matters when ZipStart points past the end of the file.
void Replace(std::string& line, const std::string& name, const std::function<std::string()>& value) {
  for (size_t at; (at = line.find(name)) != std::string::npos;) line.replace(at, name.size(), value());
}

// The line with {file}, {crc} (the CRC-32 over the file's covered bytes)
// and {header} (its EnvelopeCrc field) filled in.
std::string Fill(std::string line, const std::string& file, const std::vector<uint8_t>& bytes) {
  Replace(line, "{file}", [&] { return file; });
  // {crc} is what the damaged bytes add up to and {header} is what the file claims. They differ
  // once a covered byte changes, which is how the "differs from" lines get their two numbers.
  Replace(line, "{crc}", [&] { return Hex32(ExpectedEnvelopeCrc(bytes, 0)); });
  Replace(line, "{header}", [&] { return Hex32(HeaderOf(bytes).EnvelopeCrc); });
  return line;
}

TEST(InfoCommand, DamagedFilesShowTheirProblemsAndExitCodes) {
  for (const DamageCase& c : DamageCases) {
    std::string work = MakeTempFolder();
    // A fresh folder and build for each case, since the options differ and the damage is written
    // over the built file.
    std::string file = BuildSample(work, c.options);
    std::vector<uint8_t> bytes = ReadFile(file);
    c.damage(bytes);
    WriteFile(file, bytes);
    ToolRun run = RunFardelSfx({"info", file});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.label << "\n" << run.out;
    std::vector<std::string> lines = Lines(run.out);
    for (const std::string& expected : c.lines) {
      std::string line = Fill(expected, file, bytes);
      // The label and the whole output go into the message, because the loop alone would not tell
      // which case failed.
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << c.label << ": " << line << "\n" << run.out;
    }
    for (const std::string& label : c.absent) {
      // rfind with position 0 looks at the start of the line only, so a label that turns up later,
      // such as "info" inside a message, does not count.
      for (const std::string& line : lines) EXPECT_NE(line.rfind(label + " ", 0), 0u) << c.label << ": " << line;
    }
  }
}

TEST(InfoCommand, JsonCarriesTheSameFieldsForAGoodAndADamagedFile) {
  std::string work = MakeTempFolder();
  // --overwrite adds a second flag, so the JSON list of flag names is tried with more than one
  // entry: 0x10 and 0x02 give the 0x12 expected below.
  std::string file = BuildSample(work, {"--overwrite"});
  std::vector<uint8_t> bytes = ReadFile(file);
  // Read before the damage, as the good file's JSON must show this value both as the stored and as
  // the computed CRC.
  uint32_t crc = HeaderOf(bytes).EnvelopeCrc;
  std::string stub = work + "/stub.exe";
  ToolRun good = RunFardelSfx({"info", "--json", file, "--stub", stub});
  EXPECT_EQ(good.exitCode, 0);
  WriteFile(work + "/good.json", good.out);
  // This byte alone would stop the walk with exit code 4. Together with the stub byte below the
  // code is 1, and "problems" still holds just the CRC entry, because a bad member name is
  // reported by the walk.
  bytes[ZIP_START + LOCAL_HEADER_SIZE] = 0x1b;   // a name with an escape character: the ZIP data, not the envelope
  bytes[0x10] ^= 1;                              // and a changed stub byte
  WriteFile(file, bytes);
  // The options now follow the file and --stub is joined by "=", so both orders and both spellings
  // are covered between the two runs.
  ToolRun bad = RunFardelSfx({"info", file, "--json", "--stub=" + stub});
  EXPECT_EQ(bad.exitCode, 1);
  WriteFile(work + "/bad.json", bad.out);
  // Python parses the output, so layout and escaping are checked by a real JSON reader.
  // Backslashes pass through two languages: four in the C++ source are two in the script and one
  // in the folder name. The name '\x1b.txt' is a true escape character there, while the text
  // output spells it out. In the member, offset 1122 is 1090 + 32, second 46 is stored as 23 units
  // of two seconds, and the year 2024 as 44 years after 1980.
  EXPECT_TRUE(RunPython(
      "import json\n"
      "good = json.load(open('" + work + "/good.json'))\n"
      "assert good['file'] == '" + file + "' and good['size'] == 1337, good\n"
      "assert good['header'] == {'offset': 512, 'EnvelopeCrc': " + std::to_string(crc) + ", 'ZipStart': 1049,\n"
      "    'TrailerStart': 1024, 'EndRecordOffset': 1315, 'TotalSize': 10, 'Flags': 0x12,\n"
      "    'flags': ['SFX_FLAG_OVERWRITE', 'SFX_FLAG_CUSTOM_TITLE'], 'CompleteMark': 65535}, good['header']\n"
      "assert good['stub'] == {'size': 1024, 'sha256': '" FAKE_STUB_SHA256 "', 'shipped': '" + stub + "',\n"
      "    'shippedSha256': '" FAKE_STUB_SHA256 "', 'match': 'same',\n"
      "    'versionSetByBuilder': False, 'version': None}, good['stub']\n"
      "assert good['envelopeCrc'] == 'matches' and good['computedCrc'] == " + std::to_string(crc) + "\n"
      "assert good['endRecord'] == 'found'\n"
      "assert good['trailer'] == {'folder': 'C:\\\\Demo', 'reserved': '', 'message': 'Go?', 'title': 'Demo',\n"
      "    'info': 'Info 1'}, good['trailer']\n"
      "assert good['folderPlace'] == 'drive', good['folderPlace']\n"
      "assert [m['name'] for m in good['members']] == ['a.txt', 'd/', 'd/b.txt']\n"
      "m = good['members'][2]\n"
      "assert m == {'name': 'd/b.txt', 'utf8Name': False, 'offset': 1122, 'packedSize': 4, 'unpackedSize': 4, 'method': 0,\n"
      "    'methodName': 'stored', 'encrypted': False, 'dataDescriptor': False, 'crc32': 0x6289fa3,\n"
      "    'dosTime': (14 << 11) | (30 << 5) | 23, 'dosDate': (44 << 9) | (3 << 5) | 15,\n"
      "    'modified': '2024-03-15 14:30:46'}, m\n"
      "assert good['walk'] == 'ends at the end record at offset 1315'\n"
      "assert good['directory'] == 'lists the members the walk found', good['directory']\n"
      "assert good['problems'] == [] and good['startup'] == 'passes'\n"
      "bad = json.load(open('" + work + "/bad.json'))\n"
      "assert bad['envelopeCrc'] == 'does not match'\n"
      "assert bad['stub']['match'] == 'different' and bad['stub']['sha256'] != '" FAKE_STUB_SHA256 "', bad['stub']\n"
      "assert bad['members'][0]['name'] == '\\x1b.txt', bad['members'][0]\n"
      "assert len(bad['problems']) == 1 and bad['problems'][0].startswith('EnvelopeCrc '), bad['problems']\n"
      "assert bad['startup'] == 'fails'\n"));
}

// JSON gives the same start-up verdict as the text.
TEST(InfoCommand, JsonGivesTheStartupVerdict) {
  // The first two cases share exit code 0 with different verdicts, and the last two share a
  // verdict reached from different switches, so neither value can be worked out from the other.
  struct Case {
    std::vector<std::string> options;
    int exitCode;
    std::string verdict;
  } cases[] = {
      {{}, 0, "passes"},
      {{"--no-crc"}, 0, "runs without its integrity check"},
      {{"--incomplete"}, 1, "would not run as is"},
      {{"--spanned-alone"}, 1, "would not run as is"},
  };
  for (const Case& c : cases) {
    std::string work = MakeTempFolder();
    ToolRun run = RunFardelSfx({"info", "--json", BuildSample(work, c.options)});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.verdict;
    // The searched text takes in the closing brace, which pins "startup" as the last field of the
    // outermost object.
    EXPECT_NE(run.out.find("\n  \"startup\": \"" + c.verdict + "\"\n}\n"), std::string::npos) << run.out;
  }
}

TEST(InfoCommand, ASpannedSetListsTheMembersOfItsFirstVolume) {
  for (bool exeVolumes : {false, true}) {
    std::string work = MakeTempFolder();
    // 6000 stored bytes cannot fit into one 4k volume, so the member must run on to a second disk.
    WriteFile(work + "/big.bin", Pattern(6000));
    std::vector<std::string> args = {"build", "-q", "-o", work + "/set/SETUP.EXE", "--stub", WriteFakeStub(work),
                                     "--level", "0", "--volumes", "4k", work + "/big.bin"};
    if (exeVolumes) args.push_back("--exe-volumes");
    // Fatal, because everything after it reads the set that this build writes.
    ASSERT_EQ(RunFardelSfx(args).exitCode, 0);
    std::string first = work + "/set/disk1/SETUP.EXE";
    ToolRun run = RunFardelSfx({"info", first});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> lines = Lines(run.out);
    // The members are read from a volume file beside the program, not from SETUP.EXE itself;
    // --exe-volumes changes only the extension looked for here.
    std::string volume = work + "/set/disk1/SETUP" + (exeVolumes ? ".EXE" : ".ZIP");
    // The plain literals are wrapped in std::string because a braced list in a range-for needs
    // elements of one type. An unchecked end record does not lower the verdict here: the first
    // volume of a set passes, whereas a single file built with --no-end-check runs without its
    // integrity check.
    for (const std::string& line :
         {std::string("EndRecordOffset  0 (not checked)"), "members          1, read from " + volume,
          std::string("walk             continues on the next disk"), std::string("start-up         passes")}) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.out;
    }
  }
}

TEST(InfoCommand, FilesThatAreNoSelfExtractorsAreRefused) {
  std::string work = MakeTempFolder();
  // The 22-byte end record of an empty ZIP archive, 4 signature bytes and 18 zeros. It is a valid
  // archive, so the refusal rests on the missing header record and not on broken ZIP data.
  WriteFile(work + "/plain.zip", std::string("PK\x05\x06") + std::string(18, '\0'));
  ToolRun plain = RunFardelSfx({"info", work + "/plain.zip"});
  EXPECT_EQ(plain.exitCode, 5);
  EXPECT_EQ(plain.err, "fardel-sfx: " + work + "/plain.zip: not a self-extractor (no header record)\n");
  ToolRun missing = RunFardelSfx({"info", work + "/none.exe"});
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(missing.err, "fardel-sfx: " + work + "/none.exe: No such file or directory\n");
  // Neither file exists, yet the code is 2 and not 3: the number of arguments is judged before any
  // file is opened.
  ToolRun two = RunFardelSfx({"info", "a.exe", "b.exe"});
  EXPECT_EQ(two.exitCode, 2);
  EXPECT_EQ(two.err, "fardel-sfx: info takes one FILE.exe or one set's DIR\n");
}

}  // namespace

namespace {

// Damage of every kind at many places: each file is still read safely,
// described, and judged with one of the command's verdicts.
TEST(InfoCommand, MutatedFilesAreDescribedWithAVerdictAndNeverCrashIt) {
  std::string work = MakeTempFolder();
  WriteFile(work + "/password", std::string("pw\n"));
  // The password makes this sample differ from the one the layout constants describe, so the
  // places to damage are drawn from the real size below.
  std::string sample = BuildSample(work, {"--password-file", work + "/password"});
  std::vector<uint8_t> original = ReadFile(sample);
  // A fixed start value gives the same places in each run, so a failure can be repeated from the
  // round number in its message.
  uint32_t state = 2024;
  for (int round = 0; round < 120; ++round) {
    std::vector<uint8_t> bytes = original;
    // A linear congruential step; the unsigned 32-bit arithmetic wraps by definition. The low bits
    // of such a generator repeat after short periods, which is why the uses below shift them out
    // before taking a remainder.
    state = state * 1103515245u + 12345u;
    size_t at = (state >> 8) % bytes.size();
    switch (round % 4) {
      case 0:   // one byte changed
        // The mask lies between 1 and 255 and is never 0, so the byte is sure to change.
        bytes[at] ^= uint8_t(1 + (state >> 24) % 255);
        break;
      case 1:   // cut short
        // The cut may fall at 0 and leave an empty file, or before the header record, where a
        // refusal with code 5 is a proper answer.
        bytes.resize(at);
        break;
      case 2:   // ZipStart, TrailerStart or EndRecordOffset anywhere
        // The remainder 0, 1 or 2 picks the field at 12, 16 or 20. The full 32-bit state goes in,
        // so most values point far past the end of the file.
        PutLe32(bytes.data() + FAKE_STUB_HEADER_OFFSET + 12 + 4 * ((state >> 20) % 3), state);
        break;
      default:  // a run of 0xFF bytes
        // The run is up to 40 bytes long and is capped at the end of the file; at is always below
        // the size, so at least one byte is covered.
        std::fill(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 40), 0xFF);
        break;
    }
    std::string file = work + "/mutated.exe";
    WriteFile(file, bytes);
    std::vector<std::string> args = {"info", file};
    // Odd rounds ask for JSON. As the kind of damage follows round % 4, cuts and 0xFF runs are
    // read as JSON, and single bytes and header offsets as text.
    if (round % 2) args.push_back("--json");
    ToolRun run = RunFardelSfx(args);
    // Codes 2 and 3 stand for wrong arguments and a file that cannot be found, neither of which
    // can be the answer here.
    bool known = run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 4 || run.exitCode == 5;
    EXPECT_TRUE(known) << "round " << round << " exit " << run.exitCode << "\n" << run.err;
    // With code 5 the file is refused as no self-extractor and not described, so there is no
    // verdict to look for.
    if (run.exitCode != 5) {
      EXPECT_NE(run.out.find(round % 2 ? "\"startup\": " : "start-up         "), std::string::npos);
    }
  }
}

}  // namespace

namespace {

// The default folder's place: one that climbs out of the folder the file
// is run in, or is absolute, is flagged by a "folder check" line after the
// folder (none for a relative one or none at all), and named in JSON as
// folderPlace (null without a trailer); the exit code stays that of a
// sound file.
TEST(InfoCommand, FlagsADefaultFolderThatClimbsOutOrIsAbsolute) {
  struct Place {
    std::vector<std::string> options;
    std::string check;   // the folder check line; empty for none
    // Pasted into the script as Python source, so strings carry their own quotes. None is JSON's
    // null, for a file without a trailer, and differs from the text 'none' for a trailer with an
    // empty folder.
    std::string json;    // folderPlace, as Python reads it
  };
  // Serves both as the start of the expected lines and as the prefix that finds them in the
  // output, padding included.
  const std::string line = "folder check     ";
  // The check line also tells where extract would unpack: the last part of the path is kept, as in
  // ./autostart or ./share. "Tools\..\.." leaves no such part, so there the current folder is
  // named.
  const std::vector<Place> places = {
      {{"--folder", "Tools\\Demo"}, "", "'relative'"},
      {{}, "", "'none'"},
      {{"--no-trailer"}, "", "None"},
      {{"--folder", "..\\.config\\autostart"},
       line + "climbs out of the folder it is run in; extract without -d unpacks into ./autostart",
       "'climbs out'"},
      {{"--folder", "Tools\\..\\.."}, line + "climbs out of the folder it is run in; extract without -d unpacks "
                                             "into the current folder",
       "'climbs out'"},
      {{"--folder", "C:\\Program Files\\Demo"},
       line + "is absolute (it names a drive); extract without -d unpacks into ./Demo", "'drive'"},
      {{"--folder", "\\Windows\\System32"},
       line + "is absolute (the root of the current drive); extract without -d unpacks into ./System32", "'rooted'"},
      {{"--folder", "\\\\server\\share"},
       line + "is absolute (a network path); extract without -d unpacks into ./share", "'network'"},
  };
  for (const Place& p : places) {
    // back() must not be called on an empty list, which the case without options has.
    SCOPED_TRACE(p.options.empty() ? "no folder" : p.options.back());
    std::string work = MakeTempFolder();
    WriteFile(work + "/a.txt", std::string("hello\n"));
    std::vector<std::string> args = {"build", "-q", "-o", work + "/f.exe", "--stub", WriteFakeStub(work)};
    args.insert(args.end(), p.options.begin(), p.options.end());
    args.push_back(work + "/a.txt");
    ASSERT_EQ(RunFardelSfx(args).exitCode, 0);
    ToolRun text = RunFardelSfx({"info", work + "/f.exe"});
    EXPECT_EQ(text.exitCode, 0) << text.out;
    std::vector<std::string> lines = Lines(text.out);
    std::vector<std::string> checks;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(line, 0) != 0) continue;
      checks.push_back(lines[i]);
      // The check line must come directly after the folder line; the padding in the prefix keeps
      // another "folder check" line from passing as one. The output opens with the "file" line, so
      // a match has a line before it.
      EXPECT_EQ(lines[i - 1].rfind("folder           ", 0), 0u) << lines[i - 1];
    }
    // The collected lines are compared as a list, so a repeated check line fails as surely as a
    // missing one or one that should not be there.
    EXPECT_EQ(checks, p.check.empty() ? std::vector<std::string>() : std::vector<std::string>{p.check});
    ToolRun json = RunFardelSfx({"info", "--json", work + "/f.exe"});
    EXPECT_EQ(json.exitCode, 0);
    WriteFile(work + "/f.json", json.out);
    EXPECT_TRUE(RunPython("import json\nplace = json.load(open('" + work + "/f.json'))['folderPlace']\n"
                          "assert place == " + p.json + ", place\n"));
  }
}

}  // namespace
