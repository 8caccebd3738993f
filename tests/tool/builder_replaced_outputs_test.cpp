// What fardel-sfx build leaves behind and how it replaces what is there,
// run through the real binary: no temporary outlives the tool, whatever
// ends it (a closed pipe, SIGKILL, a file size limit, any catchable
// signal with the named temporary of a file system without unnamed
// files); a file named like a temporary is never packed; a link output is
// followed only as the kernel follows it; a file rebuilt by root keeps its
// owner, group and mode; a set is replaced whole or not at all, and a set
// that a killed build left mixed is named so by test and info. Each case
// lists the files that must exist afterwards, and nothing else may.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace fs = std::filesystem;

namespace {

const char TOOL[] = FARDEL_BINARY_DIR "/fardel-sfx";
const char NAMED_TEMPORARY[] = "FARDEL_SFX_NAMED_TEMPORARY=1";

// Every entry below root by its relative path, links included (and not
// followed).
std::set<std::string> Entries(const std::string& root) {
  std::set<std::string> names;
  std::error_code failure;
  for (fs::recursive_directory_iterator entry(root, failure), end; !failure && entry != end; entry.increment(failure)) {
    names.insert(entry->path().lexically_relative(root).string());
  }
  return names;
}

bool IsTemporary(const std::string& relative) {
  return fs::path(relative).filename().string().rfind(".fardel-sfx-", 0) == 0;
}

std::set<std::string> TemporariesBelow(const std::string& root) {
  std::set<std::string> found;
  for (const std::string& name : Entries(root)) {
    if (IsTemporary(name)) found.insert(name);
  }
  return found;
}

// The words of a run through env, which sets the variables and execs the
// tool in the same process.
std::vector<std::string> EnvWords(const std::vector<std::string>& variables, const std::vector<std::string>& args) {
  std::vector<std::string> words = variables;
  words.push_back(TOOL);
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// Runs the tool with its standard output a pipe whose reading end is
// closed before anything is written; gives the exit status and stderr.
int RunIntoClosedPipe(const std::vector<std::string>& words, const std::string& errFile) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  int child = fork();
  if (child == 0) {
    close(ends[0]);
    dup2(ends[1], 1);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    signal(SIGPIPE, SIG_DFL);   // as a shell leaves it
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp("env", argv.data());
    _exit(127);
  }
  close(ends[0]);
  close(ends[1]);
  return WaitForProcess(child);
}

// Starts the build and sends the signal once it writes below work; gives
// the wait status, or -1 when it ended first.
// Starts the tool and, once it is writing, stops it, sends the signal and
// lets it go on: a build that finished before it could be stopped sets
// finished and is to be run again (a busy machine can let a small build
// end between the look and the signal).
int SignalWhileWriting(const std::vector<std::string>& words, const std::string& work, int number, bool* finished) {
  *finished = false;
  std::set<std::string> before = Entries(work);
  int child = StartProgramQuietly("env", words);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writing = false;
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      *finished = true;
      return status;
    }
    writing = HasFileOpenBelow(child, work);
    std::error_code failure;
    for (fs::recursive_directory_iterator entry(work, failure), end; !failure && entry != end; entry.increment(failure)) {
      writing = writing || before.count(entry->path().lexically_relative(work).string()) == 0;
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGSTOP);
  siginfo_t state = {};
  if (waitid(P_PID, static_cast<id_t>(child), &state, WEXITED | WNOHANG | WNOWAIT) == 0 && state.si_pid == child &&
      state.si_code == CLD_EXITED) {
    *finished = true;
  }
  kill(child, number);
  kill(child, SIGCONT);
  return WaitForProcess(child);
}

// ---- Nothing left behind ----------------------------------------------------------

enum class Ending { ClosedPipe, Signal, FileSizeLimit };

struct LeftBehindCase {
  const char* label;
  Ending ending;
  int signal;              // for Ending::Signal
  bool named;              // the named temporary, as without unnamed files
  bool toStandardOutput;   // -o - (the temporary in TMPDIR), else -o work/out.exe
  int exitCode;            // for an exit; -1 for a death by signal
  const char* message;     // stderr of an exit
  size_t temporariesLeft;  // in work: only SIGKILL leaves the named one
};

