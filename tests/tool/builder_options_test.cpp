// fardel-sfx build options: each switch's header flag bits, the options
// that leave a header field at 0 or change what the CRC covers, what a
// build with a test-only switch says, and the stored names -C gives.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/build/build_options.h"

namespace {

// Runs the real tool, or its option parser alone, and compares what comes out with exact
// expectations. BuildWith makes a one-file self-extractor on the fake stub and hands back the run,
// the file's bytes and the decoded header in a Built, which the flag, CRC and zero-field tests
// read. The parsing test calls ParseBuildOptions directly and builds nothing. The shell cases are
// tables that RunShellCases plays one by one in a fresh folder from MakeProgFolder, comparing exit
// code, standard output and standard error in full.
struct Built {
  ToolRun run;
  std::vector<uint8_t> file;
  SfxHeaderRecord header;
};

// Builds one small file with the given extra options on the fake stub;
// "{password}" stands for a password file.
Built BuildWith(const std::vector<std::string>& options) {
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/readme.txt", std::string("read me\n"));
  WriteFile(folder + "/password", std::string("secret\n"));
  std::vector<std::string> args = {"build", "-q", "-o", folder + "/out.exe", "--stub", WriteFakeStub(folder)};
  // Only a word that is exactly "{password}" is replaced, since the folder's path is not known
  // when the case tables are written.
  for (const std::string& option : options) args.push_back(option == "{password}" ? folder + "/password" : option);
  args.push_back(folder + "/readme.txt");
  // Braced initialisers are evaluated from left to right, so the tool has finished before its
  // output is read. Moving the members of Built around would break that order.
  Built built{RunFardelSfx(args), ReadFile(folder + "/out.exe"), {}};
  // An output no longer than the stub holds nothing appended to it, so the header stays all zero
  // and the caller's check of the exit code reports the failure.
  if (built.file.size() > FAKE_STUB_SIZE) built.header = HeaderOf(built.file);
  return built;
}

TEST(BuilderOptions, EachSwitchSetsItsFlagBits) {
  struct Case {
    std::vector<std::string> options;
    uint32_t flags;
  };
  // Each row gives the whole Flags value, so a stray bit fails as well as a missing one. Of
  // several --ask options the last counts: ok-cancel followed by yes-no must leave the OKCANCEL
  // bit clear. A --message without --ask sets no bit, and neither do --folder and --info.
  const Case cases[] = {
      {{}, 0},
      {{"--overwrite"}, SFX_FLAG_OVERWRITE},
      {{"--title", "T"}, SFX_FLAG_CUSTOM_TITLE},
      {{"--password-flag", "--password-file", "{password}"}, SFX_FLAG_PASSWORD},
      {{"--auto"}, SFX_FLAG_AUTO},
      {{"--crc-from-sections"}, SFX_FLAG_CRC_FROM_SECTIONS},
      {{"--spanned-alone"}, SFX_FLAG_SPANNED},
      {{"--exe-volumes"}, SFX_FLAG_EXE_VOLUMES},
      {{"--setup-title"}, SFX_FLAG_SETUP_TITLE},
      {{"--message", "Go on?", "--ask", "yes-no"}, SFX_FLAG_STARTUP_QUESTION},
      {{"--message", "Go on?", "--ask=ok-cancel"}, SFX_FLAG_STARTUP_QUESTION | SFX_FLAG_STARTUP_OKCANCEL},
      {{"--message", "Go on?", "--ask", "ok-cancel", "--ask", "yes-no"}, SFX_FLAG_STARTUP_QUESTION},
      {{"--message", "Just so you know"}, 0},
      {{"--folder", "C:\\x", "--info", "i"}, 0},
      {{"--overwrite", "--auto", "--setup-title", "--title=Setup of X"},
       SFX_FLAG_OVERWRITE | SFX_FLAG_AUTO | SFX_FLAG_SETUP_TITLE | SFX_FLAG_CUSTOM_TITLE},
      {{"--spanned", "--spanned-alone", "--exe-volumes", "--password-file", "{password}"},
       SFX_FLAG_SPANNED | SFX_FLAG_EXE_VOLUMES | SFX_FLAG_PASSWORD},
  };
  for (const Case& c : cases) {
    // The row without options has no first word to take, and front() on an empty vector is
    // undefined.
    std::string label = c.options.empty() ? "(none)" : c.options.front();
    Built built = BuildWith(c.options);
    ASSERT_EQ(built.run.exitCode, 0) << label << ": " << built.run.err;
    EXPECT_EQ(built.header.Flags, c.flags) << label;
    EXPECT_EQ(built.header.CompleteMark, SFX_COMPLETE) << label;
    // The CRC is expected to begin at the section table when the flag is set and at the file's
    // first byte otherwise, so the flag and the range it announces are checked together.
    size_t start = (c.flags & SFX_FLAG_CRC_FROM_SECTIONS) ? FAKE_STUB_PE_OFFSET + PE_SECTION_TABLE_DISTANCE : 0;
    EXPECT_EQ(built.header.EnvelopeCrc, ExpectedEnvelopeCrc(built.file, start)) << label;
  }
}

TEST(BuilderOptions, CrcFromSectionsLeavesTheHeadersBeforeTheSectionTableOut) {
  Built sections = BuildWith({"--crc-from-sections"});
  ASSERT_EQ(sections.run.exitCode, 0) << sections.run.err;
  // 0x80 + 248: the section table of the fake stub.
  EXPECT_EQ(sections.header.EnvelopeCrc, ExpectedEnvelopeCrc(sections.file, 0x178));
  // Shows that the start makes a difference for this stub; if both ranges gave one CRC, the check
  // above would prove nothing.
  EXPECT_NE(sections.header.EnvelopeCrc, ExpectedEnvelopeCrc(sections.file, 0));
}

TEST(BuilderOptions, ZeroFieldOptions) {
  struct Case {
    const char* option;
    bool crcZero, trailerZero, endZero, markZero;
  };
  // One option to a row with exactly one true, so the checks below also show that the other three
  // fields keep their normal values.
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
    // Worked out from the built file itself, so the rows that zero another field still need a
    // correct CRC.
    uint32_t crc = c.crcZero ? 0 : ExpectedEnvelopeCrc(built.file, 0);
    EXPECT_EQ(header.EnvelopeCrc, crc) << c.option;
    EXPECT_EQ(header.TrailerStart, c.trailerZero ? 0u : FAKE_STUB_SIZE) << c.option;
    // Without a trailer the archive follows the stub at once, at 1024; with it, the archive starts
    // five bytes later, at 1029.
    EXPECT_EQ(header.ZipStart, c.trailerZero ? FAKE_STUB_SIZE : FAKE_STUB_SIZE + TRAILER_TEXT_COUNT) << c.option;
    WalkedZip zip = WalkZip(built.file, header.ZipStart);
    EXPECT_TRUE(zip.complete) << c.option;
    // Both sides count from the start of the whole file, not from ZipStart.
    EXPECT_EQ(header.EndRecordOffset, c.endZero ? 0u : zip.endRecordAt) << c.option;
    EXPECT_EQ(header.CompleteMark, c.markZero ? 0 : SFX_COMPLETE) << c.option;
    // The unpacked size of the content, the 8 bytes of "read me\n", and not the length of out.exe;
    // no option in the table changes it.
    EXPECT_EQ(header.TotalSize, 8u) << c.option;
  }
}

