// fardel-sfx info names the program in front of the archive: the stub
// part's size and SHA-256 (with the header record blank, so that it is
// sha256sum's figure for the stub it was built on), and whether it is
// byte for byte the shipped stub, that stub signed, or another program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace fs = std::filesystem;

namespace {

// The fields an Authenticode signature rewrites in the fake stub, whose PE
// header is at 0x80: the CheckSum at +88, the certificate table entry at
// +152 (8 bytes).
constexpr size_t FAKE_STUB_CHECKSUM = FAKE_STUB_PE_OFFSET + 88;
constexpr size_t FAKE_STUB_CERTIFICATE_ENTRY = FAKE_STUB_PE_OFFSET + 152;
// TrailerStart within the header record.
constexpr size_t TRAILER_START_FIELD = 16;

struct StubCase {
  const char* label;
  std::vector<std::string> build;                    // build options
  std::function<void(std::vector<uint8_t>&)> damage; // null: the file as built
  std::vector<std::string> info;                     // info options; {stub} the build's stub, {other}, {dir}
  const char* environment;                           // FARDEL_STUB, or null to leave it unset
  bool toolAlone;                                    // run a copy of the tool with no stub beside it
  const char* stubLine;                              // null: only the start is checked
  const char* checkLine;                             // {otherSha} the other stub's sha256sum
};

const StubCase StubCases[] = {
    {"the stub it was built on", {}, nullptr, {"--stub", "{stub}"}, nullptr, false,
     "stub             1024 bytes, SHA-256 " FAKE_STUB_SHA256,
     "stub check       byte for byte the stub {stub}"},
    {"named by FARDEL_STUB", {}, nullptr, {}, "{stub}", false, "stub             1024 bytes, SHA-256 " FAKE_STUB_SHA256,
     "stub check       byte for byte the stub {stub}"},
    {"--stub before FARDEL_STUB", {}, nullptr, {"--stub={stub}"}, "{other}", false,
     "stub             1024 bytes, SHA-256 " FAKE_STUB_SHA256,
     "stub check       byte for byte the stub {stub}"},
    {"no trailer: the stub ends at the ZIP data", {"--no-trailer"}, nullptr, {"--stub", "{stub}"}, nullptr, false,
     "stub             1024 bytes, SHA-256 " FAKE_STUB_SHA256, "stub check       byte for byte the stub {stub}"},
    {"signed: checksum and certificate entry rewritten", {"--crc-from-sections"},
     [](std::vector<uint8_t>& f) {
       PutLe32(f.data() + FAKE_STUB_CHECKSUM, 0x12345);
       PutLe32(f.data() + FAKE_STUB_CERTIFICATE_ENTRY, 0x4000);
       PutLe32(f.data() + FAKE_STUB_CERTIFICATE_ENTRY + 4, 0x800);
     },
     {"--stub", "{stub}"}, nullptr, false, nullptr,
     "stub check       the stub {stub}, but for the PE checksum and certificate table entry that signing rewrites"},
    {"a stub byte changed", {}, [](std::vector<uint8_t>& f) { f[0x10] ^= 1; }, {"--stub", "{stub}"}, nullptr, false,
     nullptr, "stub check       another program: not the stub {stub} (SHA-256 " FAKE_STUB_SHA256 ")"},
    {"a byte beside the signature fields changed", {},
     [](std::vector<uint8_t>& f) { f[FAKE_STUB_CERTIFICATE_ENTRY + 8] ^= 1; }, {"--stub", "{stub}"}, nullptr, false,
     nullptr, "stub check       another program: not the stub {stub} (SHA-256 " FAKE_STUB_SHA256 ")"},
    {"compared with a longer stub", {}, nullptr, {"--stub", "{other}"}, nullptr, false,
     "stub             1024 bytes, SHA-256 " FAKE_STUB_SHA256,
     "stub check       another program: not the stub {other} (SHA-256 {otherSha})"},
    {"the stub to compare with is missing", {}, nullptr, {"--stub", "{dir}/none.exe"}, nullptr, false,
     "stub             1024 bytes, SHA-256 " FAKE_STUB_SHA256, "stub check       not compared: {dir}/none.exe cannot be read"},
    {"the header puts the stub's end past the file", {"--no-crc"},
     [](std::vector<uint8_t>& f) { PutLe32(f.data() + FAKE_STUB_HEADER_OFFSET + TRAILER_START_FIELD, 5000); },
     {"--stub", "{stub}"}, nullptr, false, "stub             5000 bytes by the header, past the end of the file",
     "stub check       another program: not the stub {stub} (SHA-256 " FAKE_STUB_SHA256 ")"},
    {"no stub beside the tool", {}, nullptr, {}, nullptr, true, "stub             1024 bytes, SHA-256 " FAKE_STUB_SHA256,
     "stub check       not compared: no stub found beside this tool (give --stub PATH)"},
};

std::string Expand(std::string text, const std::map<std::string, std::string>& names) {
  for (const auto& [name, value] : names) {
    for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
  }
  return text;
}

// The line of text that starts with label.
std::string LineOf(const std::string& text, const std::string& label) {
  size_t at = text.find("\n" + label);
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

class InfoStub : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* named = std::getenv("FARDEL_STUB");
    if (named) saved = named, hadSaved = true;
  }
  void TearDown() override {
    if (hadSaved) setenv("FARDEL_STUB", saved.c_str(), 1);
    else unsetenv("FARDEL_STUB");
  }
  std::string saved;
  bool hadSaved = false;
};

