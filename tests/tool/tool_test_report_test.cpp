// fardel-sfx test as an archive tester: every member is checked, each one
// that fails is named with what failed and the test goes on with the next,
// a failure of the archive's records ends it there, and a summary closes
// it; and info --names, the names alone as they unpack. Run as the built
// tool on files it built on the fake stub, damaged after the build (the
// builder checks what it copies and would refuse them).
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/info/info_command.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// Members in folders too, which every line names by the whole path.
const char* const NAMES[] = {"a.txt", "b.txt", "docs/c.txt", "docs/sub/d.txt", "e.txt"};

std::string ContentOf(const std::string& name) { return "the content of " + name + ", stored as it is"; }

// A self-extractor of the five stored members a.txt to e.txt.
std::string BuildFive(const std::string& folder) {
  std::string script = "import zipfile\nwith zipfile.ZipFile('" + folder + "/in.zip', 'w') as z:\n";
  for (const char* name : NAMES) script += std::string("    z.writestr('") + name + "', '" + ContentOf(name) + "')\n";
  EXPECT_TRUE(RunPython(script));
  std::string file = folder + "/five.exe";
  ToolRun built = RunFardelSfx({"build", "-q", "--stub", WriteFakeStub(folder), "-o", file, "--zip", folder + "/in.zip"});
  EXPECT_EQ(built.exitCode, 0) << built.err;
  return file;
}

const WalkedMember& Member(const WalkedZip& zip, const std::string& name) {
  for (const WalkedMember& member : zip.members) {
    if (member.name == name) return member;
  }
  ADD_FAILURE() << name;
  return zip.members.front();
}

uint32_t DataOffset(const std::vector<uint8_t>& file, const WalkedMember& member) {
  return member.offset + LOCAL_HEADER_SIZE + uint32_t(member.name.size()) +
         GetLe16(&file[member.offset + LOCAL_EXTRA_LENGTH]);
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08x", value);
  return text;
}

// "NAME: bad CRC-32 (...)" for a member whose first data byte was flipped.
std::string BadCrcLine(const std::string& name) {
  std::string damaged = ContentOf(name);
  damaged[0] ^= 0x01;
  uint32_t stored = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ContentOf(name).data()), uInt(ContentOf(name).size())));
  uint32_t computed = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(damaged.data()), uInt(damaged.size())));
  return "fardel-sfx: " + name + ": bad CRC-32 (stored " + Hex(stored) + ", computed " + Hex(computed) + ")\n";
}

}  // namespace

