// Member names of both encodings in fardel-sfx info (text and JSON),
// extract and test: OEM names (bit 11 clear) come out as a Windows of code
// page 1252 converts them (from code page 437 when 1252 holds the
// result), names flagged as UTF-8 as they are; a flagged name that is not
// UTF-8 stops the run, and info says where.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "archive/archive_state.h"
#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/unpack/extract_command.h"

namespace {

const char UNUSABLE_NAME_END[] =
    "\": its name is not valid UTF-8, or has characters that the code page of this system lacks.";

ZipMember Named(const std::string& name, uint16_t flags, const std::string& text) {
  ZipMember m;
  m.name = name;
  m.flags = flags;
  m.content = Bytes(text);
  return m;
}

// Stored name, bit 11, the name unpacked on this host, the name in info's
// table and in the lines of extract and test.
struct NameCase {
  std::string stored;
  uint16_t flags;
  std::string unpacked;
  std::string listed;
};

const std::vector<NameCase> NAMES = {
    {"gr\x81n.txt", 0, "gr\xC3\xBCn.txt", "gr\xC3\xBCn.txt"},
    {"caf\xC3\xA9.txt", ZIP_FLAG_UTF8_NAME, "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
    // The same bytes without the flag are two OEM box characters, which
    // code page 1252 lacks: the name is then read in code page 1252, as
    // the system's ANSI file calls would take its bytes.
    {"caf\xC3\xA9 oem.txt", 0, "caf\xC3\x83\xC2\xA9 oem.txt", "caf\xC3\x83\xC2\xA9 oem.txt"},
    {"smile \xF0\x9F\x98\x80.txt", ZIP_FLAG_UTF8_NAME, "smile \xF0\x9F\x98\x80.txt", "smile \xF0\x9F\x98\x80.txt"},
    // A C1 control character, which terminals act on, is shown escaped.
    {"csi\xC2\x9B.txt", ZIP_FLAG_UTF8_NAME, "csi\xC2\x9B.txt", "csi\\xc2\\x9b.txt"},
};

// A self-extractor of the names above, one byte each, copied from an
// archive built by hand; plus the byte changes a case asks for.
std::string BuildNames(const std::string& folder, const std::vector<ZipMember>& members) {
  WriteFile(folder + "/in.zip", BuildZip(members));
  std::string file = folder + "/names.exe";
  ToolRun run = RunFardelSfx({"build", "-q", "-o", file, "--stub", WriteFakeStub(folder), "--zip", folder + "/in.zip"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return file;
}

std::vector<ZipMember> NameMembers() {
  std::vector<ZipMember> members;
  for (const NameCase& c : NAMES) members.push_back(Named(c.stored, c.flags, "x"));
  return members;
}

std::string TableLine(const std::string& listed) {
  return "           1           1  stored    no         2024-05-06 11:17:56  " + listed;
}

}  // namespace

TEST(ToolMemberNames, InfoListsEachNameAsItUnpacks) {
  std::string folder = MakeTempFolder();
  std::string file = BuildNames(folder, NameMembers());
  ToolRun run = RunFardelSfx({"info", file});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> lines = Lines(run.out);
  for (const NameCase& c : NAMES) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), TableLine(c.listed)), lines.end()) << c.listed << "\n" << run.out;
  }
}

TEST(ToolMemberNames, InfoJsonGivesTheNamesAsTheirCharactersAndTheirFlag) {
  std::string folder = MakeTempFolder();
  std::string file = BuildNames(folder, NameMembers());
  ToolRun run = RunFardelSfx({"info", "--json", file});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(std::all_of(run.out.begin(), run.out.end(), [](char c) { return uint8_t(c) < 0x80; }))
      << "the JSON is plain ASCII";
  EXPECT_NE(run.out.find("\"name\": \"smile \\ud83d\\ude00.txt\""), std::string::npos) << run.out;
  WriteFile(folder + "/info.json", run.out);
  EXPECT_TRUE(RunPython(
      "import json\n"
      "members = json.load(open('" + folder + "/info.json', encoding='ascii'))['members']\n"
      "names = [(m['name'], m['utf8Name']) for m in members]\n"
      "assert names == [('gr\\u00fcn.txt', False), ('caf\\u00e9.txt', True), ('caf\\u00c3\\u00a9 oem.txt', False),\n"
      "    ('smile \\U0001f600.txt', True), ('csi\\x9b.txt', True)], names\n"));
}

