// The path operations: the small text operations, probing and drives, the
// join of a stored name under the target folder, and the folders created
// on the way to an output path.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "platform/posix/posix_hooks.h"
#include "support/unzip_support.h"

namespace {

const std::string INVALID_HEADER = "Invalid ZIP header.  Possible cause: file transfer error.";

// False for a missing path as well as for a plain file. The && matters: s is filled in only when
// stat succeeds, so its mode is not read after a failure.
bool IsFolder(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Runs one path operation under a recovery point, as the run holds one;
// returns the unwinding code.
int Guarded(void (*operation)()) {
  // The point must be established in this frame, before the operation starts. An operation that
  // fails does not return to its call: control comes back out of the establishing line a second
  // time, now with UNWIND_FAILED, so the operation is skipped and that code is returned. Both ways
  // pass through LeaveRecoveryPoint, so no recovery point outlives the frame that holds it.
  RecoveryContext context;
  int code = ESTABLISH_RECOVERY_POINT(context);
  if (code == RUN_COMPLETED) operation();
  LeaveRecoveryPoint(&context);
  return code;
}

}  // namespace

TEST(PathsText, FileNamePart) {
  // A separator at the very start does not split the path: "\FILE.TXT" comes back whole, while
  // "DIR/FILE.TXT" loses its folder. A path that ends in a separator has an empty file name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\DIR\\FILE.TXT", "FILE.TXT"}, {"DIR/FILE.TXT", "FILE.TXT"}, {"FILE.TXT", "FILE.TXT"},
      {"\\FILE.TXT", "\\FILE.TXT"},      {"C:\\DIR\\", ""},            {"", ""},
  };
  for (const auto& [path, part] : cases) EXPECT_STREQ(FileNamePart(path.c_str()), part.c_str()) << path;
}

TEST(PathsText, AppendAndStripSeparator) {
  // Either kind of separator at the end counts as present, so "C:\OUT/" gets no second one. An
  // empty folder becomes "\".
  const std::vector<std::pair<std::string, std::string>> appended = {
      {"C:\\OUT\\", "C:\\OUT\\"}, {"C:\\OUT/", "C:\\OUT/"}, {"C:\\OUT", "C:\\OUT\\"}, {"", "\\"}};
  for (const auto& [before, after] : appended) {
    char path[FOLDER_CAPACITY];
    strcpy(path, before.c_str());
    AppendSeparator(path, sizeof(path));
    EXPECT_STREQ(path, after.c_str()) << before;
  }
  // Only a backslash is removed, and only from a text of more than three characters. That keeps
  // the root "C:\" (three characters) intact, where "C:" would mean the drive's current folder;
  // "ABC\" (four) is shortened to "ABC".
  const std::vector<std::pair<std::string, std::string>> stripped = {
      {"C:\\TEMP\\", "C:\\TEMP"}, {"C:\\", "C:\\"}, {"\\\\", "\\\\"}, {"AB", "AB"},
      {"C:\\TEMP/", "C:\\TEMP/"}, {"A\\", "A\\"},   {"ABC\\", "ABC"}};
  for (const auto& [before, after] : stripped) {
    char path[FOLDER_CAPACITY];
    strcpy(path, before.c_str());
    StripTrailingSeparator(path);
    EXPECT_STREQ(path, after.c_str()) << before;
  }
}

// A full folder does not let the separator run past the buffer.
TEST(PathsText, AppendSeparatorStaysInsideItsBuffer) {
  // Seven characters and the terminator fill all eight bytes, so a separator would push the
  // terminator out of the buffer. The text has to stay as it was.
  char path[8] = "C:\\ABCD";
  AppendSeparator(path, sizeof(path));
  EXPECT_STREQ(path, "C:\\ABCD");
}

TEST(PathsProbe, ProbeDrivesAndCurrentFolder) {
  std::string drive = PrepareUnzip();
  PlaceFile("file.txt", "x");
  std::filesystem::create_directories(drive + "/folder");
  // The pattern row is present because "fil*.txt" matches file.txt: a probe accepts wildcards, not
  // just exact names. Drive Q has no folder behind it, so its row is absent without an error.
  struct Probe {
    const char* path;
    bool present, directory;
  } probes[] = {
      {"C:\\file.txt", true, false}, {"C:\\folder", true, true}, {"C:\\missing", false, false},
      {"C:\\fil*.txt", true, false}, {"Q:\\file.txt", false, false},
  };
  for (const Probe& p : probes) {
    PathProbe probe = ProbePath(p.path);
    EXPECT_EQ(probe.present, p.present) << p.path;
    EXPECT_EQ(probe.directory, p.directory) << p.path;
  }
  EXPECT_TRUE(IsValidDrive("C:\\anything"));
  EXPECT_TRUE(IsValidDrive("c:"));
  EXPECT_FALSE(IsValidDrive("Q:\\anything"));
  EXPECT_TRUE(MakeFolder("C:\\made"));
  EXPECT_TRUE(IsFolder(drive + "/made"));
  // A folder that already exists counts as a failure, so true means that this call made it.
  EXPECT_FALSE(MakeFolder("C:\\made"));

  char buffer[FOLDER_CAPACITY];
  char expected[FOLDER_CAPACITY];
  ASSERT_NE(getcwd(expected, sizeof(expected)), nullptr);
  EXPECT_EQ(GetCurrentFolder(buffer, sizeof(buffer)), buffer);
  EXPECT_STREQ(buffer, expected);
}

