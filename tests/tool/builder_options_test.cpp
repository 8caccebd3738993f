// fardel-sfx build options: each switch's header flag bits, and the
// options that leave a header field at 0 or change what the CRC covers.
#include <gtest/gtest.h>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/build/build_options.h"

namespace {

struct Built {
  ToolRun run;
  std::vector<uint8_t> file;
  SfxHeaderRecord header;
};

// Builds one small file with the given extra options on the fake stub.
Built BuildWith(const std::vector<std::string>& options) {
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/readme.txt", std::string("read me\n"));
  std::vector<std::string> args = {"build", "-q", "-o", folder + "/out.exe", "--stub", WriteFakeStub(folder)};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(folder + "/readme.txt");
  Built built{RunFardelSfx(args), ReadFile(folder + "/out.exe"), {}};
  if (built.file.size() > FAKE_STUB_SIZE) built.header = HeaderOf(built.file);
  return built;
}

TEST(BuilderOptions, EachSwitchSetsItsFlagBits) {
  struct Case {
    std::vector<std::string> options;
    uint32_t flags;
  };
  const Case cases[] = {
      {{}, 0},
      {{"--overwrite"}, SFX_FLAG_OVERWRITE},
      {{"--title", "T"}, SFX_FLAG_CUSTOM_TITLE},
      {{"--password-flag"}, SFX_FLAG_PASSWORD},
      {{"--auto"}, SFX_FLAG_AUTO},
      {{"--crc-from-sections"}, SFX_FLAG_CRC_FROM_SECTIONS},
      {{"--spanned"}, SFX_FLAG_SPANNED},
      {{"--exe-volumes"}, SFX_FLAG_EXE_VOLUMES},
      {{"--setup-title"}, SFX_FLAG_SETUP_TITLE},
      {{"--message", "Go on?", "--ask", "yes-no"}, SFX_FLAG_STARTUP_QUESTION},
      {{"--message", "Go on?", "--ask=ok-cancel"}, SFX_FLAG_STARTUP_QUESTION | SFX_FLAG_STARTUP_OKCANCEL},
      {{"--message", "Go on?", "--ask", "ok-cancel", "--ask", "yes-no"}, SFX_FLAG_STARTUP_QUESTION},
      {{"--message", "Just so you know"}, 0},
      {{"--folder", "C:\\x", "--info", "i"}, 0},
      {{"--overwrite", "--auto", "--setup-title", "--title=Setup of X"},
       SFX_FLAG_OVERWRITE | SFX_FLAG_AUTO | SFX_FLAG_SETUP_TITLE | SFX_FLAG_CUSTOM_TITLE},
      {{"--spanned", "--exe-volumes", "--password-flag"}, SFX_FLAG_SPANNED | SFX_FLAG_EXE_VOLUMES | SFX_FLAG_PASSWORD},
  };
  for (const Case& c : cases) {
    std::string label = c.options.empty() ? "(none)" : c.options.front();
    Built built = BuildWith(c.options);
    ASSERT_EQ(built.run.exitCode, 0) << label << ": " << built.run.err;
    EXPECT_EQ(built.header.Flags, c.flags) << label;
    EXPECT_EQ(built.header.CompleteMark, SFX_COMPLETE) << label;
    size_t start = (c.flags & SFX_FLAG_CRC_FROM_SECTIONS) ? FAKE_STUB_PE_OFFSET + PE_SECTION_TABLE_DISTANCE : 0;
    EXPECT_EQ(built.header.EnvelopeCrc, ExpectedEnvelopeCrc(built.file, start)) << label;
  }
}

TEST(BuilderOptions, CrcFromSectionsLeavesTheHeadersBeforeTheSectionTableOut) {
  Built sections = BuildWith({"--crc-from-sections"});
  ASSERT_EQ(sections.run.exitCode, 0) << sections.run.err;
  // 0x80 + 248: the section table of the fake stub.
  EXPECT_EQ(sections.header.EnvelopeCrc, ExpectedEnvelopeCrc(sections.file, 0x178));
  EXPECT_NE(sections.header.EnvelopeCrc, ExpectedEnvelopeCrc(sections.file, 0));
}

TEST(BuilderOptions, ZeroFieldOptions) {
  struct Case {
    const char* option;
    bool crcZero, trailerZero, endZero, markZero;
  };
  const Case cases[] = {
      {"--no-crc", true, false, false, false},
      {"--no-trailer", false, true, false, false},
      {"--no-end-check", false, false, true, false},
      {"--incomplete", false, false, false, true},
  };
  for (const Case& c : cases) {
    Built built = BuildWith({c.option});
    ASSERT_EQ(built.run.exitCode, 0) << c.option << ": " << built.run.err;
    const SfxHeaderRecord& header = built.header;
    uint32_t crc = c.crcZero ? 0 : ExpectedEnvelopeCrc(built.file, 0);
    EXPECT_EQ(header.EnvelopeCrc, crc) << c.option;
    EXPECT_EQ(header.TrailerStart, c.trailerZero ? 0u : FAKE_STUB_SIZE) << c.option;
    EXPECT_EQ(header.ZipStart, c.trailerZero ? FAKE_STUB_SIZE : FAKE_STUB_SIZE + TRAILER_TEXT_COUNT) << c.option;
    WalkedZip zip = WalkZip(built.file, header.ZipStart);
    EXPECT_TRUE(zip.complete) << c.option;
    EXPECT_EQ(header.EndRecordOffset, c.endZero ? 0u : zip.endRecordAt) << c.option;
    EXPECT_EQ(header.CompleteMark, c.markZero ? 0 : SFX_COMPLETE) << c.option;
    EXPECT_EQ(header.TotalSize, 8u) << c.option;
  }
}

TEST(BuilderOptions, HelpListsTheOptionsAndExitsWithZero) {
  ToolRun run = RunFardelSfx({"build", "--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("usage: fardel-sfx build -o OUT.exe [options] FILE-OR-FOLDER...\n", 0), 0u) << run.out;
  for (const char* option : {"--stub", "--zip", "--level", "--folder", "--message", "--ask", "--title", "--info",
                             "--no-crc", "--no-trailer", "--no-end-check", "--incomplete", "--quiet", "--overwrite",
                             "--setup-title", "--auto", "--password-flag", "--crc-from-sections", "--spanned",
                             "--exe-volumes", "--volumes", "--password", "--password-file", "--exclude"}) {
    EXPECT_NE(run.out.find(std::string(option) + " "), std::string::npos) << option;
  }
  EXPECT_NE(run.out.find("\nexit codes: 0 done; 2 wrong command line; 3 an input, the stub or the output cannot be "
                         "read\nor written; 4 the input holds what the stub cannot unpack; 5 the stub image is "
                         "unusable\n"),
            std::string::npos)
      << run.out;
  ToolRun top = RunFardelSfx({"--help"});
  EXPECT_EQ(top.exitCode, 0);
  EXPECT_NE(top.out.find("  build      make a self-extractor"), std::string::npos) << top.out;
  EXPECT_NE(top.out.find("  info       describe a self-extractor"), std::string::npos) << top.out;
  ToolRun version = RunFardelSfx({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "fardel-sfx 1.0.0\n");
  ToolRun none = RunFardelSfx({});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err.rfind("usage: fardel-sfx COMMAND", 0), 0u);
}

}  // namespace

namespace {

// "--volumes SIZE DIR" without -o: the set goes into DIR, named SETUP.EXE,
// and DIR is not packed; -o DIR/NAME.EXE names the set itself.
TEST(BuilderOptions, VolumesTakeTheSetFolderWhenNoOutputIsGiven) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::vector<std::string> inputs;
  } cases[] = {
      {{"--volumes", "1440k", "set", "payload"}, "set/SETUP.EXE", {"payload"}},
      {{"--volumes", "1440k", "set", "a", "b"}, "set/SETUP.EXE", {"a", "b"}},
      {{"-o", "set/INSTALL.EXE", "--volumes", "1440k", "payload"}, "set/INSTALL.EXE", {"payload"}},
      {{"-o", "out.exe", "payload", "more"}, "out.exe", {"payload", "more"}},
  };
  for (const Case& c : cases) {
    BuildOptions options;
    ASSERT_TRUE(ParseBuildOptions(c.args, &options));
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.inputs, c.inputs);
  }
}

}  // namespace