TEST(BuilderOptions, HelpListsTheOptionsAndExitsWithZero) {
  ToolRun run = RunFardelSfx({"build", "--help"});
  EXPECT_EQ(run.exitCode, 0);
  // rfind with position 0 can match only at the very start, so this is a prefix test: nothing may
  // be printed before the usage line.
  EXPECT_EQ(run.out.rfind("usage: fardel-sfx build -o OUT.exe [options] FILE-OR-FOLDER...\n", 0), 0u) << run.out;
  for (const char* option : {"--stub", "--zip", "--level", "--folder", "--message", "--ask", "--title", "--info",
                             "--no-crc", "--no-trailer", "--no-end-check", "--incomplete", "--quiet", "--overwrite",
                             "--setup-title", "--auto", "--password-flag", "--crc-from-sections", "--spanned",
                             "--exe-volumes", "--volumes", "--password", "--password-file", "--exclude"}) {
    // The space after the name keeps a longer option from standing in for a shorter one:
    // "--password" alone would also be found in "--password-file", and "--spanned" in
    // "--spanned-alone".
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
  // Without a command the usage text goes to standard error with exit code 2, while an explicit
  // --help above prints to standard output and exits with 0.
  ToolRun none = RunFardelSfx({});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err.rfind("usage: fardel-sfx COMMAND", 0), 0u);
}

}  // namespace