// The stored name below the target folder; names that could lead out of
// it are refused with the invalid-header message before anything exists,
// names Windows cannot hold with the message that names them.
TEST(PathsJoin, OutputPathOfAMember) {
  // The default box spares the rows one value: only a refusal with another message spells it out,
  // and rows that join never read it.
  struct Join {
    const char* folder;
    std::string name;
    std::string path;   // empty: refused
    std::string box = INVALID_HEADER;
  };
  // 3 + 257 = 260 characters; with the separator and a 200-character name the joined path has 461,
  // which must come through uncut.
  const std::string folder260 = "C:\\" + std::string(257, 'f');
  // A component of two or more dots is refused even with blanks after it (".. ", "..."), while a
  // single "." is kept and dots beside other characters are harmless. A colon in second place
  // reads as a drive, so "a:b.txt" gets the invalid-header box; in "ab:c.txt" it comes later and
  // gets the box that names the file.
  const std::vector<Join> joins = {
      {"C:\\OUT", "docs/read.me", "C:\\OUT\\docs\\read.me"},
      {"C:\\OUT", "/docs/read.me", "C:\\OUT\\docs\\read.me"},
      {"C:\\OUT\\", "docs/read.me", "C:\\OUT\\docs\\read.me"},
      {"C:\\OUT/", "docs/read.me", "C:\\OUT\\docs\\read.me"},
      {"", "docs/read.me", "docs\\read.me"},
      {"", "/abs", "abs"},
      {"C:\\OUT", "/abs", "C:\\OUT\\abs"},
      {"C:\\OUT", "\\\\srv\\x", "C:\\OUT\\srv\\x"},
      {"C:\\OUT", "a//b\\\\c", "C:\\OUT\\a\\b\\c"},
      {"C:\\OUT", "docs/..x.txt", "C:\\OUT\\docs\\..x.txt"},
      {"C:\\OUT", "docs/x..txt", "C:\\OUT\\docs\\x..txt"},
      {"C:\\OUT", "./a.txt", "C:\\OUT\\.\\a.txt"},
      {folder260.c_str(), std::string(200, 'n'), folder260 + "\\" + std::string(200, 'n')},
      {"C:\\OUT", "../x.txt", ""},
      {"C:\\OUT", "docs/../../x.txt", ""},
      {"C:\\OUT", "docs/..", ""},
      {"C:\\OUT", "a\\..\\..\\x", ""},
      {"C:\\OUT", "..", ""},
      {"C:\\OUT", ".../x", ""},
      {"C:\\OUT", ".. /x", ""},
      {"C:\\OUT", "C:/x", ""},
      {"C:\\OUT", "C:x", ""},
      {"C:\\OUT", "a:b.txt", ""},
      {"C:\\OUT", "ab:c.txt", "",
       "File name \"ab:c.txt\" names a device or holds a character that Windows does not allow, unzip "
       "operation cancelled."},
      {"C:\\OUT", "/C:/x", ""},
      {"", "C:\\x", ""},
      {"OUT", "", ""},
  };
  for (const Join& j : joins) {
    SCOPED_TRACE(j.name + " under " + j.folder);
    PrepareUnzip();
    strcpy(UnzipFolder, j.folder);
    // OutputPath is both input and result: it goes in holding the stored name and is overwritten
    // with the joined path.
    strcpy(OutputPath, j.name.c_str());
    strcpy(CurrentFileName, j.name.c_str());
    int code = Guarded(JoinOutputPath);
    if (j.path.empty()) {
      EXPECT_EQ(code, UNWIND_FAILED);
      // An ASSERT, because the next line indexes the first box; with none recorded that would read
      // past the end. It ends the whole test, not just this row.
      ASSERT_EQ(RecordedBoxes.size(), 1u);
      EXPECT_EQ(RecordedBoxes[0].text, j.box);
    } else {
      EXPECT_EQ(code, RUN_COMPLETED);
      EXPECT_TRUE(RecordedBoxes.empty());
      EXPECT_EQ(std::string(OutputPath), j.path);
    }
  }
}