const LeftBehindCase LeftBehindCases[] = {
    {"closed pipe", Ending::ClosedPipe, 0, false, true, 3, "fardel-sfx: standard output: Broken pipe\n", 0},
    {"closed pipe, named", Ending::ClosedPipe, 0, true, true, 3, "fardel-sfx: standard output: Broken pipe\n", 0},
    {"file size limit", Ending::FileSizeLimit, 0, false, false, 3, "fardel-sfx: {work}/out.exe: File too large\n", 0},
    {"file size limit, named", Ending::FileSizeLimit, 0, true, false, 3, "fardel-sfx: {work}/out.exe: File too large\n",
     0},
    {"file size limit, standard output", Ending::FileSizeLimit, 0, false, true, 3,
     "fardel-sfx: standard output: File too large\n", 0},
    {"SIGKILL", Ending::Signal, SIGKILL, false, false, -1, "", 0},
    {"SIGKILL, standard output", Ending::Signal, SIGKILL, false, true, -1, "", 0},
    {"SIGKILL, named", Ending::Signal, SIGKILL, true, false, -1, "", 1},
    {"SIGQUIT", Ending::Signal, SIGQUIT, false, false, -1, "", 0},
    {"SIGQUIT, named", Ending::Signal, SIGQUIT, true, false, -1, "", 0},
    {"SIGTERM, named", Ending::Signal, SIGTERM, true, false, -1, "", 0},
    {"SIGUSR1, named", Ending::Signal, SIGUSR1, true, false, -1, "", 0},
    {"SIGALRM, named", Ending::Signal, SIGALRM, true, false, -1, "", 0},
    {"SIGXCPU, named, standard output", Ending::Signal, SIGXCPU, true, true, -1, "", 0},
};

std::string WithWork(std::string text, const std::string& work) {
  size_t at = text.find("{work}");
  return at == std::string::npos ? text : text.replace(at, 6, work);
}

// A build that ends before the signal reaches it is run again, this many
// times at the most.
constexpr int SIGNAL_ATTEMPTS = 5;

TEST(BuilderReplacedOutputs, NoTemporaryOutlivesTheToolWhateverEndsIt) {
  for (const LeftBehindCase& c : LeftBehindCases) {
    std::string work = MakeTempFolder();
    std::string scratch = MakeTempFolder();   // TMPDIR
    std::string stub = WriteFakeStub(work);
    WriteFile(work + "/noise.bin", Noise(8 << 20, 7));
    WriteFile(work + "/out.exe", std::string("an earlier build\n"));
    std::set<std::string> before = Entries(work);
    std::vector<std::string> variables = {"TMPDIR=" + scratch};
    if (c.named) variables.push_back(NAMED_TEMPORARY);
    std::vector<std::string> args = {"build", "-q", "--level", "1", "--stub", stub, "-o",
                                     c.toStandardOutput ? "-" : work + "/out.exe", work + "/noise.bin"};
    std::string logs = MakeTempFolder();
    std::string errFile = logs + "/err.txt";
    int status = -1;
    std::string err;
    if (c.ending == Ending::ClosedPipe) {
      status = RunIntoClosedPipe(EnvWords(variables, args), errFile);
      std::vector<uint8_t> bytes = ReadFile(errFile);
      err = std::string(bytes.begin(), bytes.end());
    } else if (c.ending == Ending::FileSizeLimit) {
      std::vector<std::string> words = {"-c", "ulimit -f 4096; exec env \"$@\" > " + logs + "/out.bin", "sh"};
      std::vector<std::string> rest = EnvWords(variables, args);
      words.insert(words.end(), rest.begin(), rest.end());
      ToolRun run = RunProgram("sh", words);
      status = run.exitCode << 8;
      err = run.err;
    } else {
      bool finished = true;
      for (int attempt = 0; finished && attempt < SIGNAL_ATTEMPTS; ++attempt) {
        WriteFile(work + "/out.exe", std::string("an earlier build\n"));
        status = SignalWhileWriting(EnvWords(variables, args), c.toStandardOutput ? scratch : work, c.signal, &finished);
      }
    }
    if (c.exitCode >= 0) {
      EXPECT_TRUE(WIFEXITED(status)) << c.label << ": status " << status;
      EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.label;
      EXPECT_EQ(err, WithWork(c.message, work)) << c.label;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status)) << c.label << ": status " << status;
      EXPECT_EQ(WTERMSIG(status), c.signal) << c.label;
    }
    std::set<std::string> after = Entries(work);
    std::set<std::string> left = TemporariesBelow(work);
    EXPECT_EQ(left.size(), c.temporariesLeft) << c.label;
    for (const std::string& name : left) after.erase(name);
    EXPECT_EQ(after, before) << c.label;
    std::vector<uint8_t> earlier = ReadFile(work + "/out.exe");
    EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier build\n") << c.label;
    EXPECT_EQ(Entries(scratch), std::set<std::string>{}) << c.label;
  }
}

