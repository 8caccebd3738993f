// fardel-sfx extract and test, run as the built tool on files it built on
// the fake stub: unpacking with the overwrite choices, testing without
// writing, passwords, damaged and unsupported files, and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// Builds small self-extractors with the real tool, runs extract or test on them and compares exit
// code, messages and the files left on disk. BuildSample makes the usual input, while the tests of
// Windows names and passwords copy in a ZIP file made elsewhere. RunFardelSfx serves where neither
// standard input nor the current folder matters; RunWithInput sets both through a shell. Damage
// and forbidden names are written into a finished file, so the build itself has to succeed first.
// Output goes into temporary folders, so the cases do not meet each other's files.
struct Built {
  std::string folder;   // holds the source, the built file and room for output
  std::string file;     // the self-extractor
};

// A self-extractor of a.txt, docs/b.txt and an empty folder, plus extra
// build options.
Built BuildSample(const std::vector<std::string>& options = {}) {
  Built built;
  built.folder = MakeTempFolder();
  std::string source = built.folder + "/src";
  std::filesystem::create_directories(source + "/docs");
  std::filesystem::create_directories(source + "/empty");
  WriteFile(source + "/a.txt", std::string("alpha\n"));
  WriteFile(source + "/docs/b.txt", std::string(5000, 'b'));
  built.file = built.folder + "/sample.exe";
  std::vector<std::string> args = {"build", "-q", "--stub", WriteFakeStub(built.folder), "-o", built.file};
  // The extra options go in before the source paths, and an option that takes a value, such as
  // --folder, needs the value as the next item.
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(source + "/a.txt");
  args.push_back(source + "/docs");
  args.push_back(source + "/empty");
  ToolRun run = RunFardelSfx(args);
  // EXPECT, not ASSERT, because ASSERT can only be used in a function that returns void. After a
  // failed build the caller still gets the path of a file that may not exist.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return built;
}

// The tool in folder, with input on its standard input.
ToolRun RunWithInput(const std::vector<std::string>& args, const std::string& input,
                     const std::string& folder = "/") {
  // The input lies in a temporary folder of its own, so that the folder the tool runs in stays
  // empty; TestWritesNothing depends on that.
  std::string inputFile = MakeTempFolder() + "/input.txt";
  WriteFile(inputFile, input);
  // The shell receives the tool as $0 and the arguments as "$@", so spaces and backslashes in them
  // arrive unchanged. The redirection is opened after the cd, so inputFile has to be an absolute
  // path, and folder may hold no single quote. An empty input gives the tool end of file at its
  // first read.
  std::vector<std::string> shellArgs = {
      "-c", "cd '" + folder + "' && exec \"$0\" \"$@\" < '" + inputFile + "'", FARDEL_BINARY_DIR "/fardel-sfx"};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return RunProgram("sh", shellArgs);
}