TEST(ToolMemberNames, ExtractAndTestUseTheUnpackedNames) {
  std::string folder = MakeTempFolder();
  std::string file = BuildNames(folder, NameMembers());
  ToolRun extracted = RunFardelSfx({"extract", file, "-d", folder + "/out"});
  EXPECT_EQ(extracted.exitCode, 0) << extracted.err;
  std::string unzipping;
  std::set<std::string> unpacked;
  for (const NameCase& c : NAMES) {
    unzipping += "  unpacking: " + c.listed + "\n";
    unpacked.insert(c.unpacked);
  }
  EXPECT_EQ(extracted.out, unzipping + "5 file(s) unzipped successfully\n");
  EXPECT_EQ(FilesBelow(folder + "/out"), unpacked);
  ToolRun tested = RunFardelSfx({"test", file});
  EXPECT_EQ(tested.exitCode, 0) << tested.err;
  EXPECT_EQ(tested.out, "5 files tested, every CRC-32 matched\n");
}

// The builder refuses such a name, so the file is changed after the build:
// "cafX.txt" becomes "caf\xA9.txt" in both of its headers.
TEST(ToolMemberNames, AFlaggedNameThatIsNotUtf8StopsTheRunAndTheWalk) {
  std::string folder = MakeTempFolder();
  std::string file = BuildNames(folder, {Named("first.txt", 0, "1"), Named("cafX.txt", ZIP_FLAG_UTF8_NAME, "x"),
                                         Named("after.txt", 0, "2")});
  std::vector<uint8_t> bytes = ReadFile(file);
  for (size_t at = 0; (at = std::string(bytes.begin(), bytes.end()).find("cafX.txt", at)) != std::string::npos; ++at) {
    bytes[at + 3] = 0xA9;
  }
  WriteFile(file, bytes);

  ToolRun info = RunFardelSfx({"info", file});
  EXPECT_EQ(info.exitCode, 4) << info.out;
  std::vector<std::string> lines = Lines(info.out);
  for (const std::string& line :
       {TableLine("caf\\xa9.txt"),
        std::string("walk             the run would stop: member name is flagged as UTF-8 but is not: caf\\xa9.txt")}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << info.out;
  }
  ToolRun json = RunFardelSfx({"info", "--json", file});
  EXPECT_NE(json.out.find("{\"name\": \"caf\\u00a9.txt\", \"utf8Name\": true,"), std::string::npos) << json.out;

  // The message names the member by its name as stored, escaped.
  const std::string stop = "fardel-sfx: Cannot unzip \"caf\\xa9.txt" + std::string(UNUSABLE_NAME_END) + "\n";
  ToolRun extracted = RunFardelSfx({"extract", file, "-d", folder + "/out"});
  EXPECT_EQ(extracted.exitCode, EXIT_RUN_FAILED);
  EXPECT_EQ(extracted.out, "  unpacking: first.txt\n");
  EXPECT_EQ(extracted.err, stop + "fardel-sfx: Unzip Aborted\n");
  EXPECT_EQ(FilesBelow(folder + "/out"), std::set<std::string>{"first.txt"});
  ToolRun tested = RunFardelSfx({"test", file});
  EXPECT_EQ(tested.exitCode, EXIT_RUN_FAILED);
  EXPECT_NE(tested.err.find(stop), std::string::npos) << tested.err;
}