// What a killed build with the named temporary leaves is never packed:
// each file or folder named like a temporary is left out and named on
// stderr, inside a packed folder and on the command line alike.
TEST(BuilderReplacedOutputs, AFileNamedLikeATemporaryIsNeverPacked) {
  std::string work = MakeTempFolder();
  std::string stub = WriteFakeStub(work);
  fs::create_directories(work + "/t/.fardel-sfx-Ab12Cd");
  WriteFile(work + "/t/a.txt", std::string("a"));
  WriteFile(work + "/t/.fardel-sfx-Zz9Yy8", std::string("a killed build's temporary"));
  WriteFile(work + "/t/.fardel-sfx-Ab12Cd/disk1", std::string("x"));
  WriteFile(work + "/.fardel-sfx-Qq0Ww1", std::string("named on the command line"));
  ToolRun run = RunFardelSfx({"build", "-q", "-o", work + "/out.exe", "--stub", stub, work + "/t",
                              work + "/.fardel-sfx-Qq0Ww1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "fardel-sfx: " + work + "/t/.fardel-sfx-Ab12Cd: left out: named like a temporary file of fardel-sfx\n"
                     "fardel-sfx: " + work + "/t/.fardel-sfx-Zz9Yy8: left out: named like a temporary file of fardel-sfx\n"
                     "fardel-sfx: " + work + "/.fardel-sfx-Qq0Ww1: left out: named like a temporary file of fardel-sfx\n");
  std::vector<uint8_t> file = ReadFile(work + "/out.exe");
  std::vector<std::string> names;
  for (const WalkedMember& member : WalkZip(file, HeaderOf(file).ZipStart).members) names.push_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{"t/", "t/a.txt"}));
}

// ---- Outputs replaced as their owner would expect --------------------------------------

constexpr uid_t OTHER_USER = 1234;
constexpr gid_t OTHER_GROUP = 1234;

bool ProtectedSymlinks() {
  std::vector<uint8_t> setting = ReadFile("/proc/sys/fs/protected_symlinks");
  return !setting.empty() && setting[0] != '0';
}

struct LinkCase {
  const char* label;
  uid_t linkOwner;           // of the link sh/out.exe
  bool followedWhenProtected;
};

// sh is a sticky folder anyone may write to (as /tmp); sh/out.exe a link
// to secret. The kernel follows it for root only when root owns it (or
// owns the folder), with fs.protected_symlinks on; with it off, always.
const LinkCase LinkCases[] = {
    {"another user's link", OTHER_USER, false},
    {"root's own link", 0, true},
};

