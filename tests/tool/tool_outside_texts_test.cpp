// Texts from outside the tool on the terminal, and the small inputs of
// which a command needs a line. Member names, labels and paths that hold
// controls (ESC, BEL, the C1 CSI), DEL, bytes that are not UTF-8,
// bidirectional controls or line separators are printed escaped by every
// command and in every message (\xNN, \uNNNN), the program's own line
// breaks alone kept; a password file is read no further than its first
// line, from a file, /dev/zero, a pipe or /dev/stdin alike; a disk's label
// file that is not a regular file is refused unread. Every run that could
// hang goes through timeout(1), so that a regression fails rather than
// hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace fs = std::filesystem;

namespace {

const char TOOL[] = FARDEL_BINARY_DIR "/fardel-sfx";
// timeout(1)'s exit code when the run had to be stopped.
constexpr int TIMED_OUT = 124;
const char GUARD_SECONDS[] = "20";

// The tool with args, stopped after GUARD_SECONDS.
ToolRun RunGuarded(const std::vector<std::string>& args) {
  std::vector<std::string> guarded = {"-k", "2", GUARD_SECONDS, TOOL};
  guarded.insert(guarded.end(), args.begin(), args.end());
  return RunProgram("timeout", guarded);
}

// A shell line run by bash under the same guard: $0 is the tool, $1... the
// words after it.
ToolRun RunShellGuarded(const std::string& line, const std::vector<std::string>& words) {
  std::vector<std::string> args = {"-k", "2", GUARD_SECONDS, "bash", "-c", line, TOOL};
  args.insert(args.end(), words.begin(), words.end());
  return RunProgram("timeout", args);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A name the builder would refuse gets into a built file as a stand-in
// of its length (its index and 'Q's), replaced in both headers after the
// build.
struct Member {
  std::string name;   // as it is to be stored
  uint16_t flags;
  std::string content;
};

std::string StandIn(size_t index, const std::string& name) { return std::to_string(index) + std::string(name.size(), 'Q'); }

// A self-extractor on the fake stub of members, stored, built from an
// archive by hand.
std::string BuildMembers(const std::string& folder, const std::vector<Member>& members) {
  std::vector<ZipMember> zipped;
  for (size_t index = 0; index < members.size(); ++index) {
    ZipMember m;
    m.name = StandIn(index, members[index].name);
    m.flags = members[index].flags;
    m.content = Bytes(members[index].content);
    zipped.push_back(m);
  }
  WriteFile(folder + "/in.zip", BuildZip(zipped));
  std::string file = folder + "/names.exe";
  ToolRun run = RunFardelSfx({"build", "-q", "-o", file, "--stub", WriteFakeStub(folder), "--zip", folder + "/in.zip"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<uint8_t> bytes = ReadFile(file);
  std::string text(bytes.begin(), bytes.end());
  for (size_t index = 0; index < members.size(); ++index) {
    std::string name = members[index].name + std::to_string(index);
    std::string standIn = StandIn(index, members[index].name);
    EXPECT_EQ(Replaced(text, standIn, name).size(), text.size());
    text = Replaced(text, standIn, name);
  }
  WriteFile(file, std::vector<uint8_t>(text.begin(), text.end()));
  return file;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08x", value);
  return text;
}

uint32_t Crc(const std::string& text) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

const char NOT_ALLOWED_END[] =
    "\" names a device or holds a character that Windows does not allow, unzip operation cancelled.\n";
const char NOT_UTF8_END[] =
    "\": its name is not valid UTF-8, or has characters that the code page of this system lacks.\n";

}  // namespace

// Names that unpack, each shown escaped in the member lines of test -v and
// extract -v, and unpacked under its own bytes. (Each name gets its index
// after it.)
TEST(ToolOutsideTexts, MemberLinesOfTestAndExtractAreEscaped) {
  struct Case {
    const char* what;
    std::string stored;   // flagged as UTF-8
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"the C1 control CSI", "csi\xC2\x9B[2J.txt", "csi\\xc2\\x9b[2J.txt"},
      {"DEL", "del\x7F.txt", "del\\x7f.txt"},
      {"right-to-left override", "invoice\xE2\x80\xAEtxt.exe", "invoice\\u202etxt.exe"},
      {"embeddings and their end", "\xE2\x80\xAA" "e\xE2\x80\xAB" "f\xE2\x80\xAC.txt", "\\u202ae\\u202bf\\u202c.txt"},
      {"left-to-right override", "o\xE2\x80\xAD.txt", "o\\u202d.txt"},
      {"isolates", "\xE2\x81\xA6i\xE2\x81\xA7j\xE2\x81\xA8k\xE2\x81\xA9.txt", "\\u2066i\\u2067j\\u2068k\\u2069.txt"},
      {"line and paragraph separators", "l\xE2\x80\xA8p\xE2\x80\xA9.txt", "l\\u2028p\\u2029.txt"},
      {"other characters as they are", "caf\xC3\xA9 \xF0\x9F\x98\x80.txt", "caf\xC3\xA9 \xF0\x9F\x98\x80.txt"},
  };
  std::string folder = MakeTempFolder();
  std::vector<Member> members;
  std::string tests, unpacks;   // the lines of test -v and of extract
  for (size_t index = 0; index < cases.size(); ++index) {
    members.push_back({cases[index].stored, ZIP_FLAG_UTF8_NAME, "x"});
    tests += "    testing: " + cases[index].shown + std::to_string(index) + "   OK\n";
    unpacks += "  unpacking: " + cases[index].shown + std::to_string(index) + "\n";
  }
  std::string file = BuildMembers(folder, members);
  std::string count = std::to_string(cases.size());

  ToolRun tested = RunGuarded({"test", "-v", file});
  EXPECT_EQ(tested.exitCode, EXIT_DONE) << tested.err;
  EXPECT_EQ(tested.out, "code page 1252 (OEM 437)\n" + tests + count + " files tested, every CRC-32 matched\n");
  EXPECT_EQ(tested.err, "");

  ToolRun extracted = RunGuarded({"extract", "-v", "-d", folder + "/out", file});
  EXPECT_EQ(extracted.exitCode, EXIT_DONE) << extracted.err;
  EXPECT_EQ(extracted.out, "code page 1252 (OEM 437)\nunpacking into " + folder + "/out\n" + unpacks + count +
                               " file(s) unzipped successfully\n");
  EXPECT_EQ(extracted.err, "");
  for (size_t index = 0; index < cases.size(); ++index) {
    SCOPED_TRACE(cases[index].what);
    EXPECT_TRUE(FileExists(folder + "/out/" + cases[index].stored + std::to_string(index)));
  }

  // The overwrite question and its answer name the file escaped too.
  ToolRun kept = RunGuarded({"extract", "--no-overwrite", "-d", folder + "/out", file});
  EXPECT_EQ(kept.exitCode, EXIT_FILES_KEPT);
  std::string questions;
  for (size_t index = 0; index < cases.size(); ++index) {
    questions += "fardel-sfx: File " + folder + "/out/" + cases[index].shown + std::to_string(index) +
                 " already exists.  Overwrite file? no\n";
  }
  EXPECT_EQ(kept.err, questions);

  // info lists them so as well; --names keeps its own form for scripts,
  // the characters as they are and only the controls escaped.
  ToolRun info = RunGuarded({"info", file});
  EXPECT_EQ(info.exitCode, EXIT_DONE) << info.err;
  EXPECT_NE(info.out.find("  invoice\\u202etxt.exe2\n"), std::string::npos) << info.out;
  ToolRun names = RunGuarded({"info", "--names", file});
  EXPECT_EQ(names.exitCode, EXIT_DONE);
  EXPECT_EQ(Lines(names.out)[0], "csi\\xc2\\x9b[2J.txt0");
  EXPECT_EQ(Lines(names.out)[2], "invoice\xE2\x80\xAEtxt.exe2");
}

// Names that stop the run: the program's message names them escaped,
// on one line whatever they hold, in test and in extract alike.
TEST(ToolOutsideTexts, MessagesThatNameAMemberAreEscaped) {
  struct Case {
    const char* what;
    std::string stored;
    uint16_t flags;
    std::string message;   // the program's, after "fardel-sfx: "
  };
  const std::vector<Case> cases = {
      {"a title, a bell and a clear screen", "\x1B]0;owned\x07\x1B[2J.txt", 0,
       "File name \"\\x1b]0;owned\\x07\\x1b[2J.txt1" + std::string(NOT_ALLOWED_END)},
      {"a line break that would forge a line", "x\nfardel-sfx: wrote all.txt", 0,
       "File name \"x\\x0afardel-sfx: wrote all.txt1" + std::string(NOT_ALLOWED_END)},
      {"a carriage return and a backspace", "a\rb\b.txt", 0, "File name \"a\\x0db\\x08.txt1" + std::string(NOT_ALLOWED_END)},
      {"bytes that are not UTF-8, flagged as UTF-8", "caf\xA9\xFF.txt", ZIP_FLAG_UTF8_NAME,
       "Cannot unzip \"caf\\xa9\\xff.txt1" + std::string(NOT_UTF8_END)},
      {"an overlong form with an override", "\xC0\xAF\xE2\x80\xAE.txt", ZIP_FLAG_UTF8_NAME,
       "Cannot unzip \"\\xc0\\xaf\\u202e.txt1" + std::string(NOT_UTF8_END)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = MakeTempFolder();
    std::string file = BuildMembers(folder, {{"first.txt", 0, "1"}, {c.stored, c.flags, "x"}, {"after.txt", 0, "2"}});
    const std::string err = "fardel-sfx: " + c.message + "fardel-sfx: Unzip Aborted\n";
    ToolRun tested = RunGuarded({"test", "-v", file});
    EXPECT_EQ(tested.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(tested.out, "code page 1252 (OEM 437)\n    testing: first.txt0   OK\n");
    EXPECT_EQ(tested.err, err);
    ToolRun extracted = RunGuarded({"extract", "-v", "-d", folder + "/out", file});
    EXPECT_EQ(extracted.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(extracted.out, "code page 1252 (OEM 437)\nunpacking into " + folder + "/out\n  unpacking: first.txt0\n");
    EXPECT_EQ(extracted.err, err);
  }
}

// test's own account of a member that failed names it escaped.
TEST(ToolOutsideTexts, TestNamesAFailedMemberEscaped) {
  std::string folder = MakeTempFolder();
  std::string file = BuildMembers(folder, {{"invoice\xE2\x80\xAEtxt.exe", ZIP_FLAG_UTF8_NAME, "x"},
                                           {"\x1B[31mred\xC2\x9B.txt", ZIP_FLAG_UTF8_NAME, "y"}});
  std::vector<uint8_t> bytes = ReadFile(file);
  WalkedZip zip = WalkZip(bytes, HeaderOf(bytes).ZipStart);
  ASSERT_EQ(zip.members.size(), 2u);
  const WalkedMember& first = zip.members[0];
  // Its one byte of data.
  bytes[first.offset + LOCAL_HEADER_SIZE + first.name.size() + GetLe16(&bytes[first.offset + LOCAL_EXTRA_LENGTH])] = 'z';
  WriteFile(file, bytes);
  ToolRun tested = RunGuarded({"test", file});
  EXPECT_EQ(tested.exitCode, EXIT_RUN_FAILED);
  EXPECT_EQ(tested.out, "");
  EXPECT_EQ(tested.err, "fardel-sfx: invoice\\u202etxt.exe0: bad CRC-32 (stored " + Hex(Crc("x")) + ", computed " +
                            Hex(Crc("z")) + ")\n"
                            "fardel-sfx: File name \"\\x1b[31mred\\xc2\\x9b.txt1" + NOT_ALLOWED_END +
                            "fardel-sfx: Unzip Aborted\n");
}

// The builder's own lines: the members it lists, and the names it refuses.
TEST(ToolOutsideTexts, BuildListsAndRefusesNamesEscaped) {
  std::string folder = MakeTempFolder();
  fs::create_directories(folder + "/t");
  for (const char* name : {"csi\xC2\x9B.txt", "del\x7F.txt", "invoice\xE2\x80\xAEtxt.exe"}) {
    WriteFile(folder + "/t/" + name, std::string("x"));
  }
  ToolRun listed = RunGuarded({"build", "-v", "-o", folder + "/out.exe", "--stub", WriteFakeStub(folder), folder + "/t"});
  EXPECT_EQ(listed.exitCode, EXIT_DONE) << listed.err;
  std::vector<std::string> members;
  for (const std::string& line : Lines(listed.out)) {
    if (line.rfind("  member ", 0) == 0) members.push_back(line);
  }
  EXPECT_EQ(members, (std::vector<std::string>{"  member   t/", "  member   t/csi\\xc2\\x9b.txt (1 byte)",
                                               "  member   t/del\\x7f.txt (1 byte)",
                                               "  member   t/invoice\\u202etxt.exe (1 byte)"}));

  struct Case {
    const char* what;
    std::string name;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"an escape sequence", "\x1B[2J\x07.txt", "\\x1b[2J\\x07.txt"},
      {"a line break", "a\nb.txt", "a\\x0ab.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string work = MakeTempFolder();
    fs::create_directories(work + "/t");
    WriteFile(work + "/t/" + c.name, std::string("x"));
    ToolRun refused = RunGuarded({"build", "-q", "-o", work + "/out.exe", "--stub", WriteFakeStub(work), work + "/t"});
    EXPECT_EQ(refused.exitCode, EXIT_UNSUPPORTED);
    EXPECT_EQ(refused.err, "fardel-sfx: input names that Windows cannot hold as files:\n  \"" + work + "/t/" + c.shown +
                               "\": holds a character that Windows does not allow in file names\n");
    EXPECT_FALSE(FileExists(work + "/out.exe"));
  }
}

namespace {

const char PASSWORD[] = "secret";
const char WEAK[] =
    "fardel-sfx: warning: traditional ZIP encryption only deters casual reading: it falls to a known-plaintext "
    "attack and is no protection for secrets\n";

struct Encrypted {
  std::string work;
  std::string file;   // work/enc.exe, its one member encrypted with PASSWORD
};

Encrypted BuildEncrypted() {
  Encrypted built{MakeTempFolder(), ""};
  built.file = built.work + "/enc.exe";
  fs::create_directories(built.work + "/p");
  WriteFile(built.work + "/p/a.txt", std::string("alpha\n"));
  WriteFile(built.work + "/password", std::string(PASSWORD) + "\n");
  ToolRun run = RunFardelSfx({"build", "-q", "-o", built.file, "--stub", WriteFakeStub(built.work), "--password-file",
                              built.work + "/password", built.work + "/p"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return built;
}

}  // namespace

// Every command takes a password file by the one rule: its first line,
// without LF or CR LF, of 1 to 254 printable ASCII characters, and reads
// no more of it than that line can take.
TEST(ToolOutsideTexts, PasswordFilesOfEveryKind) {
  const Encrypted built = BuildEncrypted();
  const std::string w = built.work;
  WriteFile(w + "/crlf", std::string(PASSWORD) + "\r\nsecond line\n");
  WriteFile(w + "/unended", std::string(PASSWORD));
  WriteFile(w + "/longest", std::string(254, 'k') + "\r\n");
  WriteFile(w + "/over", std::string(255, 'k') + "\n");
  WriteFile(w + "/megabyte", std::string(1 << 20, 'k') + "\n");
  WriteFile(w + "/inner-cr", std::string("sec\rret\n"));
  WriteFile(w + "/empty", std::string());
  WriteFile(w + "/blank", std::string("\n") + PASSWORD + "\n");
  WriteFile(w + "/wrong", std::string("public\n"));
  fs::create_directories(w + "/folder");
  auto longer = [](const std::string& path) {
    return "fardel-sfx: " + path + ": the password is longer than 254 characters\n";
  };
  const std::string notAscii = ": the password has a character that is not printable ASCII\n";
  struct Case {
    const char* what;
    std::string file;
    bool right;         // it holds PASSWORD
    int exitCode;       // of test and extract; of build too when the file is refused
    std::string err;    // of every command, when the file is refused
  };
  const std::vector<Case> cases = {
      {"a line with LF", w + "/password", true, EXIT_DONE, ""},
      {"a line with CR LF", w + "/crlf", true, EXIT_DONE, ""},
      {"a line without a line break", w + "/unended", true, EXIT_DONE, ""},
      {"254 characters and CR LF", w + "/longest", false, EXIT_RUN_FAILED, ""},
      {"255 characters", w + "/over", false, EXIT_USAGE, longer(w + "/over")},
      {"a line of a megabyte", w + "/megabyte", false, EXIT_USAGE, longer(w + "/megabyte")},
      {"/dev/zero", "/dev/zero", false, EXIT_USAGE, longer("/dev/zero")},
      {"a CR inside the line", w + "/inner-cr", false, EXIT_USAGE, "fardel-sfx: " + w + "/inner-cr" + notAscii},
      {"an empty file", w + "/empty", false, EXIT_USAGE, "fardel-sfx: " + w + "/empty: the password is empty\n"},
      {"an empty first line", w + "/blank", false, EXIT_USAGE, "fardel-sfx: " + w + "/blank: the password is empty\n"},
      {"a folder", w + "/folder", false, EXIT_UNREADABLE, "fardel-sfx: " + w + "/folder: Is a directory\n"},
      {"no such file", w + "/none", false, EXIT_UNREADABLE, "fardel-sfx: " + w + "/none: No such file or directory\n"},
      {"the wrong password", w + "/wrong", false, EXIT_RUN_FAILED, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool refused = c.exitCode != EXIT_DONE && c.exitCode != EXIT_RUN_FAILED;
    // A wrong password is told by the encryption header's check byte, which
    // lets one in 256 through to a CRC-32 that does not match.
    bool wrong = !refused && !c.right;
    ToolRun tested = RunGuarded({"test", "--password-file", c.file, built.file});
    EXPECT_EQ(tested.exitCode, c.exitCode);
    EXPECT_EQ(tested.out, c.right ? "1 file tested, every CRC-32 matched\n" : "");
    if (wrong) {
      EXPECT_TRUE(EndsWith(tested.err, "fardel-sfx: 1 of 1 member failed\n")) << tested.err;
    } else {
      EXPECT_EQ(tested.err, c.err);
    }
    std::string out = MakeTempFolder();
    ToolRun extracted = RunGuarded({"extract", "-q", "--password-file", c.file, "-d", out, built.file});
    EXPECT_EQ(extracted.exitCode, c.exitCode);
    if (wrong) {
      EXPECT_TRUE(EndsWith(extracted.err, "fardel-sfx: Unzip Aborted\n")) << extracted.err;
    } else {
      EXPECT_EQ(extracted.err, c.err);
    }
    EXPECT_EQ(FileExists(out + "/p/a.txt"), c.right);
    ToolRun build = RunGuarded({"build", "-q", "-o", out + "/new.exe", "--stub", WriteFakeStub(out), "--password-file",
                                c.file, w + "/p"});
    EXPECT_EQ(build.exitCode, refused ? c.exitCode : EXIT_DONE);
    EXPECT_EQ(build.err, refused ? c.err : WEAK);
    EXPECT_EQ(FileExists(out + "/new.exe"), !refused);
  }
}

// A pipe serves as well: a process substitution, or standard input, where
// the line after the password is left for the overwrite question.
TEST(ToolOutsideTexts, PasswordFilesThatArePipes) {
  const Encrypted built = BuildEncrypted();
  std::string out = MakeTempFolder();
  ToolRun substituted = RunShellGuarded("\"$0\" test --password-file <(printf 'secret\\n') \"$1\"", {built.file});
  EXPECT_EQ(substituted.exitCode, EXIT_DONE) << substituted.err;
  EXPECT_EQ(substituted.out, "1 file tested, every CRC-32 matched\n");
  EXPECT_EQ(substituted.err, "");

  ToolRun endless = RunShellGuarded("\"$0\" test --password-file <(cat /dev/zero) \"$1\"", {built.file});
  EXPECT_EQ(endless.exitCode, EXIT_USAGE);
  EXPECT_TRUE(EndsWith(endless.err, " is longer than 254 characters\n")) << endless.err;

  ToolRun stdinFile = RunShellGuarded("printf 'secret\\r\\n' | \"$0\" extract -q --password-file /dev/stdin -d \"$2\" \"$1\"",
                                      {built.file, out});
  EXPECT_EQ(stdinFile.exitCode, EXIT_DONE) << stdinFile.err;
  EXPECT_EQ(stdinFile.err, "");
  WriteFile(out + "/p/a.txt", std::string("earlier\n"));
  ToolRun shared = RunShellGuarded("printf 'secret\\ny\\n' | \"$0\" extract -q --password-file /dev/stdin -d \"$2\" \"$1\"",
                                   {built.file, out});
  EXPECT_EQ(shared.exitCode, EXIT_DONE) << shared.err;
  EXPECT_EQ(shared.err, "File " + out + "/p/a.txt already exists.  Overwrite file? [y]es, [n]o, [A]ll, [N]one, [c]ancel: ");
  std::vector<uint8_t> content = ReadFile(out + "/p/a.txt");
  EXPECT_EQ(std::string(content.begin(), content.end()), "alpha\n");
}

namespace {

struct SpannedSet {
  std::string work;
  std::string folder;   // work/set: disk1, disk2
};

// p/big.txt, stored, over two 1536-byte disks.
SpannedSet BuildTwoDisks() {
  SpannedSet set{MakeTempFolder(), ""};
  set.folder = set.work + "/set";
  fs::create_directories(set.work + "/p");
  WriteFile(set.work + "/p/big.txt", std::string(1200, 'b'));
  ToolRun run = RunFardelSfx({"build", "-q", "--level", "0", "--stub", WriteFakeStub(set.work), "-o",
                              set.folder + "/SETUP.EXE", "--volumes", "1536", set.work + "/p"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_directory(set.folder + "/disk2"));
  return set;
}

// The program's message, on one line after the disk in the drive; <set>
// stands for the set's folder.
const char BAD_LABEL[] =
    "fardel-sfx: <set>/disk2: The disk in the drive appears to be missing or has an incorrect label. Insert disk "
    "number 2.\n";

}  // namespace

// Disk 2's label file as something else than a regular file with the
// right label: the run ends with the program's message and a line that
// says why, at once; info lists the disk so.
TEST(ToolOutsideTexts, LabelFilesThatAreNoLabel) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;   // of disk2/.windows-label
    std::string why;      // after "fardel-sfx: "; <set> stands for the set's folder
    std::string listed;   // info's label on the disk line
  };
  const std::vector<Case> cases = {
      {"a FIFO without a writer", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "<set>/disk2/.windows-label: not a regular file", "label unreadable (<set>/disk2/.windows-label: not a regular file)"},
      {"a folder", [](const std::string& path) { fs::create_directories(path); },
       "<set>/disk2/.windows-label: not a regular file", "label unreadable (<set>/disk2/.windows-label: not a regular file)"},
      {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
       "<set>/disk2/.windows-label: not a regular file", "label unreadable (<set>/disk2/.windows-label: not a regular file)"},
      {"a label of escape sequences",
       [](const std::string& path) { WriteFile(path, std::string("\x1B[2J\x1B]0;t\x07\xE2\x80\xAE\r\nPKBACK# 002\n")); },
       "<set>/disk2: labelled \"\\x1b[2J\\x1b]0;t\\x07\\u202e\", where disk 2 needs \"PKBACK# 002\"",
       "label \"\\x1b[2J\\x1b]0;t\\x07\\u202e\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpannedSet set = BuildTwoDisks();
    std::string label = set.folder + "/disk2/.windows-label";
    ASSERT_TRUE(fs::remove(label));
    c.make(label);
    const std::string err = Replaced(BAD_LABEL + ("fardel-sfx: " + c.why + "\n"), "<set>", set.folder) +
                            "fardel-sfx: Unzip Aborted\n";
    ToolRun tested = RunGuarded({"test", set.folder});
    EXPECT_EQ(tested.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(tested.out, "");
    EXPECT_EQ(tested.err, err);
    ToolRun extracted = RunGuarded({"extract", "-q", "-d", set.work + "/out", set.folder});
    EXPECT_EQ(extracted.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(extracted.err, err);
    ToolRun info = RunGuarded({"info", set.folder});
    EXPECT_NE(info.exitCode, TIMED_OUT);
    std::vector<std::string> lines = Lines(info.out);
    ASSERT_GT(lines.size(), 2u) << info.out;
    std::string disk = Replaced("disk             <set>/disk2  " + c.listed + ": SETUP.ZIP ", "<set>", set.folder);
    EXPECT_EQ(lines[2].substr(0, disk.size()), disk);
  }
}

// A disk without a label file stays an unlabelled disk, as before.
TEST(ToolOutsideTexts, ADiskWithoutALabelFileIsUnlabelled) {
  SpannedSet set = BuildTwoDisks();
  ASSERT_TRUE(fs::remove(set.folder + "/disk2/.windows-label"));
  ToolRun tested = RunGuarded({"test", set.folder});
  EXPECT_EQ(tested.exitCode, EXIT_RUN_FAILED);
  EXPECT_EQ(tested.err, Replaced(BAD_LABEL, "<set>", set.folder) + "fardel-sfx: " + set.folder + "/disk2: labelled \"\", where disk 2 needs \"PKBACK# 002\"\n" +
                            "fardel-sfx: Unzip Aborted\n");
}