std::string Text(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(ExtractCommand, UnpacksIntoTheChosenFolder) {
  Built built = BuildSample();
  std::string out = built.folder + "/out";
  ToolRun run = RunFardelSfx({"extract", built.file, "-d", out});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "  unpacking: a.txt\n   creating: docs/\n  unpacking: docs/b.txt\n   creating: empty/\n"
                     "2 file(s) unzipped successfully\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Text(out + "/a.txt"), "alpha\n");
  EXPECT_EQ(Text(out + "/docs/b.txt"), std::string(5000, 'b'));
  EXPECT_TRUE(std::filesystem::is_directory(out + "/empty"));
}

// The sample's members below folder (relative, ending with "/", or empty),
// with every folder on the way to them.
static std::set<std::string> SampleEntries(const std::string& folder) {
  std::set<std::string> entries;
  for (size_t at = folder.find('/'); at != std::string::npos; at = folder.find('/', at + 1)) {
    entries.insert(folder.substr(0, at));
  }
  for (const char* member : {"a.txt", "docs", "docs/b.txt", "empty"}) entries.insert(folder + member);
  return entries;
}

// Without -d: the current folder, and below it the archive's own folder
// when it is relative and stays below; a folder that climbs out or is
// absolute gives only its last name there. Nothing lands anywhere else:
// the run is two levels below the base folder, and every entry below the
// base is listed.
TEST(ExtractCommand, DefaultFolder) {
  struct Default {
    const char* folder;     // given to the build
    std::string where;      // below the current folder
    std::string err;
  };
  const std::string note = "fardel-sfx: the archive's folder ";
  const std::vector<Default> defaults = {
      {"Sample\\Files", "Sample/Files/", ""},
      {"Sample/Files/", "Sample/Files/", ""},
      {"C:\\Program Files\\Sample", "Sample/",
       note + "C:\\Program Files\\Sample is absolute (it names a drive); unpacking into ./Sample\n"},
      {"C:Sample", "Sample/", note + "C:Sample is absolute (it names a drive); unpacking into ./Sample\n"},
      {"C:\\", "", note + "C:\\ is absolute (it names a drive); unpacking into the current folder\n"},
      {"\\\\server\\share", "share/",
       note + "\\\\server\\share is absolute (a network path); unpacking into ./share\n"},
      {"\\Tools\\App.", "App/",
       note + "\\Tools\\App. is absolute (the root of the current drive); unpacking into ./App\n"},
      {"..\\.config\\autostart", "autostart/",
       note + "..\\.config\\autostart climbs out of the folder it is run in; unpacking into ./autostart\n"},
      {"..\\..\\escaped", "escaped/",
       note + "..\\..\\escaped climbs out of the folder it is run in; unpacking into ./escaped\n"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\tmp\\x", "x/",
       note + "..\\..\\..\\..\\..\\..\\..\\..\\tmp\\x climbs out of the folder it is run in; unpacking into ./x\n"},
      {"a\\..\\..\\b", "b/", note + "a\\..\\..\\b climbs out of the folder it is run in; unpacking into ./b\n"},
      {"a\\...\\b", "b/", note + "a\\...\\b climbs out of the folder it is run in; unpacking into ./b\n"},
      {"..\\..", "", note + "..\\.. climbs out of the folder it is run in; unpacking into the current folder\n"},
  };
  for (const Default& d : defaults) {
    SCOPED_TRACE(d.folder);
    Built built = BuildSample({"--folder", d.folder});
    std::string base = MakeTempFolder();
    std::string here = base + "/a/dl";
    std::filesystem::create_directories(here);
    ToolRun run = RunWithInput({"extract", built.file}, "", here);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, d.err);
    EXPECT_EQ(Text(here + "/" + d.where + "a.txt"), "alpha\n");
    std::set<std::string> expected = {"a", "a/dl"};
    for (const std::string& entry : SampleEntries(d.where)) expected.insert("a/dl/" + entry);
    EXPECT_EQ(FilesBelow(base), expected);
  }
}