TEST_F(InfoStub, SaysWhetherTheStubIsTheShippedOne) {
  for (const StubCase& c : StubCases) {
    SCOPED_TRACE(c.label);
    std::string dir = MakeTempFolder();
    std::string stub = WriteFakeStub(dir);
    std::vector<uint8_t> longer = FakeStubImage();
    longer.push_back(0);
    WriteFile(dir + "/other.exe", longer);
    std::map<std::string, std::string> names = {{"{stub}", stub}, {"{other}", dir + "/other.exe"}, {"{dir}", dir}};
    ToolRun digest = RunProgram("sha256sum", {dir + "/other.exe"});
    names["{otherSha}"] = digest.out.substr(0, digest.out.find(' '));
    WriteFile(dir + "/a.txt", std::string("a\n"));
    std::vector<std::string> build = {"build", "-q", "-o", dir + "/out.exe", "--stub", stub};
    build.insert(build.end(), c.build.begin(), c.build.end());
    build.push_back(dir + "/a.txt");
    ASSERT_EQ(RunFardelSfx(build).exitCode, 0);
    if (c.damage) {
      std::vector<uint8_t> file = ReadFile(dir + "/out.exe");
      c.damage(file);
      WriteFile(dir + "/out.exe", file);
    }
    std::vector<std::string> args = {"info", dir + "/out.exe"};
    for (const std::string& option : c.info) args.push_back(Expand(option, names));
    if (c.environment) {
      setenv("FARDEL_STUB", Expand(c.environment, names).c_str(), 1);
    } else {
      unsetenv("FARDEL_STUB");
    }
    std::string tool = FARDEL_BINARY_DIR "/fardel-sfx";
    if (c.toolAlone) {
      fs::create_directories(dir + "/bin");
      fs::copy_file(tool, dir + "/bin/fardel-sfx");
      tool = dir + "/bin/fardel-sfx";
    }
    ToolRun run = RunProgram(tool, args);
    EXPECT_EQ(run.err, "");
    if (c.stubLine) {
      EXPECT_EQ(LineOf(run.out, "stub  "), c.stubLine) << run.out;
    } else {
      EXPECT_EQ(LineOf(run.out, "stub  ").rfind("stub             1024 bytes, SHA-256 ", 0), 0u) << run.out;
      EXPECT_EQ(LineOf(run.out, "stub  ").find(FAKE_STUB_SHA256), std::string::npos) << run.out;
    }
    EXPECT_EQ(LineOf(run.out, "stub check"), Expand(c.checkLine, names)) << run.out;
  }
}

}  // namespace