TEST(BuilderReplacedOutputs, ALinkOutputIsFollowedOnlyAsTheKernelFollowsItForThisUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the links of another user";
  for (const LinkCase& c : LinkCases) {
    std::string work = MakeTempFolder();
    std::string stub = WriteFakeStub(work);
    WriteFile(work + "/a.txt", std::string("a"));
    WriteFile(work + "/secret", std::string("root's secret\n"));
    fs::create_directories(work + "/sh");
    chmod((work + "/sh").c_str(), 01777);
    fs::create_symlink(work + "/secret", work + "/sh/out.exe");
    ASSERT_EQ(lchown((work + "/sh/out.exe").c_str(), c.linkOwner, c.linkOwner), 0);
    bool followed = c.followedWhenProtected || !ProtectedSymlinks();
    ToolRun run = RunFardelSfx({"build", "-q", "-o", work + "/sh/out.exe", "--stub", stub, work + "/a.txt"});
    std::set<std::string> expected = {"a.txt", "secret", "sh", "sh/out.exe", "stub.exe"};
    EXPECT_EQ(Entries(work), expected) << c.label;
    EXPECT_TRUE(fs::is_symlink(work + "/sh/out.exe")) << c.label;
    std::vector<uint8_t> secret = ReadFile(work + "/secret");
    if (followed) {
      EXPECT_EQ(run.exitCode, 0) << c.label << run.err;
      EXPECT_EQ(secret.size() > 2 ? std::string(secret.begin(), secret.begin() + 2) : "", "MZ") << c.label;
    } else {
      EXPECT_EQ(run.exitCode, 3) << c.label;
      EXPECT_EQ(run.err, "fardel-sfx: " + work + "/sh/out.exe: Permission denied\n") << c.label;
      EXPECT_EQ(std::string(secret.begin(), secret.end()), "root's secret\n") << c.label;
    }
  }
}

struct OwnerCase {
  const char* label;
  bool set;   // a volume file of a set, else a single output
};

const OwnerCase OwnerCases[] = {{"single file", false}, {"a set's volume file", true}};

TEST(BuilderReplacedOutputs, AFileRebuiltByRootKeepsItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: a file of another user";
  for (const OwnerCase& c : OwnerCases) {
    std::string work = MakeTempFolder();
    std::string stub = WriteFakeStub(work);
    WriteFile(work + "/a.txt", std::string("a"));
    std::vector<std::string> args = {"build", "-q", "--stub", stub, "-o",
                                     work + (c.set ? "/set/OWN.EXE" : "/own.exe"), work + "/a.txt"};
    if (c.set) args.insert(args.end(), {"--volumes", "4k"});
    ASSERT_EQ(RunFardelSfx(args).exitCode, 0) << c.label;
    std::string own = work + (c.set ? "/set/disk1/OWN.EXE" : "/own.exe");
    ASSERT_EQ(chown(own.c_str(), OTHER_USER, OTHER_GROUP), 0);
    ASSERT_EQ(chmod(own.c_str(), 0640), 0);
    WriteFile(work + "/a.txt", std::string("a, changed"));
    ToolRun run = RunFardelSfx(args);
    ASSERT_EQ(run.exitCode, 0) << c.label << run.err;
    struct stat info;
    ASSERT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, OTHER_USER) << c.label;
    EXPECT_EQ(info.st_gid, OTHER_GROUP) << c.label;
    EXPECT_EQ(info.st_mode & 07777, 0640u) << c.label;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << c.label;
    std::vector<uint8_t> file = ReadFile(c.set ? work + "/set/disk1/OWN.ZIP" : own);
    EXPECT_NE(std::string(file.begin(), file.end()).find("a, changed"), std::string::npos) << c.label;
  }
}

// ---- A set replaced whole, or not at all -------------------------------------------------

// An earlier set of three disks of 4 KiB, SETUP.EXE, in work/set, with a
// file put into disk 1 by hand; each case changes it and rebuilds.
struct SetCase {
  const char* label;
  std::function<void(const std::string& work)> prepare;
  std::vector<std::string> rebuild;   // after build -q --level 0 --stub ... ; "{w}" is work
  std::vector<std::string> shell;     // when not empty: the rebuild runs as the last word of these
  int exitCode;
  std::string message;                // {w} is work
  std::set<std::string> after;        // every entry below work/set, or empty: the set as it was
};

