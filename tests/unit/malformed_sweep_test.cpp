// Every damage of one kind to a small self-extracting file, run the way
// the host tool's unpacking commands run it: every truncation point, four
// one-byte changes at every byte of every header (SfxHeader, trailer,
// local and central headers, encryption headers, data descriptor, end
// record) and one at every byte of member data, each on the file as built
// and on the same file without its start-up checks (EnvelopeCrc and
// EndRecordOffset 0), so that the damage reaches the trailer and the walk.
// Each run must end with exactly one of the program's stop messages or a
// refusal of the tool, or unpack every file with its original bytes (a
// changed name byte may put one member under another name); nothing may be
// written outside the target folder, and each run is bounded in time. The
// histogram of how the runs ended is printed.
#include <signal.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/host_fixture.h"
#include "support/malformed_fixture.h"
#include "support/malformed_outcomes.h"
#include "support/malformed_runner.h"
#include "support/malformed_tree.h"

namespace {

constexpr unsigned RUN_TIME_LIMIT_SECONDS = 10;
const char InputName[] = "in.exe";
const char TargetName[] = "out";
const char Unpacked[] = "unpacked";
const char UnpackedRenamed[] = "unpacked, one member under a changed name";
const char UnpackedFolderAsFile[] = "unpacked, a folder entry as an empty file";

// The case being run, for the watchdog's report.
char CaseInFlight[256];

void OnRunTimeout(int) {
  const char prefix[] = "a malformed-file run did not end in time: ";
  (void)!write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
  (void)!write(STDERR_FILENO, CaseInFlight, strlen(CaseInFlight));
  (void)!write(STDERR_FILENO, "\n", 1);
  abort();
}

// Memory-backed storage where there is some: thousands of small runs.
std::string MakeScratchFolder() {
  char pattern[] = "/dev/shm/fardel-sweep-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? std::string(made) : MakeTempFolder();
}

struct ByteChange {
  const char* name;
  uint8_t (*apply)(uint8_t);
};

const ByteChange HeaderChanges[] = {
    {"xor 0x01", [](uint8_t b) { return static_cast<uint8_t>(b ^ 0x01); }},
    {"xor 0x80", [](uint8_t b) { return static_cast<uint8_t>(b ^ 0x80); }},
    {"set 0x00", [](uint8_t) { return static_cast<uint8_t>(0x00); }},
    {"set 0xff", [](uint8_t) { return static_cast<uint8_t>(0xFF); }},
};
const ByteChange DataChange = {"xor 0xff", [](uint8_t b) { return static_cast<uint8_t>(b ^ 0xFF); }};

class Sweep {
 public:
  explicit Sweep(const SweepFile& sweep) : sweep_(sweep) {
    root_ = MakeScratchFolder();
    file_ = root_ + "/" + InputName;
    target_ = root_ + "/" + TargetName;
    signal(SIGALRM, OnRunTimeout);
  }

  // Runs one damaged file; nameDamaged tells that a local name was changed.
  void Run(const std::vector<uint8_t>& bytes, const std::string& what, bool nameDamaged) {
    WriteFile(file_, bytes);
    EmptyFolder(target_);
    snprintf(CaseInFlight, sizeof(CaseInFlight), "%s", what.c_str());
    alarm(RUN_TIME_LIMIT_SECONDS);
    BuiltFileRun run = RunBuiltFile(file_, target_, SweepPassword);
    alarm(0);
    std::string outcome = OutcomeName(run, file_, target_);
    if (outcome == Unpacked) outcome = CheckUnpacked(nameDamaged);
    if (outcome.empty()) {
      std::string texts;
      for (const std::string& text : run.texts) texts += "\n  box: " + text;
      ADD_FAILURE() << what << ": not an end of the program's (code " << run.code << ")" << texts;
    }
    std::vector<std::string> outside = EntriesOutside(root_, InputName, TargetName);
    EXPECT_TRUE(outside.empty()) << what << ": written outside the target: " << outside.front();
    ++histogram_[outcome.empty() ? "WRONG" : outcome];
    ++cases_;
  }

  ~Sweep() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void Print(const std::string& title) const {
    printf("%s: %d cases\n", title.c_str(), cases_);
    for (const auto& [outcome, count] : histogram_) printf("  %6d  %s\n", count, outcome.c_str());
    fflush(stdout);
  }

  int Count(const std::string& outcome) const {
    auto found = histogram_.find(outcome);
    return found == histogram_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, std::vector<uint8_t>> FilesWritten() const {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const std::string& entry : EntriesBelow(target_)) {
      if (std::filesystem::is_regular_file(target_ + "/" + entry)) files[entry] = ReadFile(target_ + "/" + entry);
    }
    return files;
  }

