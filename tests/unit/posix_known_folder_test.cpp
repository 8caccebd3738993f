// The host's known folder: within one walk down an output path, the levels
// on the way to the folder last seen cost no stat; each new walk confirms
// the folder with one stat, so that a folder removed, or replaced by a
// file, by someone else between two members is probed, created and
// reported exactly as a stat of every level would have it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "platform/posix/posix_hooks.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace {

// What a probe found: nothing, a file or a folder.
enum class Found { Nothing, File, Folder };

Found Probe(const char* path) {
  char name[FOLDER_CAPACITY];
  uint32_t attributes = 0;
  if (!PlatformFindFirst(path, name, &attributes)) return Found::Nothing;
  return (attributes & ATTRIBUTE_DIRECTORY) ? Found::Folder : Found::File;
}

enum class Op {
  Probe,          // path: what the probe finds is expected
  Create,         // path: the folder is created (expected Folder) or not (Nothing)
  Box,            // a message box in between
  RemoveFolder,   // someone else removes the folder below drive C:'s folder (path given with "/")
  PutFile,        // someone else removes it and puts a file in its place
};

struct Step {
  Op op;
  const char* path;
  Found expected;
  uint32_t probes;            // stat calls since the first step
  uint32_t folderCreations;   // mkdir calls since the first step
};

TEST(PosixKnownFolder, OneStatConfirmsAWalkAndChangesBetweenWalksAreSeen) {
  const Found N = Found::Nothing, F = Found::Folder, L = Found::File;
  const std::vector<Step> steps = {
      // The first walk: every level is looked at.
      {Op::Probe, "C:", F, 1, 0},
      {Op::Probe, "C:\\OUT", F, 2, 0},
      {Op::Probe, "C:\\OUT\\a", F, 3, 0},
      {Op::Probe, "C:\\OUT\\a\\b", F, 4, 0},
      {Op::Probe, "C:\\OUT\\a\\b\\f.txt", N, 5, 0},
      // The next walk: one stat of OUT\a\b answers the levels on its way.
      {Op::Probe, "C:", F, 6, 0},
      {Op::Probe, "C:\\OUT", F, 6, 0},
      {Op::Probe, "C:\\OUT\\a", F, 6, 0},
      {Op::Probe, "C:\\OUT\\a\\b", F, 6, 0},
      {Op::Probe, "C:\\OUT\\a\\c", N, 7, 0},
      {Op::Create, "C:\\OUT\\a\\c", F, 7, 1},
      {Op::Probe, "C:\\OUT\\a\\c\\d", N, 8, 1},
      {Op::Create, "C:\\OUT\\a\\c\\d", F, 8, 2},
      {Op::Probe, "C:\\OUT\\a\\c\\d", F, 9, 2},   // the same path again starts a walk of its own
      // Removed between walks: the known folder fails its stat, is
      // forgotten, and every level is looked at again.
      {Op::RemoveFolder, "OUT/a/c", N, 9, 2},
      {Op::Probe, "C:", F, 11, 2},
      {Op::Probe, "C:\\OUT", F, 12, 2},
      {Op::Probe, "C:\\OUT\\a", F, 13, 2},
      {Op::Probe, "C:\\OUT\\a\\c", N, 14, 2},
      {Op::Create, "C:\\OUT\\a\\c", F, 14, 3},
      // A box ends the walk: what happened meanwhile is seen.
      {Op::Probe, "C:", F, 15, 3},
      {Op::RemoveFolder, "OUT/a/c", N, 15, 3},
      {Op::Box, "", N, 15, 3},
      {Op::Probe, "C:\\OUT", F, 17, 3},
      {Op::Probe, "C:\\OUT\\a\\c", N, 18, 3},
      // A file where a folder was: present, not a folder, and nothing can
      // be made below it; the failed creation forgets the known folder.
      {Op::PutFile, "OUT/a", N, 18, 3},
      {Op::Probe, "C:", F, 19, 3},
      {Op::Probe, "C:\\OUT", F, 19, 3},
      {Op::Probe, "C:\\OUT\\a", L, 20, 3},
      {Op::Probe, "C:\\OUT\\a\\b", N, 21, 3},
      {Op::Create, "C:\\OUT\\a\\b", N, 21, 4},
      {Op::Probe, "C:", F, 22, 4},
      {Op::Probe, "C:\\OUT\\a", L, 23, 4},
      // Wildcards are matched by the system every time.
      {Op::Probe, "C:\\OUT\\?", L, 24, 4},
      {Op::Probe, "C:\\OU*", F, 25, 4},
  };
  std::string drive = PrepareUnzip();
  std::filesystem::create_directories(drive + "/OUT/a/b");
  PosixFileCallCounts start = PosixFileSystemCalls();
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " " + step.path);
    std::string hostPath = drive + "/" + step.path;
    switch (step.op) {
      case Op::Probe:
        EXPECT_EQ(Probe(step.path), step.expected);
        break;
      case Op::Create:
        EXPECT_EQ(PlatformCreateFolder(step.path), step.expected == Found::Folder ? 1 : 0);
        break;
      case Op::Box:
        PlatformMessageBox(nullptr, "text", "caption", MB_OK_ONLY);
        break;
      case Op::RemoveFolder:
        std::filesystem::remove_all(hostPath);
        break;
      case Op::PutFile:
        std::filesystem::remove_all(hostPath);
        WriteFile(hostPath, "a file");
        break;
    }
    PosixFileCallCounts now = PosixFileSystemCalls();
    EXPECT_EQ(now.probes - start.probes, step.probes);
    EXPECT_EQ(now.folderCreations - start.folderCreations, step.folderCreations);
  }
}