void MakeEarlierSet(const std::string& work) {
  WriteFile(work + "/big.bin", Pattern(9000));
  WriteFile(work + "/small.txt", std::string("the new set\n"));
  ToolRun run = RunFardelSfx({"build", "-q", "--level", "0", "--stub", work + "/stub.exe", "-o",
                              work + "/set/SETUP.EXE", "--volumes", "4k", work + "/big.bin"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(FileExists(work + "/set/disk3/SETUP.ZIP"));
  WriteFile(work + "/set/disk1/readme.txt", std::string("put here by hand"));
}

std::string Expanded(std::string text, const std::string& work) {
  for (size_t at; (at = text.find("{w}")) != std::string::npos;) text.replace(at, 3, work);
  return text;
}

const std::set<std::string> OneDisk = {"disk1", "disk1/.windows-label", "disk1/SETUP.EXE", "disk1/SETUP.ZIP",
                                       "disk1/readme.txt"};

const SetCase SetCases[] = {
    {"fewer disks", [](auto&) {}, {"-o", "{w}/set/SETUP.EXE", "--volumes", "4k", "{w}/small.txt"}, {}, 0, "", OneDisk},
    {"a file by hand in a disk beyond the new set's last",
     [](auto& w) { WriteFile(w + "/set/disk3/notes.txt", std::string("mine")); },
     {"-o", "{w}/set/SETUP.EXE", "--volumes", "4k", "{w}/small.txt"}, {}, 0, "",
     {"disk1", "disk1/.windows-label", "disk1/SETUP.EXE", "disk1/SETUP.ZIP", "disk1/readme.txt", "disk3",
      "disk3/notes.txt"}},
    {"another name: the earlier set's files go too", [](auto&) {},
     {"-o", "{w}/set/INSTALL.EXE", "--volumes", "4k", "--exe-volumes", "{w}/small.txt"}, {}, 0, "",
     {"disk1", "disk1/.windows-label", "disk1/INSTALL.EXE", "disk1/readme.txt"}},
    {"a disk folder that is a link",
     [](auto& w) {
       fs::rename(w + "/set/disk2", w + "/elsewhere");
       fs::create_directory_symlink(w + "/elsewhere", w + "/set/disk2");
     },
     {"-o", "{w}/set/SETUP.EXE", "--volumes", "4k", "{w}/small.txt"}, {}, 3,
     "fardel-sfx: {w}/set/disk2: a symbolic link, which the build does not write through\n", {}},
    {"a failure part way: a disk folder on another mount",
     [](auto&) {},
     {"-o", "{w}/set/SETUP.EXE", "--volumes", "4k", "{w}/small.txt", "{w}/big.bin"},
     {"unshare", "-m", "sh", "-c", "mount --bind \"$1/set/disk2\" \"$1/set/disk2\" && shift && exec \"$@\"", "sh"}, 3,
     "fardel-sfx: {w}/set/disk2/.windows-label: Invalid cross-device link\n", {}},
    {"a build replacing the set right now",
     [](auto&) {},
     {"-o", "{w}/set/SETUP.EXE", "--volumes", "4k", "{w}/small.txt"},
     {"flock", "-n", "{w}/set/.fardel-sfx-replacing"}, 3,
     "fardel-sfx: {w}/set: another build is replacing the set in it ({w}/set/.fardel-sfx-replacing is locked)\n",
     {".fardel-sfx-replacing", "disk1", "disk1/.windows-label", "disk1/SETUP.EXE", "disk1/SETUP.ZIP",
      "disk1/readme.txt", "disk2", "disk2/.windows-label", "disk2/SETUP.ZIP", "disk3", "disk3/.windows-label",
      "disk3/SETUP.ZIP"}},
};

std::map<std::string, std::vector<uint8_t>> Contents(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> contents;
  for (const std::string& name : Entries(root)) {
    if (fs::is_regular_file(fs::symlink_status(root + "/" + name))) contents[name] = ReadFile(root + "/" + name);
  }
  return contents;
}

TEST(BuilderReplacedOutputs, ASetIsReplacedWholeOrNotAtAll) {
  for (const SetCase& c : SetCases) {
    std::string work = MakeTempFolder();
    WriteFakeStub(work);
    MakeEarlierSet(work);
    c.prepare(work);
    if (!c.shell.empty() && c.shell.front() == "unshare" && RunProgram("unshare", {"-m", "true"}).exitCode != 0) {
      ADD_FAILURE() << c.label << ": unshare -m is not allowed here";
      continue;
    }
    auto before = Contents(work);
    std::set<std::string> entriesBefore = Entries(work);
    std::vector<std::string> words;
    for (const std::string& word : c.shell) words.push_back(Expanded(word, work));
    if (!c.shell.empty() && c.shell.front() == "unshare") words.push_back(work);
    words.insert(words.end(), {TOOL, "build", "-q", "--level", "0", "--stub", work + "/stub.exe"});
    for (const std::string& word : c.rebuild) words.push_back(Expanded(word, work));
    std::string program = words.front();
    words.erase(words.begin());
    ToolRun run = RunProgram(program, words);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.label << run.err;
    EXPECT_EQ(run.err, Expanded(c.message, work)) << c.label;
    if (c.after.empty()) {
      EXPECT_EQ(Entries(work), entriesBefore) << c.label;
      EXPECT_TRUE(Contents(work) == before) << c.label;
      continue;
    }
    EXPECT_EQ(Entries(work + "/set"), c.after) << c.label;
    if (c.exitCode == 0) {
      ToolRun tested = RunFardelSfx({"test", work + "/set"});
      EXPECT_EQ(tested.exitCode, 0) << c.label << tested.err;
      EXPECT_EQ(tested.out, "1 file tested, every CRC-32 matched\n") << c.label;
    }
  }
}

// A build killed while it replaced the disks leaves the marker unlocked;
// test fails on such a set and info says so, whatever the disks hold.
TEST(BuilderReplacedOutputs, TestAndInfoNameASetThatAKilledRebuildLeftMixed) {
  std::string work = MakeTempFolder();
  WriteFakeStub(work);
  MakeEarlierSet(work);
  ToolRun newer = RunFardelSfx({"build", "-q", "--level", "0", "--stub", work + "/stub.exe", "-o",
                                work + "/newer/SETUP.EXE", "--volumes", "4k", work + "/small.txt", work + "/big.bin"});
  ASSERT_EQ(newer.exitCode, 0) << newer.err;
  // As a kill after the first disk's files were moved would leave it.
  for (const char* name : {"SETUP.EXE", "SETUP.ZIP"}) {
    fs::rename(work + "/newer/disk1/" + name, work + "/set/disk1/" + name);
  }
  WriteFile(work + "/set/.fardel-sfx-replacing", std::string());
  std::string note = work + "/set: a mixed set: a build was cut off while it replaced the disks (" + work +
                     "/set/.fardel-sfx-replacing is left), so they may come from two builds; build the set again";
  ToolRun tested = RunFardelSfx({"test", work + "/set"});
  EXPECT_EQ(tested.exitCode, 1);
  EXPECT_EQ(tested.err.rfind("fardel-sfx: " + note + "\n", 0), 0u) << tested.err;
  ToolRun info = RunFardelSfx({"info", work + "/set"});
  EXPECT_EQ(info.exitCode, 4);
  EXPECT_NE(info.out.find("mixed set        " + note + "\n"), std::string::npos) << info.out;

  // A rebuild that succeeds makes the set whole again.
  ToolRun again = RunFardelSfx({"build", "-q", "--level", "0", "--stub", work + "/stub.exe", "-o",
                                work + "/set/SETUP.EXE", "--volumes", "4k", work + "/small.txt"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Entries(work + "/set"), OneDisk);
  EXPECT_EQ(RunFardelSfx({"test", work + "/set"}).exitCode, 0);
  EXPECT_EQ(RunFardelSfx({"info", "-q", work + "/set"}).exitCode, 0);
}

}  // namespace