TEST(PathsFolders, LevelsOfAnOutputPath) {
  struct Levels {
    const char* what;
    const char* outputPath;     // joined, or a directory entry's stored name
    std::vector<std::string> folders;   // present afterwards, below drive C:'s folder
    std::vector<std::string> absent;
    std::string box;            // empty: success
  };
  // A trailing separator marks a directory entry: its stored name is first joined under the target
  // folder, here C:\OUT, and its last component becomes a folder too. Without one the path is
  // taken as already joined and its last component is left for the file. In the blocked row the
  // existing f.txt is passed over, and the box names the level below it, the first that cannot be
  // made.
  const std::vector<Levels> cases = {
      {"file", "C:\\OUT\\docs\\read.me", {"OUT", "OUT/docs"}, {"OUT/docs/read.me"}, ""},
      {"file with / separators", "C:/OUT/docs/read.me", {"OUT", "OUT/docs"}, {"OUT/docs/read.me"}, ""},
      {"directory entry", "docs/sub/", {"OUT/docs", "OUT/docs/sub"}, {}, ""},
      {"directory entry with a leading separator", "/docs/", {"OUT/docs"}, {}, ""},
      {"invalid drive", "Q:\\OUT\\read.me", {}, {"OUT"}, "Drive Q is not a valid drive, unzip operation cancelled."},
      {"a file where a folder should be", "C:\\blocked\\f.txt\\sub\\x", {}, {"blocked/f.txt/sub"},
       "Could not create \"C:\\blocked\\f.txt\\sub\" - unzip operation cancelled."},
      {"directory entry that climbs out", "docs/../../up/", {}, {"up", "OUT/docs"},
       "Invalid ZIP header.  Possible cause: file transfer error."},
  };
  for (const Levels& c : cases) {
    SCOPED_TRACE(c.what);
    std::string drive = PrepareUnzip();
    PlaceFile("blocked/f.txt", "a file");
    strcpy(OutputPath, c.outputPath);
    int code = Guarded(CreateOutputFolders);
    EXPECT_EQ(code, c.box.empty() ? RUN_COMPLETED : UNWIND_FAILED);
    if (c.box.empty()) {
      EXPECT_TRUE(RecordedBoxes.empty());
    } else {
      ASSERT_EQ(RecordedBoxes.size(), 1u);
      EXPECT_EQ(RecordedBoxes[0].text, c.box);
    }
    for (const std::string& f : c.folders) EXPECT_TRUE(IsFolder(drive + "/" + f)) << f;
    for (const std::string& f : c.absent) EXPECT_FALSE(FileExists(drive + "/" + f)) << f;
  }
}

// Only the folder after the share is a level: server and share are never
// created (on the host the share does not exist, so the level fails).
TEST(PathsFolders, NetworkPathStartsAfterTheShare) {
  PrepareUnzip();
  strcpy(OutputPath, "\\\\fardel-no-server\\share\\OUT\\read.me");
  EXPECT_EQ(Guarded(CreateOutputFolders), UNWIND_FAILED);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text,
            "Could not create \"\\\\fardel-no-server\\share\\OUT\" - unzip operation cancelled.");
  // An absolute path on the host, where the server name would land if it were taken for a folder
  // under the root.
  EXPECT_FALSE(FileExists("/fardel-no-server"));

  PrepareUnzip();
  // The file lies directly in the share, so there is no level to create and the call succeeds
  // although the share does not exist.
  strcpy(OutputPath, "\\\\fardel-no-server\\share\\read.me");
  EXPECT_EQ(Guarded(CreateOutputFolders), RUN_COMPLETED);
  EXPECT_TRUE(RecordedBoxes.empty());
}

TEST(PathsFolders, RelativeTargetFolderIsBelowTheCurrentFolder) {
  std::string drive = PrepareUnzip();
  // The current folder belongs to the whole process, so it must be restored for later tests. After
  // the change only EXPECT checks follow, which do not leave the test early, so the way back is
  // reached even when one fails.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(drive.c_str()), 0);
  strcpy(UnzipFolder, "OUT");
  strcpy(OutputPath, "docs/read.me");
  // The two operations run in the order of a file member: the join leaves its result in
  // OutputPath, and the folder step reads it from there. "OUT\docs\read.me" has no drive, so OUT
  // and OUT\docs are made from the current folder.
  EXPECT_EQ(Guarded(JoinOutputPath), RUN_COMPLETED);
  EXPECT_STREQ(OutputPath, "OUT\\docs\\read.me");
  EXPECT_EQ(Guarded(CreateOutputFolders), RUN_COMPLETED);
  EXPECT_EQ(chdir(previous), 0);
  EXPECT_TRUE(IsFolder(drive + "/OUT/docs"));
}
