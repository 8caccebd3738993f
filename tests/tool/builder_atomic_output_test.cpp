// fardel-sfx build never leaves a half-written output and never loses a
// file: a refused build, a write that fails (a file size limit standing in
// for a full disk) or SIGINT, SIGTERM or SIGHUP leaves every file in the
// folder byte for byte as it was, an earlier output or set included, and
// no temporary behind; a build that succeeds replaces the output whole.
#include <gtest/gtest.h>
#include <signal.h>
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
#include "tools/fardel-sfx/shared/refuse.h"

namespace fs = std::filesystem;

namespace {

// What a folder holds: every file and folder below it by relative path,
// with the bytes of each file (large inputs by their size alone).
using Snapshot = std::map<std::string, std::string>;

// A file of exactly 1048576 bytes is still read whole. Above that a change that keeps the length
// goes unnoticed, so bytes that matter to a check belong in smaller files.
constexpr uintmax_t SNAPSHOT_READ_MAX = 1 << 20;

Snapshot TakeSnapshot(const std::string& folder) {
  Snapshot snapshot;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).string();
    // The link test has to come first, because is_directory and is_regular_file follow links and
    // would describe the target instead. The text of the link is recorded, so one that is replaced
    // by a file or pointed elsewhere shows up.
    if (entry.is_symlink()) {
      snapshot[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      snapshot[name] = "folder";
    } else if (!entry.is_regular_file()) {
      // A named pipe is noted without being opened, since opening one for reading would wait for a
      // writer.
      snapshot[name] = "special file";
    } else if (entry.file_size() > SNAPSHOT_READ_MAX) {
      snapshot[name] = "large file of " + std::to_string(entry.file_size()) + " bytes";
    } else {
      std::vector<uint8_t> bytes = ReadFile(entry.path().string());
      snapshot[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return snapshot;
}

// A sparse file of zeros: large, and costs no disk space.
std::string SparseFile(const std::string& path, uintmax_t size) {
  WriteFile(path, std::string());
  fs::resize_file(path, size);
  return path;
}

// Runs the tool with its files limited to limitBlocks of 512 bytes and
// SIGXFSZ ignored, so that a write past the limit fails (EFBIG) as it
// would on a full disk.
ToolRun RunWithFileSizeLimit(int limitBlocks, const std::vector<std::string>& args) {
  // The shell takes the word after the script as $0 and the rest as $@, so the arguments reach the
  // tool without being quoted again. exec puts the tool in the shell's place: the limit and the
  // ignored signal carry over, and the exit code is the tool's own.
  std::vector<std::string> words = {"-c", "ulimit -f " + std::to_string(limitBlocks) + "; trap '' XFSZ; exec \"$0\" \"$@\"",
                                    FARDEL_BINARY_DIR "/fardel-sfx"};
  words.insert(words.end(), args.begin(), args.end());
  return RunProgram("sh", words);
}

// Gives the case functions a return type, which a bare braced list cannot do for a lambda.
std::vector<std::string> Args(std::initializer_list<std::string> words) { return words; }

// ---- Refusals and failed writes ---------------------------------------------

// A case prepares work (which holds stub.exe and an earlier output
// out.exe, or an earlier set in set/) and gives the build's arguments;
// {dir} in the message stands for work.
struct FailedBuild {
  const char* label;
  // Runs before the snapshot is taken, so the files it makes count as part of the folder's earlier
  // state.
  std::function<std::vector<std::string>(const std::string& work)> prepare;
  int fileSizeLimit;   // in 512-byte blocks; 0 for none
  int exitCode;
  std::string message;
  // Set for cases whose prepare alters files of an existing set; they are passed over in the round
  // that starts without one.
  bool needsEarlierSet = false;
};

// Replaces each occurrence, searching from the start again after each one. The loop would not end
// if work itself contained {dir}.
std::string Expand(std::string text, const std::string& work) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, work);
  return text;
}

std::vector<std::string> SingleBuild(const std::string& work, std::vector<std::string> more) {
  std::vector<std::string> args = {"build", "-q", "-o", work + "/out.exe", "--stub", work + "/stub.exe"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::vector<std::string> SetBuild(const std::string& work, std::vector<std::string> more) {
  std::vector<std::string> args = {"build", "-q", "--stub", work + "/stub.exe", "-o", work + "/set/SETUP.EXE"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Limits are in blocks of 512 bytes: 64 blocks are 32768 bytes and 2048 blocks are 1048576. The
// disk-full rows depend on the packed data staying above these, so a change to an input's size or
// to the packing level has to keep that relation.
const FailedBuild SingleFileFailures[] = {
    {"missing input", [](auto& w) { return SingleBuild(w, {w + "/none.txt"}); }, 0, 3, "{dir}/none.txt: No such file or directory"},
    {"missing password file",
     [](auto& w) {
       WriteFile(w + "/a.txt", std::string("a"));
       return SingleBuild(w, {w + "/a.txt", "--password-file", w + "/none"});
     },
     0, 3, "{dir}/none: No such file or directory"},
    {"disk full in a member read whole",
     [](auto& w) {
       WriteFile(w + "/noise.bin", Noise(300000, 1));
       return SingleBuild(w, {w + "/noise.bin"});
     },
     64, 3, "{dir}/out.exe: File too large"},
    {"disk full in the scratch file of a streamed member",
     [](auto& w) {
       // The input is 6291456 bytes against a limit of 1048576. The message is expected to name
       // the output the user asked for, whichever file met the limit.
       WriteFile(w + "/noise.bin", Noise(6 << 20, 2));
       return SingleBuild(w, {w + "/noise.bin"});
     },
     2048, 3, "{dir}/out.exe: File too large"},
    {"disk full in the end records",
     [](auto& w) {
       // The size is 31700. Level 0 stores it as it is, so with 30 bytes of local header and the 9
       // of the name it takes 31739 bytes; adding the 1024 also subtracted here gives 32763, 5
       // bytes under the limit of 32768. The member still fits, and the records after it do not.
       WriteFile(w + "/noise.bin", Noise(32768 - 1024 - 5 - 30 - 9, 3));
       return SingleBuild(w, {"--level", "0", w + "/noise.bin"});
     },
     64, 3, "{dir}/out.exe: File too large"},
};

// These cases pack big.bin, 2000000 bytes, at level 0. On disks of 2000 bytes the data alone would
// fill 1000, one more than allowed. A limit of 400 blocks is 204800 bytes, less than a volume of
// 400k, so the first disk already fails. With 1M the set has two disks, which is why the later
// rows can put obstacles on disk1 and disk2.
const FailedBuild SetFailures[] = {
    {"over 999 disks", [](auto& w) { return SetBuild(w, {"--level", "0", "--volumes", "2000", w + "/big.bin"}); }, 0,
     4, "the set would need more than 999 disks of 2000 bytes"},
    {"disk full on the first disk",
     [](auto& w) { return SetBuild(w, {"--level", "0", "--volumes", "400k", w + "/big.bin"}); }, 400, 3,
     "{dir}/set/disk1/SETUP.ZIP: File too large"},
    {"a disk folder that is a file",
     [](auto& w) {
       // The earlier set's disk2 is a folder with a volume in it and has to go before a file can
       // take its name.
       fs::remove_all(w + "/set/disk2");
       WriteFile(w + "/set/disk2", std::string("not a folder"));
       return SetBuild(w, {"--level", "0", "--volumes", "1M", w + "/big.bin"});
     },
     0, 3, "{dir}/set/disk2: Not a directory", true},
    {"a folder where a volume goes",
     [](auto& w) {
       fs::remove(w + "/set/disk1/SETUP.ZIP");
       // The entry inside keeps the folder from being empty, so it cannot be removed or renamed
       // over as an empty one could, and its loss would show in the snapshot.
       fs::create_directories(w + "/set/disk1/SETUP.ZIP/inside");
       return SetBuild(w, {"--level", "0", "--volumes", "1M", w + "/big.bin"});
     },
     0, 3, "{dir}/set/disk1/SETUP.ZIP: Is a directory", true},
};

// The order is fixed: prepare writes its inputs, the snapshot records them, and the tool runs
// last. Comparing the whole error text also catches a second message or a stray line.
void ExpectFailedBuildChangesNothing(const FailedBuild& c, const std::string& work, const std::string& label) {
  std::vector<std::string> args = c.prepare(work);
  Snapshot before = TakeSnapshot(work);
  ToolRun run = c.fileSizeLimit ? RunWithFileSizeLimit(c.fileSizeLimit, args) : RunFardelSfx(args);
  EXPECT_EQ(run.exitCode, c.exitCode) << label;
  EXPECT_EQ(run.err, "fardel-sfx: " + Expand(c.message, work) + "\n") << label;
  EXPECT_EQ(TakeSnapshot(work), before) << label;
}

// Each case gets a folder of its own, so what one case prepares cannot change the result of the
// next.
TEST(BuilderAtomicOutput, AFailedBuildLeavesTheEarlierOutputAndEveryOtherFileAsTheyWere) {
  for (const FailedBuild& c : SingleFileFailures) {
    std::string work = MakeTempFolder();
    WriteFakeStub(work);
    WriteFile(work + "/out.exe", std::string("an earlier build\n"));
    ExpectFailedBuildChangesNothing(c, work, c.label);
  }
}

// The failures run once into a place with no set and once over an existing one. In the first round
// the snapshot has no set folder, so even an empty one left behind fails the comparison.
TEST(BuilderAtomicOutput, AFailedBuildOfASetLeavesNoSetOrTheEarlierSetAsItWas) {
  for (bool earlierSet : {false, true}) {
    for (const FailedBuild& c : SetFailures) {
      if (c.needsEarlierSet && !earlierSet) continue;
      std::string work = MakeTempFolder();
      WriteFakeStub(work);
      WriteFile(work + "/big.bin", Pattern(2000000));
      if (earlierSet) {
        ToolRun run = RunFardelSfx(SetBuild(work, {"--level", "0", "--volumes", "1M", work + "/big.bin"}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The cases that need an earlier set put their obstacles into its folders, so the test
        // stops here if the set came out shorter than two disks.
        ASSERT_TRUE(FileExists(work + "/set/disk2/SETUP.ZIP"));
        // A file the tool did not make shows that a failed build leaves the rest of a disk folder
        // alone too.
        WriteFile(work + "/set/disk1/readme.txt", std::string("put here by hand"));
      }
      ExpectFailedBuildChangesNothing(c, work, std::string(c.label) + (earlierSet ? ", earlier set" : ", new folder"));
    }
  }
}

// ---- Signals -----------------------------------------------------------------

struct SignalCase {
  int number;
  const char* name;
};

const SignalCase Signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// The names below folder, listed while the tool may create and remove its
// temporary and scratch files there: an entry gone between the listing and
// a look at it is passed over rather than read.
std::set<std::string> NamesBelow(const std::string& folder) {
  std::set<std::string> names;
  std::error_code failure;
  // Both the constructor and increment report through the error code instead of throwing. An error
  // ends the walk with the names found so far, which is enough for a caller that lists the folder
  // again and again.
  for (fs::recursive_directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    names.insert(entry->path().lexically_relative(folder).string());
  }
  return names;
}

// Starts the build, waits until it writes its temporary in work (a file
// that was not there, or one without a name that it holds open), sends
// the signal and gives the wait status.
int InterruptOnceWriting(const std::vector<std::string>& args, const std::string& work, int number) {
  // Has to be taken before the tool starts, or a temporary made early would count as an old file
  // and the wait would miss it.
  std::set<std::string> before = NamesBelow(work);
  int child = StartFardelSfx(args);
  // If no sign of writing appears within a minute the signal is sent all the same, so the test
  // cannot wait here for ever.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writing = false;
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    int status;
    // This waitpid has already collected the process, so it must not be signalled or waited for
    // again. The -1 does not read as death by a signal, and the caller's check fails.
    if (waitpid(child, &status, WNOHANG) == child) return -1;   // ended before the signal
    writing = HasFileOpenBelow(child, work);
    for (const std::string& name : NamesBelow(work)) writing = writing || before.count(name) == 0;
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, number);
  // Gives the raw wait status, not an exit code, as the caller has to tell death by a signal from
  // a normal exit.
  return WaitForProcess(child);
}

// Three kinds of output meet three signals, nine runs in all, each in a fresh folder. The tool
// must die by the signal itself: cleaning up and then exiting with a code of its own would fail
// the first check.
TEST(BuilderAtomicOutput, ASignalWhileWritingRemovesTheTemporaryAndEndsTheToolByTheSignal) {
  struct Target {
    const char* label;
    std::function<std::vector<std::string>(const std::string& work)> prepare;
  };
  const Target targets[] = {
      {"single file over an earlier one",
       [](auto& w) {
         WriteFile(w + "/out.exe", std::string("an earlier build\n"));
         return SingleBuild(w, {w + "/zeros.bin"});
       }},
      {"set into a new folder", [](auto& w) { return SetBuild(w, {"--volumes", "64k", w + "/zeros.bin"}); }},
      {"set over an earlier set",
       [](auto& w) {
         WriteFile(w + "/small.txt", std::string("small"));
         // The earlier set is built inside prepare, so the snapshot taken afterwards includes it
         // and the interrupted build has to leave it whole.
         ToolRun run = RunFardelSfx(SetBuild(w, {"--volumes", "64k", w + "/small.txt"}));
         EXPECT_EQ(run.exitCode, 0) << run.err;
         return SetBuild(w, {"--volumes", "64k", w + "/zeros.bin"});
       }},
  };
  for (const Target& target : targets) {
    for (const SignalCase& signal : Signals) {
      std::string label = std::string(target.label) + ", " + signal.name;
      std::string work = MakeTempFolder();
      WriteFakeStub(work);
      // A gigabyte of zeros gives the tool enough work to be still busy when the signal arrives.
      // It is above SNAPSHOT_READ_MAX, so the snapshots record its size and do not read it.
      SparseFile(work + "/zeros.bin", 1ull << 30);
      std::vector<std::string> args = target.prepare(work);
      Snapshot before = TakeSnapshot(work);
      int status = InterruptOnceWriting(args, work, signal.number);
      EXPECT_TRUE(WIFSIGNALED(status)) << label << ": status " << status;
      EXPECT_EQ(WTERMSIG(status), signal.number) << label;
      EXPECT_EQ(TakeSnapshot(work), before) << label;
    }
  }
}

// ---- Builds that succeed -------------------------------------------------------

TEST(BuilderAtomicOutput, ABuildReplacesTheOutputWholeKeepingItsModeAndWritesThroughALink) {
  std::string work = MakeTempFolder();
  std::string stub = WriteFakeStub(work);
  WriteFile(work + "/a.txt", std::string("a"));
  SetSampleTime(work + "/a.txt");
  ToolRun fresh = RunFardelSfx({"build", "-q", "-o", work + "/fresh.exe", "--stub", stub, work + "/a.txt"});
  ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
  // The build under a new name is the reference: the later builds from the same stub and input
  // must match it byte for byte, whatever stood at their output path before.
  std::vector<uint8_t> built = ReadFile(work + "/fresh.exe");
  // The mask can be read only by setting it, so the second call puts it back at once. With a mask
  // of 022 a new output is expected to have mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(work + "/fresh.exe").permissions(), fs::perms(0666 & ~mask));

  // The old file is over 50000 bytes long, so that a tail left by writing over it in place would
  // show in the comparison.
  WriteFile(work + "/old.exe", std::string("an earlier build, much longer than the new one will be") + std::string(50000, '.'));
  // A newly made output gets no execute bit, as 0666 has none, so 0750 afterwards shows that the
  // mode was taken over from the old file.
  chmod((work + "/old.exe").c_str(), 0750);
  // The target is relative to the link's own folder and does not exist until the next line, which
  // a symbolic link allows.
  fs::create_symlink("real.exe", work + "/link.exe");
  WriteFile(work + "/real.exe", std::string("an earlier build behind a link"));
  for (const char* name : {"old.exe", "link.exe"}) {
    ToolRun run = RunFardelSfx({"build", "-q", "-o", work + "/" + name, "--stub", stub, work + "/a.txt"});
    ASSERT_EQ(run.exitCode, 0) << name << run.err;
  }
  EXPECT_EQ(ReadFile(work + "/old.exe"), built);
  EXPECT_EQ(fs::status(work + "/old.exe").permissions(), fs::perms(0750));
  // The link must still be a link and its target must hold the new build; replacing the link by a
  // file would pass a check of the content alone.
  EXPECT_TRUE(fs::is_symlink(work + "/link.exe"));
  EXPECT_EQ(ReadFile(work + "/real.exe"), built);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(work)) names.push_back(entry.path().filename());
  // Directory iteration has no set order, hence the sort. The exact list then shows that no
  // temporary was left.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "fresh.exe", "link.exe", "old.exe", "real.exe", "stub.exe"}));
}

// A rebuild into the folder of an earlier, longer set replaces it whole:
// the disks beyond the new set's last go, a file put into a disk folder by
// hand stays, and no temporary folder is left.
TEST(BuilderAtomicOutput, ASetBuiltOverAnEarlierSetReplacesItWholeAndLeavesOnlyWhatIsNotTheSets) {
  std::string work = MakeTempFolder();
  WriteFakeStub(work);
  // At level 0 on disks of 1M, 2500000 bytes need three disks and 1500000 need two, so the rebuild
  // has one disk to remove.
  WriteFile(work + "/big.bin", Pattern(2500000));
  WriteFile(work + "/small.bin", Pattern(1500000));
  ToolRun earlier = RunFardelSfx(SetBuild(work, {"--level", "0", "--volumes", "1M", work + "/big.bin"}));
  ASSERT_EQ(earlier.exitCode, 0) << earlier.err;
  ASSERT_TRUE(FileExists(work + "/set/disk3/SETUP.ZIP"));
  WriteFile(work + "/set/disk1/readme.txt", std::string("put here by hand"));
  Snapshot before = TakeSnapshot(work);

  ToolRun again = RunFardelSfx(SetBuild(work, {"--level", "0", "--volumes", "1M", work + "/small.bin"}));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // The same input and options built into an untouched folder show what the rebuilt set must look
  // like.
  std::vector<std::string> fresh = {"build", "-q", "--stub", work + "/stub.exe", "-o", work + "/fresh/SETUP.EXE",
                                    "--level", "0", "--volumes", "1M", work + "/small.bin"};
  ToolRun reference = RunFardelSfx(fresh);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  Snapshot expected;
  for (const auto& [name, content] : before) {
    // rfind with position 0 tests for a prefix. From the old set just the file added by hand is
    // carried over; the set's own files come from the reference below.
    if (name.rfind("set/", 0) != 0 || name == "set/disk1/readme.txt") expected[name] = content;
  }
  expected["set"] = "folder";
  for (const auto& [name, content] : TakeSnapshot(work + "/fresh")) expected["set/" + name] = content;
  Snapshot after = TakeSnapshot(work);
  // The reference folder lies in work as well and would count as an unexpected entry. erase
  // returns the following entry, so the loop advances in both cases.
  for (auto entry = after.begin(); entry != after.end();) {
    entry = entry->first.rfind("fresh", 0) == 0 ? after.erase(entry) : std::next(entry);
  }
  // Confirms that the shorter set ends at disk2, without which the comparison would not show that
  // the old disk3 was removed.
  EXPECT_FALSE(fs::exists(work + "/fresh/disk3"));
  std::vector<std::string> afterNames, expectedNames;
  for (const auto& entry : after) afterNames.push_back(entry.first);
  for (const auto& entry : expected) expectedNames.push_back(entry.first);
  // Names are compared first so that a failure lists the differing entries; the contents are then
  // compared with EXPECT_TRUE, which does not print volumes of a megabyte.
  ASSERT_EQ(afterNames, expectedNames);
  EXPECT_TRUE(after == expected);
}

// ---- The output is never an input -----------------------------------------------

// A case prepares work and gives the build's words after "build -q";
// every file in work stays as it was.
struct SameFileCase {
  const char* label;
  std::function<std::vector<std::string>(const std::string& work, const std::string& stub)> prepare;
  int exitCode;
  std::string message;
};

// The messages name both paths as they were given or reached, not as they resolve. Outputs that
// match a file the build reads end with EXIT_USAGE; a folder or a pipe as the output ends with
// EXIT_UNREADABLE.
const SameFileCase SameFileCases[] = {
    {"the input itself",
     [](auto& w, auto& s) { return Args({"-o", w + "/keep.txt", "--stub", s, w + "/keep.txt"}); }, EXIT_USAGE,
     "output {dir}/keep.txt is the same file as input {dir}/keep.txt"},
    {"a symbolic link to the input",
     [](auto& w, auto& s) {
       fs::create_symlink("keep.txt", w + "/link.txt");
       return Args({"-o", w + "/link.txt", "--stub", s, w + "/keep.txt"});
     },
     EXIT_USAGE, "output {dir}/link.txt is the same file as input {dir}/keep.txt"},
    {"a hard link to the input",
     [](auto& w, auto& s) {
       // Resolving the two paths would leave them different, as a hard link is a full name of its
       // own; the match shows only in the identity of the file behind them.
       fs::create_hard_link(w + "/keep.txt", w + "/hard.txt");
       return Args({"-o", w + "/hard.txt", "--stub", s, w + "/keep.txt"});
     },
     EXIT_USAGE, "output {dir}/hard.txt is the same file as input {dir}/keep.txt"},
    {"a file in the packed folder",
     [](auto& w, auto& s) { return Args({"-o", w + "/t7/f2.bin", "--stub", s, w + "/t7"}); }, EXIT_USAGE,
     "output {dir}/t7/f2.bin is the same file as input {dir}/t7/f2.bin"},
    {"a file in the packed folder reached through a link",
     [](auto& w, auto& s) {
       // Output and input name the file by different routes, t7 and alias, so comparing path texts
       // would miss the match.
       fs::create_directory_symlink("t7", w + "/alias");
       return Args({"-o", w + "/t7/f2.bin", "--stub", s, w + "/alias"});
     },
     EXIT_USAGE, "output {dir}/t7/f2.bin is the same file as input {dir}/alias/f2.bin"},
    {"the ZIP file",
     [](auto& w, auto& s) { return Args({"-o", w + "/same.zip", "--stub", s, "--zip", w + "/same.zip"}); }, EXIT_USAGE,
     "output {dir}/same.zip is the same file as ZIP file {dir}/same.zip"},
    {"the stub", [](auto& w, auto& s) { return Args({"-o", s, "--stub", s, w + "/keep.txt"}); }, EXIT_USAGE,
     "output {dir}/stub.exe is the same file as stub {dir}/stub.exe"},
    {"the password file",
     [](auto& w, auto& s) {
       return Args({"-o", w + "/pw.txt", "--stub", s, w + "/keep.txt", "--password-file", w + "/pw.txt"});
     },
     EXIT_USAGE, "output {dir}/pw.txt is the same file as password file {dir}/pw.txt"},
    {"a volume of an earlier set, linked from the payload",
     [](auto& w, auto& s) {
       std::vector<std::string> set = {"-o", w + "/set/SETUP.EXE", "--stub", s, "--volumes", "4k", w + "/t7"};
       std::vector<std::string> first = {"build", "-q"};
       first.insert(first.end(), set.begin(), set.end());
       // The earlier set is built before the link is added, so that the first build packs t7
       // without it. The same words are then returned for the refused build, whose first volume is
       // the file the link leads to.
       EXPECT_EQ(RunFardelSfx(first).exitCode, 0);
       fs::create_symlink("../set/disk1/SETUP.ZIP", w + "/t7/old.zip");
       return set;
     },
     EXIT_USAGE, "output {dir}/set/disk1/SETUP.ZIP is the same file as input {dir}/t7/old.zip"},
    {"a folder", [](auto& w, auto& s) { return Args({"-o", w + "/t7", "--stub", s, w + "/keep.txt"}); },
     EXIT_UNREADABLE, "{dir}/t7: Is a directory"},
    {"a named pipe",
     [](auto& w, auto& s) {
       // Nothing reads from this pipe, so a tool that opened it for writing would wait without end
       // instead of reporting an error.
       mkfifo((w + "/pipe").c_str(), 0644);
       return Args({"-o", w + "/pipe", "--stub", s, w + "/keep.txt"});
     },
     EXIT_UNREADABLE, "{dir}/pipe: not a regular file"},
};

// A ZIP file with one member, made once by Python's zipfile.
const std::vector<uint8_t>& SmallZip() {
  static std::vector<uint8_t> bytes;
  if (bytes.empty()) {
    std::string folder = MakeTempFolder();
    EXPECT_TRUE(RunPython("import zipfile\nwith zipfile.ZipFile('" + folder + "/small.zip', 'w') as z:\n"
                          "    z.writestr('a.txt', b'a')\n"));
    bytes = ReadFile(folder + "/small.zip");
  }
  return bytes;
}

TEST(BuilderAtomicOutput, AnOutputThatIsAFileTheBuildReadsIsRefusedBeforeAnythingIsWritten) {
  for (const SameFileCase& c : SameFileCases) {
    std::string work = MakeTempFolder();
    std::string stub = WriteFakeStub(work);
    WriteFile(work + "/keep.txt", std::string("the only copy\n"));
    WriteFile(work + "/pw.txt", std::string("secret\n"));
    fs::create_directories(work + "/t7");
    WriteFile(work + "/t7/f1.txt", std::string("one"));
    WriteFile(work + "/t7/f2.bin", std::string("two"));
    WriteFile(work + "/same.zip", SmallZip());
    std::vector<std::string> args = {"build", "-q"};
    std::vector<std::string> rest = c.prepare(work, stub);
    args.insert(args.end(), rest.begin(), rest.end());
    // Taken after prepare, since some cases add links or build a whole set, and before the run
    // that has to change nothing.
    Snapshot before = TakeSnapshot(work);
    ToolRun run = RunFardelSfx(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
    EXPECT_EQ(run.err, "fardel-sfx: " + Expand(c.message, work) + "\n") << c.label;
    EXPECT_EQ(TakeSnapshot(work), before) << c.label;
  }
}

// An output that does not exist yet inside a packed folder: the
// temporary file is made after the folder has been read, so it is not
// packed, and the new output is not either.
TEST(BuilderAtomicOutput, ANewOutputInsideThePackedFolderIsNotPacked) {
  std::string work = MakeTempFolder();
  std::string stub = WriteFakeStub(work);
  fs::create_directories(work + "/t7");
  WriteFile(work + "/t7/f1.txt", std::string("one"));
  WriteFile(work + "/t7/f2.bin", std::string("two"));
  ToolRun run = RunFardelSfx({"build", "-q", "-o", work + "/t7/new.exe", "--stub", stub, work + "/t7"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<uint8_t> file = ReadFile(work + "/t7/new.exe");
  std::vector<std::string> names;
  for (const WalkedMember& member : WalkZip(file, HeaderOf(file).ZipStart).members) names.push_back(member.name);
  // The names are compared in archive order, without sorting, so the list also fixes that the
  // folder comes before its files.
  EXPECT_EQ(names, (std::vector<std::string>{"t7/", "t7/f1.txt", "t7/f2.bin"}));
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(work + "/t7")) entries.push_back(entry.path().filename());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"f1.txt", "f2.bin", "new.exe"}));
}

}  // namespace