// A member's deflate data that the inflater turns down is named as such,
// not as a CRC-32 mismatch against what little was decoded; extract stops
// there as the stub does, the file it made holding nothing.
TEST(ExtractCommand, InvalidDeflateDataIsNamed) {
  struct Damage {
    const char* what;
    std::vector<uint8_t> start;   // written over the first bytes of docs/b.txt's data
  };
  const std::vector<Damage> damages = {
      {"a block of type 3", {0x07}},
      {"a stored block whose NLEN is not LEN's complement", {0x01, 0x05, 0x00, 0x00, 0x00}},
      {"a dynamic block of 288 literal/length codes", {0xFD}},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Built built = BuildSample();
    std::vector<uint8_t> bytes = ReadFile(built.file);
    for (const WalkedMember& m : WalkZip(bytes, HeaderOf(bytes).ZipStart).members) {
      if (m.name != "docs/b.txt") continue;
      ASSERT_EQ(m.method, ZIP_METHOD_DEFLATED);
      uint32_t data = m.offset + LOCAL_HEADER_SIZE + m.name.size() + GetLe16(&bytes[m.offset + LOCAL_EXTRA_LENGTH]);
      std::copy(d.start.begin(), d.start.end(), bytes.begin() + data);
    }
    std::string file = built.folder + "/damaged.exe";
    WriteFile(file, bytes);
    ToolRun tested = RunFardelSfx({"test", file});
    EXPECT_EQ(tested.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(tested.err, "fardel-sfx: docs/b.txt: invalid deflate data\nfardel-sfx: 1 of 2 members failed\n");
    std::string out = built.folder + "/out";
    ToolRun extracted = RunFardelSfx({"extract", file, "-d", out});
    EXPECT_EQ(extracted.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(extracted.err, "fardel-sfx: ZIP damaged: file " + out +
                                 "/docs/b.txt: invalid deflate data.  Possible cause: file transfer error.\n"
                                 "fardel-sfx: Unzip Aborted\n");
    EXPECT_EQ(FilesBelow(out), (std::set<std::string>{"a.txt", "docs", "docs/b.txt"}));
    EXPECT_EQ(Text(out + "/docs/b.txt"), "");
  }
}

TEST(ExtractCommand, ExistingFiles) {
  struct Choice {
    const char* what;
    std::vector<std::string> options;
    std::string input;         // typed answers
    int exitCode;
    std::string a;             // a.txt afterwards
    std::string errTail;       // the end of stderr
  };
  // Only a.txt exists beforehand, so one answer settles the run. Declining a file lets the run
  // finish with EXIT_FILES_KEPT, while cancelling, or reaching the end of the input without an
  // answer, aborts it with EXIT_RUN_FAILED.
  const std::vector<Choice> choices = {
      {"--overwrite", {"--overwrite"}, "", EXIT_DONE, "alpha\n", ""},
      {"--no-overwrite", {"--no-overwrite"}, "", EXIT_FILES_KEPT, "old\n",
       "fardel-sfx: File OUT/a.txt already exists.  Overwrite file? no\n"},
      {"answered y", {}, "y\n", EXIT_DONE, "alpha\n",
       "File OUT/a.txt already exists.  Overwrite file? [y]es, [n]o, [A]ll, [N]one, [c]ancel: "},
      {"answered n", {}, "n\n", EXIT_FILES_KEPT, "old\n",
       "File OUT/a.txt already exists.  Overwrite file? [y]es, [n]o, [A]ll, [N]one, [c]ancel: "},
      {"answered c", {}, "c\n", EXIT_RUN_FAILED, "old\n", "fardel-sfx: Unzip Aborted\n"},
      {"no answer at all", {}, "", EXIT_RUN_FAILED, "old\n", "fardel-sfx: Unzip Aborted\n"},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.what);
    Built built = BuildSample();
    std::string out = built.folder + "/OUT";
    std::filesystem::create_directories(out);
    WriteFile(out + "/a.txt", std::string("old\n"));
    std::vector<std::string> args = {"extract", built.file, "-d", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = RunWithInput(args, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(Text(out + "/a.txt"), c.a);
    std::string tail = c.errTail;
    size_t at = tail.find("OUT/");
    // Three characters are replaced, which keeps the slash. This is done once and not in a loop,
    // because the real path ends in OUT too and would be found again without end.
    if (at != std::string::npos) tail.replace(at, 3, out);
    // Guards the subtraction below, which would wrap around if stderr were shorter than the tail.
    // An empty tail matches whatever was printed.
    ASSERT_GE(run.err.size(), tail.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail);
  }
}

TEST(ExtractCommand, TestWritesNothing) {
  Built built = BuildSample();
  std::string here = MakeTempFolder();
  ToolRun run = RunWithInput({"test", built.file}, "", here);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "2 files tested, every CRC-32 matched\n");
  EXPECT_TRUE(std::filesystem::is_empty(here));
}

TEST(ExtractCommand, FailuresAndRefusals) {
  // Stored, so that the flipped bit is a CRC-32 mismatch and nothing else.
  Built plain = BuildSample({"--level", "0"});
  std::vector<uint8_t> damaged = ReadFile(plain.file);
  for (const WalkedMember& m : WalkZip(damaged, HeaderOf(damaged).ZipStart).members) {
    if (m.name != "docs/b.txt") continue;
    uint32_t data = m.offset + LOCAL_HEADER_SIZE + m.name.size() + GetLe16(&damaged[m.offset + LOCAL_EXTRA_LENGTH]);
    damaged[data + m.packedSize / 2] ^= 0x01;
  }
  std::string damagedFile = plain.folder + "/damaged.exe";
  WriteFile(damagedFile, damaged);
  std::string notSfx = plain.folder + "/src/a.txt";
  // The program looks its own path up with FindFirstFile, to which * and ?
  // are wildcards: such a path is not one it can be run from.
  std::string wildcard = plain.folder + "/setup*.exe";
  std::filesystem::copy_file(plain.file, wildcard);

  struct Failure {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  const std::vector<Failure> failures = {
      {"damaged member", {"test", damagedFile}, EXIT_RUN_FAILED, "CRC_MESSAGE"},
      {"damaged member, extracted", {"extract", damagedFile, "-d", plain.folder + "/out"}, EXIT_RUN_FAILED,
       "CRC_MESSAGE"},
      {"not a self-extractor", {"test", notSfx}, EXIT_BAD_STUB,
       "fardel-sfx: " + notSfx + ": not a self-extractor (no header record)\n"},
      {"missing file", {"test", plain.folder + "/none.exe"}, EXIT_UNREADABLE,
       "fardel-sfx: " + plain.folder + "/none.exe: No such file or directory\n"},
      {"two files", {"test", plain.file, plain.file}, EXIT_USAGE, "fardel-sfx: test takes one FILE.exe or one set's DIR\n"},
      {"both overwrite choices", {"extract", plain.file, "--overwrite", "--no-overwrite"}, EXIT_USAGE,
       "fardel-sfx: --overwrite and --no-overwrite exclude each other\n"},
      {"a file whose path holds *", {"test", wildcard}, EXIT_USAGE,
       "fardel-sfx: " + wildcard + ": the file path holds a wildcard (* or ?)\n"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    ToolRun run = RunFardelSfx(f.args);
    EXPECT_EQ(run.exitCode, f.exitCode);
    if (f.err == "CRC_MESSAGE" && f.args[0] == "test") {
      // test names the member and goes on; extract stops as the program does.
      EXPECT_EQ(run.err.find("fardel-sfx: docs/b.txt: bad CRC-32 (stored "), 0u) << run.err;
      EXPECT_EQ(Lines(run.err).back(), "fardel-sfx: 1 of 2 members failed") << run.err;
    } else if (f.err == "CRC_MESSAGE") {
      EXPECT_EQ(run.err.find("fardel-sfx: ZIP damaged: file " + plain.folder + "/out/docs/b.txt: Bad CRC "), 0u) << run.err;
      EXPECT_EQ(Lines(run.err).back(), "fardel-sfx: Unzip Aborted") << run.err;
    } else {
      EXPECT_EQ(run.err, f.err);
    }
  }
}

TEST(ExtractCommand, SpannedAndUnfinishedFilesAreRefused) {
  Built spanned = BuildSample({"--spanned-alone"});
  ToolRun run = RunFardelSfx({"extract", spanned.file, "-d", spanned.folder + "/out"});
  EXPECT_EQ(run.exitCode, EXIT_UNSUPPORTED);
  EXPECT_EQ(run.err, "fardel-sfx: " + spanned.file +
                         ": one volume of a disk-spanned set: give the set's folder, the one that holds disk1, disk2, "
                         "...\n");
  EXPECT_FALSE(FileExists(spanned.folder + "/out"));

  Built unfinished = BuildSample({"--incomplete"});
  run = RunFardelSfx({"test", unfinished.file});
  EXPECT_EQ(run.exitCode, EXIT_BAD_STUB);
  EXPECT_EQ(run.err, "fardel-sfx: " + unfinished.file +
                         ": This is an incomplete self-extractor; please re-create the file and try again.\n");
}

// Writes name over every place of standIn (of the same length) in file:
// the local and the central name of a member.
static void RenameMember(const std::string& file, const std::string& standIn, const std::string& name) {
  std::vector<uint8_t> bytes = ReadFile(file);
  int places = 0;
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), standIn.begin(), standIn.end())) != bytes.end();) {
    // copy returns the position behind the new name, where the search goes on. Equal length
    // matters because the name lengths in the headers and every later offset stay as they are.
    at = std::copy(name.begin(), name.end(), at);
    ++places;
  }
  ASSERT_EQ(places, 2) << standIn;
  WriteFile(file, bytes);
}