TEST(TestReport, EveryMemberCheckedAndEachFailureNamed) {
  using Damage = std::function<void(std::vector<uint8_t>&, const WalkedZip&)>;
  auto flipData = [](const std::string& name) {
    return [name](std::vector<uint8_t>& file, const WalkedZip& zip) { file[DataOffset(file, Member(zip, name))] ^= 0x01; };
  };
  auto unknownMethod = [](const std::string& name) {
    return [name](std::vector<uint8_t>& file, const WalkedZip& zip) {
      PutLe16(&file[Member(zip, name).offset + LOCAL_METHOD], 12);
    };
  };
  auto breakSignature = [](const std::string& name) {
    return [name](std::vector<uint8_t>& file, const WalkedZip& zip) { file[Member(zip, name).offset + 2] = 'X'; };
  };
  // test -v's line for each member, with what its check found.
  auto listed = [](std::vector<std::pair<std::string, const char*>> members) {
    std::string lines;
    for (const auto& member : members) lines += "    testing: " + member.first + "   " + member.second + "\n";
    return lines;
  };
  const std::string testedAll = listed(
      {{"a.txt", "OK"}, {"b.txt", "OK"}, {"docs/c.txt", "OK"}, {"docs/sub/d.txt", "OK"}, {"e.txt", "OK"}});
  struct Case {
    const char* what;
    std::vector<Damage> damage;
    int exitCode;
    std::string out;   // with -v: the members checked
    std::string err;
  };
  const std::vector<Case> cases = {
      {"nothing damaged: the all-good line", {}, EXIT_DONE, testedAll + "5 files tested, every CRC-32 matched\n", ""},
      {"two bad CRC-32s among good members", {flipData("b.txt"), flipData("docs/sub/d.txt")}, EXIT_RUN_FAILED,
       listed({{"a.txt", "OK"}, {"b.txt", "FAILED"}, {"docs/c.txt", "OK"}, {"docs/sub/d.txt", "FAILED"}, {"e.txt", "OK"}}),
       BadCrcLine("b.txt") + BadCrcLine("docs/sub/d.txt") + "fardel-sfx: 2 of 5 members failed\n"},
      {"one bad CRC-32", {flipData("e.txt")}, EXIT_RUN_FAILED,
       listed({{"a.txt", "OK"}, {"b.txt", "OK"}, {"docs/c.txt", "OK"}, {"docs/sub/d.txt", "OK"}, {"e.txt", "FAILED"}}),
       BadCrcLine("e.txt") + "fardel-sfx: 1 of 5 members failed\n"},
      {"a bad CRC-32 and a method the program lacks", {flipData("a.txt"), unknownMethod("docs/c.txt")}, EXIT_RUN_FAILED,
       listed({{"a.txt", "FAILED"}, {"b.txt", "OK"}, {"docs/c.txt", "FAILED"}, {"docs/sub/d.txt", "OK"}, {"e.txt", "OK"}}),
       BadCrcLine("a.txt") +
           "fardel-sfx: docs/c.txt: Unsupported compression method\nfardel-sfx: 2 of 5 members failed\n"},
      {"a broken record signature ends the test there", {flipData("b.txt"), breakSignature("docs/sub/d.txt")},
       EXIT_RUN_FAILED, listed({{"a.txt", "OK"}, {"b.txt", "FAILED"}, {"docs/c.txt", "OK"}}),
       BadCrcLine("b.txt") +
           "fardel-sfx: Invalid ZIP header.  Possible cause: file transfer error.\nfardel-sfx: Unzip Aborted\n"},
  };
  std::string folder = MakeTempFolder();
  std::string built = BuildFive(folder);
  const std::vector<uint8_t> good = ReadFile(built);
  const WalkedZip zip = WalkZip(good, HeaderOf(good).ZipStart);
  ASSERT_EQ(zip.members.size(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    for (const Damage& damage : c.damage) damage(bytes, zip);
    std::string file = folder + "/damaged.exe";
    WriteFile(file, bytes);
    ToolRun run = RunFardelSfx({"test", "-v", file});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "code page 1252 (OEM 437)\n" + c.out);
    EXPECT_EQ(run.err, c.err);
    ToolRun quiet = RunFardelSfx({"test", "-q", file});
    EXPECT_EQ(quiet.exitCode, c.exitCode);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, c.err);
  }
}

// The names as they unpack, UTF-8 ones as they are, folders with their
// "/", and nothing else; the exit code is info's.
TEST(TestReport, InfoNames) {
  std::string folder = MakeTempFolder();
  ASSERT_TRUE(RunPython("import zipfile\nwith zipfile.ZipFile('" + folder + "/in.zip', 'w') as z:\n"
                        "    z.writestr('a.txt', 'a')\n"
                        "    z.writestr('docs/', '')\n"
                        "    z.writestr('docs/b.txt', 'b')\n"
                        "    z.writestr('caf\\u00e9 menu.txt', 'c')\n"));
  std::string file = folder + "/names.exe";
  ToolRun built = RunFardelSfx({"build", "-q", "--stub", WriteFakeStub(folder), "-o", file, "--zip", folder + "/in.zip"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  std::vector<uint8_t> cut = ReadFile(file);
  cut[WalkZip(cut, HeaderOf(cut).ZipStart).members[2].offset + 2] = 'X';
  WriteFile(folder + "/cut.exe", cut);

  struct Case {
    std::string file;
    int exitCode;
    std::string out;
  };
  const std::vector<Case> cases = {
      {file, EXIT_DONE, "a.txt\ndocs/\ndocs/b.txt\ncaf\xc3\xa9 menu.txt\n"},
      {folder + "/cut.exe", EXIT_UNSUPPORTED, "a.txt\ndocs/\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ToolRun run = RunFardelSfx({"info", "--names", c.file});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  ToolRun both = RunFardelSfx({"info", "--names", "--json", file});
  EXPECT_EQ(both.exitCode, EXIT_USAGE);
  EXPECT_EQ(both.err, "fardel-sfx: --json and --names exclude each other\n");
}
