// The fardel-sfx command line as GNU tools read theirs, on the real
// executable run by sh: bundled and attached one-letter options, long
// options by unambiguous prefix and with "=", "--", -q and -v, --help and
// --version on every command, "-o -", the refusals of a wrong command
// line with their pointer to the help, the member lines of test and
// extract by whole path, the progress bar on a terminal, counts in the
// singular for one, and the "fardel-sfx: FILE: reason" messages, with the
// system's reason and with the program's messages of several lines.
// Files named "ref.exe" and "built.exe" are the same build of the
// payload, made with the long option forms.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"

namespace fs = std::filesystem;

namespace {

struct FormCase {
  const char* label;
  const char* shell;    // run by sh in the work folder; $T is the tool, $AS runs it as an unprivileged user
  int exitCode;
  const char* out;
  const char* err;
  bool unprivileged = false;   // needs $AS: a file the user may not read
};

const char BUILD_SUMMARY_TO_STDERR[] =
    "fardel-sfx: wrote standard output\n"
    "  stub     1024 bytes (stub.exe)\n"
    "  trailer  5 bytes\n"
    "  members  2 (1 folder), 2 bytes, packed to 2\n"
    "  total    1247 bytes\n";

const char TERMINAL_REFUSAL[] =
    "fardel-sfx: standard output is a terminal: give -o FILE, or send standard output to a file or a pipe\r\n";

// Makes tree/ with an empty file and sub/b.txt, built into t.exe.
#define TREE "mkdir -p tree/sub && : > tree/empty && echo b > tree/sub/b.txt && $T build -q -o t.exe --stub stub.exe tree && "

const FormCase FormCases[] = {
    // Option forms, each giving the same file as the long forms.
    {"bundled -qo", "$T build -qo out.exe --stub stub.exe payload && cmp out.exe ref.exe && echo same", 0, "same\n", ""},
    {"value attached to -o", "$T build -q -oout.exe --stub stub.exe payload && cmp out.exe ref.exe && echo same", 0,
     "same\n", ""},
    {"--name=value", "$T build --quiet --output=out.exe --stub=stub.exe payload && cmp out.exe ref.exe && echo same", 0,
     "same\n", ""},
    {"unambiguous prefixes", "$T build --qui --out out.exe --st stub.exe payload && cmp out.exe ref.exe && echo same", 0,
     "same\n", ""},
    {"options after the operand", "$T build payload --stub stub.exe -q -o out.exe && cmp out.exe ref.exe && echo same",
     0, "same\n", ""},
    {"-- ends the options", "$T build -q -o out.exe --stub stub.exe -- -v && $T test -v out.exe", 0,
     "code page 1252 (OEM 437)\n    testing: -v   OK\n1 file tested, every CRC-32 matched\n", ""},
    {"-o - into a pipe", "$T build -q -o - --stub stub.exe payload | cmp - ref.exe && echo same", 0, "same\n", ""},
    {"-o - with the summary on stderr", "$T build -o - --stub stub.exe payload > out.exe && cmp out.exe ref.exe && echo same",
     0, "same\n", BUILD_SUMMARY_TO_STDERR},
    // -q and -v.
    {"build -v lists the members", "$T build -v -o out.exe --stub stub.exe payload", 0,
     "fardel-sfx: wrote out.exe\n"
     "  stub     1024 bytes (stub.exe)\n"
     "  trailer  5 bytes\n"
     "  members  2 (1 folder), 2 bytes, packed to 2\n"
     "  total    1247 bytes\n"
     "  member   payload/\n"
     "  member   payload/a.txt (2 bytes)\n",
     ""},
    {"extract -q", "$T extract -q built.exe -d out && cat out/payload/a.txt", 0, "a\n", ""},
    {"extract -v", "$T extract -v built.exe -d out", 0,
     "code page 1252 (OEM 437)\nunpacking into out\n   creating: payload/\n  unpacking: payload/a.txt\n"
     "1 file(s) unzipped successfully\n",
     ""},
    {"test -q", "$T test -q built.exe", 0, "", ""},
    {"the last of -q and -v counts", "$T test -q -v built.exe", 0,
     "code page 1252 (OEM 437)\n    testing: payload/   OK\n    testing: payload/a.txt   OK\n"
     "1 file tested, every CRC-32 matched\n",
     ""},
    // What test and extract print: whole paths below the target folder.
    {"test -v names every member by its whole path", TREE "$T test -v t.exe", 0,
     "code page 1252 (OEM 437)\n"
     "    testing: tree/   OK\n"
     "    testing: tree/empty   OK\n"
     "    testing: tree/sub/   OK\n"
     "    testing: tree/sub/b.txt   OK\n"
     "2 files tested, every CRC-32 matched\n",
     ""},
    {"test says what it tested", TREE "$T test t.exe", 0, "2 files tested, every CRC-32 matched\n", ""},
    {"test of one file", "$T test built.exe", 0, "1 file tested, every CRC-32 matched\n", ""},
    {"extract names every member by its whole path", TREE "$T extract t.exe -d out", 0,
     "   creating: tree/\n"
     "  unpacking: tree/empty\n"
     "   creating: tree/sub/\n"
     "  unpacking: tree/sub/b.txt\n"
     "2 file(s) unzipped successfully\n",
     ""},
    {"extract --no-overwrite names each file it keeps",
     "$T extract -q built.exe -d out && $T extract --no-overwrite built.exe -d out", 6,
     "   creating: payload/\n0 file(s) unzipped successfully\n1 existing file kept\n",
     "fardel-sfx: File out/payload/a.txt already exists.  Overwrite file? no\n"},
    {"extract --no-overwrite -q keeps quiet, with the code of kept files",
     "$T extract -q built.exe -d out && $T extract --no-overwrite -q built.exe -d out", 6, "", ""},
    // The progress bar, on standard error when that is a terminal.
    {"the bar with standard output to a file", "script -qec '$T build -o out.exe --stub stub.exe payload > log' /dev/null",
     0,
     "\r[..............................]   0%  0 of 2 bytes\r[##############################] 100%  2 of 2 bytes\r\x1b[K",
     ""},
    {"no bar with standard error to a file",
     "script -qec '$T build -o out.exe --stub stub.exe payload 2> log > /dev/null' /dev/null && cat log", 0, "", ""},
    {"info -q: the exit code alone", "$T info -q built.exe; echo $?; $T info --quiet notsfx.txt; echo $?", 0, "0\n5\n",
     "fardel-sfx: notsfx.txt: not a self-extractor (no header record)\n"},
    {"info -v gives offsets and CRC-32", "$T info -v --stub stub.exe built.exe | grep -A2 '^members'", 0,
     "members          2, read from built.exe\n"
     "      offset    crc-32       packed    unpacked  method    encrypted  modified             name\n"
     "        1029  00000000            0           0  stored    no         2024-03-15 14:30:46  payload/\n",
     ""},
    // --help and --version on every command.
    {"--version on every command", "for c in build info extract test; do $T $c --version; done; $T info --vers", 0,
     "fardel-sfx 1.0.0\nfardel-sfx 1.0.0\nfardel-sfx 1.0.0\nfardel-sfx 1.0.0\nfardel-sfx 1.0.0\n", ""},
    {"-h on every command", "for c in build info extract test; do $T $c -h | head -n 1; done", 0,
     "usage: fardel-sfx build -o OUT.exe [options] FILE-OR-FOLDER...\n"
     "usage: fardel-sfx info [options] FILE.exe\n"
     "usage: fardel-sfx extract [options] FILE.exe\n"
     "usage: fardel-sfx test [options] FILE.exe\n",
     ""},
    // A wrong command line.
    {"unknown long option", "$T build --bogus=1 payload", 2, "", "fardel-sfx: unknown option --bogus\n"
     "Try 'fardel-sfx build --help'.\n"},
    {"unknown one-letter option", "$T info -x built.exe", 2, "", "fardel-sfx: unknown option -x\n"
     "Try 'fardel-sfx info --help'.\n"},
    {"unknown letter in a bundle", "$T build -qx payload", 2, "", "fardel-sfx: unknown option -x\n"
     "Try 'fardel-sfx build --help'.\n"},
    {"ambiguous prefix", "$T build --no payload", 2, "",
     "fardel-sfx: option --no is ambiguous (--no-trailer, --no-crc, --no-end-check)\n"
     "Try 'fardel-sfx build --help'.\n"},
    {"missing value of a long option", "$T build payload --level", 2, "", "fardel-sfx: option --level needs N\n"
     "Try 'fardel-sfx build --help'.\n"},
    {"missing value of -o", "$T build payload -o", 2, "", "fardel-sfx: option --output needs OUT.exe\n"
     "Try 'fardel-sfx build --help'.\n"},
    {"a switch given a value", "$T build --auto=yes payload", 2, "", "fardel-sfx: option --auto takes no value\n"
     "Try 'fardel-sfx build --help'.\n"},
    {"a prefix of a switch given a value", "$T extract --over=1 built.exe", 2, "",
     "fardel-sfx: option --overwrite takes no value\n"
     "Try 'fardel-sfx extract --help'.\n"},
    {"-o - and --volumes", "$T build -q -o - --volumes 1440k --stub stub.exe payload > out.exe", 2, "",
     "fardel-sfx: --volumes writes a set of files: give -o DIR/NAME.EXE, not -o -\n"},
    {"-o - on a terminal", "script -qec '$T build -q -o - --stub stub.exe payload' /dev/null", 2, TERMINAL_REFUSAL, ""},
    {"unknown command", "$T unpack built.exe", 2, "", "fardel-sfx: unknown command unpack\nTry 'fardel-sfx --help'.\n"},
    {"an option before any command", "$T --bogus", 2, "",
     "fardel-sfx: unknown option --bogus\nTry 'fardel-sfx --help'.\n"},
    // Files: "FILE: reason", the system's reason where a call failed.
    {"info of a missing file", "$T info none.exe", 3, "", "fardel-sfx: none.exe: No such file or directory\n"},
    {"info of a folder that is no set", "$T info payload", 5, "",
     "fardel-sfx: payload: a folder, but not a spanned set (no disk1 in it)\n"},
    {"test of a missing file", "$T test none.exe", 3, "", "fardel-sfx: none.exe: No such file or directory\n"},
    {"extract of a folder that is no set", "$T extract payload -d out", 5, "",
     "fardel-sfx: payload: a folder, but not a spanned set (no disk1 in it)\n"},
    {"a missing stub", "$T build -q -o out.exe --stub none.exe payload", 3, "",
     "fardel-sfx: none.exe: No such file or directory\n"},
    {"a missing input", "$T build -q -o out.exe --stub stub.exe none", 3, "",
     "fardel-sfx: none: No such file or directory\n"},
    {"an output in a missing folder", "$T build -q -o none/out.exe --stub stub.exe payload", 3, "",
     "fardel-sfx: none/out.exe: No such file or directory\n"},
    {"an output that is a folder", "$T build -q -o payload --stub stub.exe payload", 3, "",
     "fardel-sfx: payload: Is a directory\n"},
    {"standard output full", "$T build -q -o - --stub stub.exe payload > /dev/full", 3, "",
     "fardel-sfx: standard output: No space left on device\n"},
    {"a name that is not UTF-8", "mkdir bad && : > \"bad/x$(printf '\\377')\" && $T build -q -o b.exe --stub stub.exe bad", 4,
     "", "fardel-sfx: bad/x\\xff: name is not valid UTF-8\n"},
    {"a file path the program takes for wildcards", "$T test 'a*.exe'", 2, "",
     "fardel-sfx: a*.exe: the file path holds a wildcard (* or ?)\n"},
    {"a folder path with a backslash", "$T extract -d 'o\\ut' built.exe", 2, "",
     "fardel-sfx: o\\ut: the folder path holds a backslash\n"},
    {"the program's message of two lines, on one after the file",
     "$T build -q --incomplete -o part.exe --stub stub.exe payload 2> /dev/null; $T test part.exe", 5, "",
     "fardel-sfx: part.exe: This is an incomplete self-extractor; please re-create the file and try again.\n"},
    {"info of an unreadable file", "$AS $T info secret.exe", 3, "", "fardel-sfx: secret.exe: Permission denied\n", true},
    {"an output in a read-only folder", "$AS $T build -q -o locked/out.exe --stub stub.exe payload", 3, "",
     "fardel-sfx: locked/out.exe: Permission denied\n", true},
};

// A work folder every user may enter, with the fake stub, the payload
// folder, a file named "-v", the reference build, a plain text file, an
// unreadable copy of the build and a read-only folder.
std::string MakeFormsFolder() {
  char pattern[] = "/tmp/fardel-forms-XXXXXX";
  std::string work = mkdtemp(pattern);
  fs::permissions(work, fs::perms::all);
  WriteFakeStub(work);
  fs::create_directories(work + "/payload");
  WriteFile(work + "/payload/a.txt", std::string("a\n"));
  SetSampleTime(work + "/payload/a.txt");
  SetSampleTime(work + "/payload");
  WriteFile(work + "/-v", std::string("v\n"));
  WriteFile(work + "/notsfx.txt", std::string("plain text\n"));
  ToolRun ref = RunProgram("sh", {"-c", "cd '" + work + "' && '" FARDEL_BINARY_DIR "/fardel-sfx' build --quiet "
                                  "--output ref.exe --stub stub.exe payload && cp ref.exe built.exe && "
                                  "cp ref.exe secret.exe && chmod 000 secret.exe && mkdir -m 555 locked"});
  EXPECT_EQ(ref.exitCode, 0) << ref.err;
  return work;
}

// How $AS runs the tool as a user without the right to read secret.exe:
// as "nobody" when the tests run as root, directly otherwise; empty when
// root cannot change users here.
std::string UnprivilegedPrefix() {
  if (geteuid() != 0) return " ";
  if (RunProgram("sh", {"-c", "command -v setpriv"}).exitCode != 0) return "";
  return "setpriv --reuid=65534 --regid=65534 --clear-groups";
}

TEST(ToolCommandLine, OptionFormsAndErrorTexts) {
  setenv("T", FARDEL_BINARY_DIR "/fardel-sfx", 1);
  std::string as = UnprivilegedPrefix();
  setenv("AS", as.c_str(), 1);
  for (const FormCase& c : FormCases) {
    SCOPED_TRACE(c.label);
    if (c.unprivileged && as.empty()) {
      std::printf("skipped \"%s\": running as root without setpriv\n", c.label);
      continue;
    }
    std::string work = MakeFormsFolder();
    ToolRun run = RunProgram("sh", {"-c", "cd '" + work + "' && " + c.shell});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    fs::permissions(work + "/secret.exe", fs::perms::owner_all);
    fs::remove_all(work);
  }
  unsetenv("T");
  unsetenv("AS");
}

}  // namespace