  // Every file with its original bytes under its own name; with a damaged
  // name, one of them under another name, or a folder entry that lost its
  // trailing separator written as an empty file.
  std::string CheckUnpacked(bool nameDamaged) const {
    std::map<std::string, std::vector<uint8_t>> written = FilesWritten();
    if (written == sweep_.files) return Unpacked;
    if (!nameDamaged) return "";
    std::vector<std::vector<uint8_t>> missing, extra;
    for (const auto& [name, bytes] : sweep_.files) {
      auto found = written.find(name);
      if (found == written.end() || found->second != bytes) missing.push_back(bytes);
    }
    for (const auto& [name, bytes] : written) {
      auto found = sweep_.files.find(name);
      if (found == sweep_.files.end() || found->second != bytes) extra.push_back(bytes);
    }
    if (missing.size() == 1 && extra.size() == 1 && missing[0] == extra[0]) return UnpackedRenamed;
    if (missing.empty() && extra.size() == 1 && extra[0].empty()) return UnpackedFolderAsFile;
    return "";
  }

  const SweepFile& sweep_;
  std::string root_, file_, target_;
  std::map<std::string, int> histogram_;
  int cases_ = 0;
};

const char* VariantName(bool checks) { return checks ? "as built" : "without start-up checks"; }

bool InsideAny(const std::vector<ByteRange>& ranges, size_t at) {
  for (const ByteRange& range : ranges) {
    if (at >= range.begin && at < range.end) return true;
  }
  return false;
}

// Each byte of the ranges changed by each change, one case at a time.
void ChangeEveryByte(Sweep* sweep, const SweepFile& file, const std::vector<ByteRange>& ranges,
                     const ByteChange* changes, size_t changeCount, bool checks) {
  for (const ByteRange& range : ranges) {
    for (size_t at = range.begin; at < range.end; ++at) {
      for (size_t c = 0; c < changeCount; ++c) {
        std::vector<uint8_t> bytes = file.bytes;
        bytes[at] = changes[c].apply(bytes[at]);
        if (bytes[at] == file.bytes[at]) continue;
        std::string what = std::string(VariantName(checks)) + ", " + range.what + ", byte " +
                           std::to_string(at - range.begin) + " (offset " + std::to_string(at) + ") " +
                           changes[c].name;
        sweep->Run(bytes, what, InsideAny(file.localNames, at));
      }
    }
  }
}

}  // namespace

TEST(MalformedSweep, IntactFileUnpacksEveryMember) {
  for (bool checks : {true, false}) {
    const SweepFile& file = BuiltSweepFile(checks);
    Sweep sweep(file);
    sweep.Run(file.bytes, VariantName(checks), false);
    EXPECT_EQ(sweep.Count(Unpacked), 1) << VariantName(checks);
  }
}

TEST(MalformedSweep, EveryTruncationEndsWithAProgramMessage) {
  for (bool checks : {true, false}) {
    const SweepFile& file = BuiltSweepFile(checks);
    Sweep sweep(file);
    for (size_t length = 0; length < file.bytes.size(); ++length) {
      std::vector<uint8_t> bytes(file.bytes.begin(), file.bytes.begin() + static_cast<long>(length));
      sweep.Run(bytes, std::string(VariantName(checks)) + ", cut to " + std::to_string(length) + " bytes", false);
    }
    sweep.Print(std::string("truncations, ") + VariantName(checks));
    // The walk ends at the end record's comment with a seek, so cuts in
    // the comment lose nothing.
    EXPECT_EQ(sweep.Count(Unpacked), static_cast<int>(file.commentLength));
    EXPECT_EQ(sweep.Count("WRONG"), 0);
  }
}

TEST(MalformedSweep, EveryHeaderByteChangedEndsWithAProgramMessageOrUnpacks) {
  for (bool checks : {true, false}) {
    const SweepFile& file = BuiltSweepFile(checks);
    Sweep sweep(file);
    ChangeEveryByte(&sweep, file, file.headers, HeaderChanges, std::size(HeaderChanges), checks);
    sweep.Print(std::string("header bytes changed, ") + VariantName(checks));
    EXPECT_EQ(sweep.Count("WRONG"), 0);
  }
}

TEST(MalformedSweep, EveryDataByteChangedEndsWithAProgramMessageOrUnpacks) {
  for (bool checks : {true, false}) {
    const SweepFile& file = BuiltSweepFile(checks);
    Sweep sweep(file);
    ChangeEveryByte(&sweep, file, file.data, &DataChange, 1, checks);
    sweep.Print(std::string("data bytes changed, ") + VariantName(checks));
    EXPECT_EQ(sweep.Count(Unpacked), 0);
    EXPECT_EQ(sweep.Count("WRONG"), 0);
  }
}