namespace {

// "--volumes SIZE DIR" without -o: the set goes into DIR, named SETUP.EXE,
// and DIR is not packed; -o DIR/NAME.EXE names the set itself. Each -C
// applies to the inputs after it, named from the -C before it as tar does,
// never to -o nor to the set's DIR.
TEST(BuilderOptions, InputsTakeTheirFolderAndVolumesTakeTheSetFolder) {
  using Inputs = std::vector<std::pair<std::string, std::string>>;   // each word with its -C folder
  // The words are those after "build". In the long row, p and then q/ give p/q/ for c and d, the
  // absolute /abs starts afresh for e, and -Cr makes it /abs/r for f. A -C with no input after it
  // is accepted and has no effect.
  struct Case {
    std::vector<std::string> args;
    std::string output;
    Inputs inputs;
  } cases[] = {
      {{"--volumes", "1440k", "set", "payload"}, "set/SETUP.EXE", {{"payload", ""}}},
      {{"--volumes", "1440k", "set", "a", "b"}, "set/SETUP.EXE", {{"a", ""}, {"b", ""}}},
      {{"-o", "set/INSTALL.EXE", "--volumes", "1440k", "payload"}, "set/INSTALL.EXE", {{"payload", ""}}},
      {{"-o", "out.exe", "payload", "more"}, "out.exe", {{"payload", ""}, {"more", ""}}},
      {{"-C", "prog", "-o", "out.exe", "."}, "out.exe", {{".", "prog"}}},
      {{"-o", "x.exe", "a", "-C", "p", "b", "--directory=q/", "c", "d", "-C", "/abs", "e", "-Cr", "f"}, "x.exe",
       {{"a", ""}, {"b", "p"}, {"c", "p/q/"}, {"d", "p/q/"}, {"e", "/abs"}, {"f", "/abs/r"}}},
      {{"-C", "p", "--volumes", "1440k", "set", "x"}, "set/SETUP.EXE", {{"x", "p"}}},
      {{"-o", "x.exe", "a", "-C", "p"}, "x.exe", {{"a", ""}}},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so inputs and folders from one row cannot carry over into the next.
    BuildOptions options;
    ASSERT_TRUE(ParseBuildOptions(c.args, &options));
    EXPECT_EQ(options.output, c.output) << c.args[0];
    Inputs inputs;
    for (const BuildInput& input : options.inputs) inputs.push_back({input.word, input.folder});
    // The message uses the first two words, so a row needs at least two arguments.
    EXPECT_EQ(inputs, c.inputs) << c.args[0] << " " << c.args[1];
  }
}

}  // namespace