// What someone else does to drive C:'s folder while the status line names
// the second member.
enum class Meddling { None, RemoveFolder, PutFile };

Meddling Pending;
std::string MeddledPath;

void MeddleAtSecondMember(int item, uint32_t, uint32_t, const char* text) {
  if (item != ID_STATUS_LINE || text == nullptr || std::string(text) != "Unzipping 2.txt") return;
  if (Pending != Meddling::None) std::filesystem::remove_all(MeddledPath);
  if (Pending == Meddling::PutFile) WriteFile(MeddledPath, "a file");
  Pending = Meddling::None;
}

// Three members in one folder; after the second one's folders are made, its
// folder's parent is removed, or replaced by a file. The third member then
// finds what a stat of every level finds: the folders are made again, or
// the level below the file cannot be made.
TEST(PosixKnownFolder, FolderChangedBetweenMembersIsSeenAtTheNextMember) {
  struct Case {
    const char* what;
    Meddling meddling;
    int code;
    std::vector<std::string> boxes;
    std::vector<std::string> files;   // the members on disk afterwards
    uint32_t probes, folderCreations;
  };
  const std::vector<Case> cases = {
      // Member 1: C:, OUT, a, b and the file; then the known folder and the file.
      {"untouched", Meddling::None, RUN_COMPLETED, {}, {"1.txt", "2.txt", "3.txt"}, 9, 3},
      {"folder removed", Meddling::RemoveFolder, RUN_COMPLETED, {}, {"3.txt"}, 13, 5},
      {"a file in its place", Meddling::PutFile, UNWIND_FAILED,
       {"Could not create \"C:\\OUT\\a\\b\" - unzip operation cancelled."}, {}, 12, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string drive = PrepareUnzip();
    std::vector<uint8_t> zip = BuildZip({PlainMember("a/b/1.txt", "one"), PlainMember("a/b/2.txt", "two"),
                                         PlainMember("a/b/3.txt", "three")});
    std::vector<uint8_t> file(STUB_STAND_IN_SIZE, 0xCC);
    Append(file, zip);
    WriteFile(OnDriveC("SETUP.EXE"), file);
    SfxHeader.TotalSize = static_cast<uint32_t>(zip.size());
    OpenArchive();
    Pending = c.meddling;
    MeddledPath = drive + "/OUT/a";
    PosixSetItemMessageHandler(MeddleAtSecondMember);
    PosixFileCallCounts start = PosixFileSystemCalls();
    EXPECT_EQ(UnzipArchive(), c.code);
    PosixFileCallCounts end = PosixFileSystemCalls();
    PosixSetItemMessageHandler(nullptr);
    std::vector<std::string> boxes;
    for (const RecordedBox& box : RecordedBoxes) boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.boxes);
    std::vector<std::string> files;
    for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
      if (FileExists(drive + "/OUT/a/b/" + name)) files.push_back(name);
    }
    EXPECT_EQ(files, c.files);
    if (!c.files.empty()) {
      EXPECT_EQ(ReadFile(drive + "/OUT/a/b/3.txt"), Bytes("three"));
    }
    EXPECT_EQ(end.probes - start.probes, c.probes);
    EXPECT_EQ(end.folderCreations - start.folderCreations, c.folderCreations);
  }
}

}  // namespace