// Names that the host could write but Windows cannot hold: extract and
// test stop at them exactly as the stub does, with its message, after the
// member before; the member after is never reached. The builder refuses
// to copy such an archive, so the name is written into the built file in
// place of a harmless one.
TEST(ExtractCommand, NamesWindowsCannotHoldStopExtractAndTest) {
  // Each pair has equal lengths, as RenameMember needs. The rows cover a device name with an
  // extension, one inside a folder, a colon and a question mark.
  const std::pair<std::string, std::string> cases[] = {
      {"nux.txt", "nul.txt"}, {"sub/COMX", "sub/COM1"}, {"a.txt_evil", "a.txt:evil"}, {"what_.txt", "what?.txt"}};
  for (const auto& [standIn, name] : cases) {
    SCOPED_TRACE(name);
    std::string folder = MakeTempFolder();
    ASSERT_TRUE(RunPython("import zipfile\nwith zipfile.ZipFile('" + folder + "/in.zip', 'w') as z:\n"
                          "    z.writestr('before.txt', 'before')\n"
                          "    z.writestr('" + standIn + "', 'elsewhere')\n"
                          "    z.writestr('after.txt', 'after')\n"));
    std::string file = folder + "/hostile.exe";
    ToolRun built = RunFardelSfx({"build", "-q", "--stub", WriteFakeStub(folder), "-o", file, "--zip", folder + "/in.zip"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    RenameMember(file, standIn, name);
    std::string stop = "fardel-sfx: File name \"" + name +
                       "\" names a device or holds a character that Windows does not allow, unzip operation "
                       "cancelled.\nfardel-sfx: Unzip Aborted\n";
    ToolRun extracted = RunFardelSfx({"extract", file, "-d", folder + "/out"});
    EXPECT_EQ(extracted.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(extracted.err, stop);
    // Folders are listed as well, so a sub created for sub/COM1 would fail the comparison just as
    // after.txt would.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder + "/out")) {
      written.push_back(std::filesystem::relative(entry.path(), folder + "/out").string());
    }
    EXPECT_EQ(written, std::vector<std::string>{"before.txt"});
    ToolRun tested = RunFardelSfx({"test", file});
    EXPECT_EQ(tested.exitCode, EXIT_RUN_FAILED);
    // Here test stops with the same text as extract, whereas after a bad CRC-32 it goes on to the
    // next member.
    EXPECT_EQ(tested.err, stop);
  }
}

// Archives with encrypted members, made by zip and copied in.
TEST(ExtractCommand, Passwords) {
  if (!ProgramAvailable("zip", {"-v"})) GTEST_SKIP() << "zip is not installed";
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/secret.txt", std::string("behind a password\n"));
  ToolRun zipped = RunProgramIn(folder, "zip", {"-q", "-e", "-P", "sesame", "enc.zip", "secret.txt"});
  ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
  std::string file = folder + "/enc.exe";
  ToolRun built = RunFardelSfx({"build", "-q", "--stub", WriteFakeStub(folder), "-o", file, "--zip", folder + "/enc.zip"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  WriteFile(folder + "/right", std::string("sesame\n"));

  struct Attempt {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    std::string err;
  };
  const std::vector<Attempt> attempts = {
      {"password file", {"extract", file, "-d", folder + "/out1", "--password-file", folder + "/right"}, "", EXIT_DONE, ""},
      {"typed password", {"extract", file, "-d", folder + "/out2"}, "sesame\n", EXIT_DONE, "Password: \n"},
      {"no password typed", {"test", file}, "", EXIT_RUN_FAILED,
       "Password: \nfardel-sfx: secret.txt: No password specified\nfardel-sfx: 1 of 1 member failed\n"},
  };
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.what);
    ToolRun run = RunWithInput(a.args, a.input);
    EXPECT_EQ(run.exitCode, a.exitCode);
    EXPECT_EQ(run.err, a.err);
  }
  EXPECT_EQ(Text(folder + "/out1/secret.txt"), "behind a password\n");
  EXPECT_EQ(Text(folder + "/out2/secret.txt"), "behind a password\n");
}