namespace {

// A command run by sh in a work folder that holds stub.exe (the fake stub)
// and prog/ with .hidden, a.txt and sub/b.txt; $T is the tool, $B
// "$T build --stub stub.exe -o out.exe".
struct ShellCase {
  const char* label;
  // Commands are joined by &&, so a failing step ends the case and its exit code is the one
  // compared.
  const char* shell;
  int exitCode;
  // Everything the whole command line prints, including ls, echo and the tool's info command, not
  // just the build's output.
  std::string out;
  std::string err;
};

// The three files below prog hold two bytes each, which gives the "6 bytes" in the summaries.
// plain.txt lies beside prog, so building prog leaves it out. A file or folder added here changes
// expected names and totals in both tables.
std::string MakeProgFolder() {
  std::string work = MakeTempFolder();
  WriteFakeStub(work);
  std::filesystem::create_directories(work + "/prog/sub");
  WriteFile(work + "/prog/.hidden", std::string("h\n"));
  WriteFile(work + "/prog/a.txt", std::string("a\n"));
  WriteFile(work + "/prog/sub/b.txt", std::string("b\n"));
  WriteFile(work + "/plain.txt", std::string("p\n"));
  return work;
}

// The summary of a build of out.exe from the fake stub: its first line
// after "fardel-sfx: wrote ", then its parts.
std::string Summary(const std::string& wrote, const std::string& members, const std::string& total) {
  // The stub and trailer sizes are fixed, so a total is 1029 plus the archive. For the whole of
  // prog, five names of 50 characters in all take 5 * 30 + 50 + 6 = 206 bytes of local records
  // with content, 5 * 46 + 50 = 280 of central records and 22 for the end record: 1029 + 508 =
  // 1537.
  return "fardel-sfx: wrote " + wrote + "\n  stub     1024 bytes (stub.exe)\n  trailer  5 bytes\n  members  " + members +
         "\n  total    " + total + " bytes\n";
}

// This and the warnings below are built at start-up in the order they are written, so they must
// stay above the table that copies them.
const std::string ALL_OF_PROG = Summary("out.exe", "5 (2 folders), 6 bytes, packed to 6", "1537");

std::string Warning(const std::string& text) { return "fardel-sfx: warning: " + text + "\n"; }

// Warnings are expected in the order the switches are given, once each even when a switch is
// repeated, and -q does not silence them. The summary's first line takes the gravest verdict: not
// running as is outranks running without the integrity check.
const std::string WOULD_NOT_RUN_INCOMPLETE = Warning(
    "out.exe: would not run as is: --incomplete leaves CompleteMark 0, so the program stops at start-up as an "
    "incomplete self-extractor");
const std::string WOULD_NOT_RUN_SPANNED = Warning(
    "out.exe: would not run as is: --spanned-alone marks one file spanned, so the program asks for disk 1 of a set, "
    "a disk labelled \"PKBACK# 001\", before anything else");
const std::string UNCHECKED_CRC = Warning(
    "out.exe: runs without its integrity check: --no-crc writes EnvelopeCrc 0, so a change to the stub or the "
    "trailer goes unnoticed");
const std::string UNCHECKED_END = Warning(
    "out.exe: runs without its integrity check: --no-end-check writes EndRecordOffset 0, so a file cut short is "
    "noticed only when its unpacking reaches the cut");

// A file made with a test-only switch is never just "wrote": the summary
// and stderr say what it does when run, in the words of info's verdict.
const ShellCase TestOnlyCases[] = {
    {"no switch", "$B prog", 0, ALL_OF_PROG, ""},
    {"--incomplete", "$B --incomplete prog", 0,
     Summary("out.exe, which would not run as is", "5 (2 folders), 6 bytes, packed to 6", "1537"),
     WOULD_NOT_RUN_INCOMPLETE},
    {"--spanned-alone, quiet", "$B -q --spanned-alone prog", 0, "", WOULD_NOT_RUN_SPANNED},
    {"--no-crc and --no-end-check", "$B --no-end-check --no-crc prog", 0,
     Summary("out.exe, which runs without its integrity check", "5 (2 folders), 6 bytes, packed to 6", "1537"),
     UNCHECKED_END + UNCHECKED_CRC},
    {"the worst verdict names the file", "$B --no-crc --incomplete --no-crc prog", 0,
     Summary("out.exe, which would not run as is", "5 (2 folders), 6 bytes, packed to 6", "1537"),
     UNCHECKED_CRC + WOULD_NOT_RUN_INCOMPLETE},
    {"to standard output", "$T build --stub stub.exe -o - --no-crc prog/a.txt > out.exe", 0, "",
     Warning("standard output: runs without its integrity check: --no-crc writes EnvelopeCrc 0, so a change to the "
             "stub or the trailer goes unnoticed") +
         Summary("standard output, which runs without its integrity check", "1 (0 folders), 2 bytes, packed to 2",
                 "1139")},
    {"a set without its check", "$T build --stub stub.exe -q --volumes 4k set --no-crc prog", 0, "",
     Warning("set: runs without its integrity check: --no-crc writes EnvelopeCrc 0, so a change to the stub or the "
             "trailer goes unnoticed")},
    {"--spanned with --volumes adds nothing",
     "$T build --stub stub.exe -q --volumes 4k ref prog && $T build --stub stub.exe -q --volumes 4k set --spanned prog "
     "&& cmp ref/disk1/SETUP.EXE set/disk1/SETUP.EXE && cmp ref/disk1/SETUP.ZIP set/disk1/SETUP.ZIP && echo same",
     0, "same\n", ""},
    {"--password-flag beside encryption", "echo pw > pw && $B -q --password-flag --password-file pw prog/a.txt", 0,
     "",
     Warning("traditional ZIP encryption only deters casual reading: it falls to a known-plaintext attack and is "
             "no protection for secrets")},
};

// -C DIR as tar has it: the inputs after it are read from DIR and stored
// by their paths below it, "." for its contents; -o stays where the
// command runs; no stored name starts with "./".
const ShellCase FolderCases[] = {
    {"-C DIR . stores the contents, dotfiles too", "$B -v -C prog . && ls prog", 0,
     Summary("out.exe", "4 (1 folder), 6 bytes, packed to 6", "1411") +
         "  member   .hidden (2 bytes)\n  member   a.txt (2 bytes)\n  member   sub/\n  member   sub/b.txt (2 bytes)\n"
         "a.txt\nsub\n",
     ""},
    {"-o before or after -C is named from where the command runs",
     "$T build -q --stub stub.exe -C prog -o out.exe ./ && $T info --names out.exe", 0,
     ".hidden\na.txt\nsub/\nsub/b.txt\n", ""},
    {"paths below DIR, as given but for . and ..", "$B -q -C prog ./sub/ sub/../a.txt && $T info --names out.exe", 0,
     "sub/\nsub/b.txt\na.txt\n", ""},
    {"each -C from the one before, an absolute input by its own name",
     "$B -q plain.txt -C prog -C sub b.txt \"$PWD/prog/a.txt\" && $T info --names out.exe", 0,
     "plain.txt\nb.txt\na.txt\n", ""},
    {"without -C, ./prog and prog/. are prog", "$B -q ./prog && $T info --names out.exe && $B -q prog/. && "
     "$T info --names out.exe", 0,
     "prog/\nprog/.hidden\nprog/a.txt\nprog/sub/\nprog/sub/b.txt\n"
     "prog/\nprog/.hidden\nprog/a.txt\nprog/sub/\nprog/sub/b.txt\n",
     ""},
    {"--exclude matches the names below DIR", "$B -q -C prog . --exclude sub && $T info --names out.exe", 0,
     ".hidden\na.txt\n", ""},
};

void RunShellCases(const ShellCase* cases, size_t count) {
  // The cases use $T and $B without quotes so that sh splits $B into the command and its options.
  // The path of the binary folder therefore must not contain blanks.
  setenv("T", FARDEL_BINARY_DIR "/fardel-sfx", 1);
  setenv("B", FARDEL_BINARY_DIR "/fardel-sfx build --stub stub.exe -o out.exe", 1);
  for (size_t index = 0; index < count; ++index) {
    const ShellCase& c = cases[index];
    SCOPED_TRACE(c.label);
    // A new folder for each case, so an out.exe or a volume set left by one case cannot affect the
    // next.
    std::string work = MakeProgFolder();
    // The cd happens in the child shell, which leaves the test's own working folder alone. It lets
    // the cases use relative names, so the expected messages hold no temporary path.
    ToolRun run = RunProgram("sh", {"-c", "cd '" + work + "' && " + c.shell});
    // EXPECT rather than ASSERT, so the remaining cases still run and the function reaches the
    // unsetenv calls; an ASSERT would return early and leave T and B set for later tests.
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  unsetenv("T");
  unsetenv("B");
}

TEST(BuilderOptions, ABuildWithATestOnlySwitchSaysWhatTheFileDoes) {
  // The row that builds to standard output sends the file there, so both its warning and its
  // summary are expected on standard error, the warning first.
  RunShellCases(TestOnlyCases, std::size(TestOnlyCases));
}

// Every row pins names and their order. With -C prog and "." there is no member for prog itself:
// four members remain, with names of 25 characters in all, and the total falls from 1537 to 1411.
TEST(BuilderOptions, DirectoryOptionStoresPathsBelowItsFolder) { RunShellCases(FolderCases, std::size(FolderCases)); }

}  // namespace
