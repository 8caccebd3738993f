// A file that already stands where a created file goes is replaced by a
// new file with the old one's permission bits (without its set-user and
// set-group bits), below a confined target as elsewhere; a link at the path
// is still refused below the target and written through elsewhere; a
// folder that does not let the old file go has it emptied in place; and a
// file the process may not write stays refused, as before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix_hooks.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"

namespace {

const std::vector<uint8_t> OLD_CONTENT = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
const std::vector<uint8_t> NEW_CONTENT = {'n', 'e', 'w'};

// Creates path through the platform layer and writes the new content; false
// when the creation was refused.
bool CreateAndWrite(const std::string& path) {
  FileHandle file = PlatformCreate(path.c_str());
  if (file == FILE_ERROR) return false;
  EXPECT_EQ(PlatformWrite(file, NEW_CONTENT.data(), static_cast<uint32_t>(NEW_CONTENT.size())),
            static_cast<int32_t>(NEW_CONTENT.size()));
  EXPECT_EQ(PlatformFlushFile(file), 1);
  PlatformClose(file);
  return true;
}

struct stat StatusOf(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Sets or clears an inode flag (FS_APPEND_FL, FS_IMMUTABLE_FL); false
// when the file system or the process cannot.
bool SetInodeFlag(const std::string& path, int flag, bool on) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  int flags = 0;
  bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | flag) : (flags & ~flag);
    done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(descriptor);
  return done;
}

class PosixReplacedFiles : public ::testing::TestWithParam<bool> {
 protected:
  // The base folder with out/ (the target when confined) holding f.
  void SetUp() override {
    ResetProgramState();
    base = MakeTempFolder();
    std::filesystem::create_directory(base + "/out");
    std::filesystem::create_directory(base + "/outside");
    if (GetParam()) PosixConfineOutput((base + "/out").c_str());
  }
  void TearDown() override { PosixConfineOutput(nullptr); }

  std::string base;
};

}  // namespace

TEST_P(PosixReplacedFiles, AFileIsMadeAnewWithTheOldModeBits) {
  const mode_t modes[] = {0751, 0600, 0444 | 0200, 04755, 02775};
  for (mode_t mode : modes) {
    SCOPED_TRACE(std::to_string(mode));
    std::string path = base + "/out/f";
    std::filesystem::remove(path);
    std::filesystem::remove(base + "/other-name");
    WriteFile(path, OLD_CONTENT);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    // A second name of the old file shows it was not emptied in place.
    ASSERT_EQ(link(path.c_str(), (base + "/other-name").c_str()), 0);
    ino_t old = StatusOf(path).st_ino;
    EXPECT_TRUE(CreateAndWrite(path));
    EXPECT_EQ(ReadFile(path), NEW_CONTENT);
    EXPECT_EQ(ReadFile(base + "/other-name"), OLD_CONTENT);
    struct stat now = StatusOf(path);
    EXPECT_NE(now.st_ino, old);
    EXPECT_TRUE(S_ISREG(now.st_mode));
    EXPECT_EQ(now.st_mode & 07777, mode & 0777);
  }
  PosixFileCallCounts calls = PosixFileSystemCalls();
  EXPECT_GT(calls.removals, 0u);
}

// A fresh file gets the mode a file is always created with.
TEST_P(PosixReplacedFiles, ANewFileIsCreatedAsBefore) {
  std::string path = base + "/out/f";
  mode_t mask = umask(022);
  PosixFileCallCounts before = PosixFileSystemCalls();
  EXPECT_TRUE(CreateAndWrite(path));
  PosixFileCallCounts after = PosixFileSystemCalls();
  umask(mask);
  EXPECT_EQ(ReadFile(path), NEW_CONTENT);
  EXPECT_EQ(StatusOf(path).st_mode & 07777, 0644u);
  EXPECT_EQ(after.removals, before.removals);
}

TEST_P(PosixReplacedFiles, ALinkAtThePathIsRefusedBelowTheTargetAndFollowedElsewhere) {
  WriteFile(base + "/outside/victim", OLD_CONTENT);
  ASSERT_EQ(symlink("../outside/victim", (base + "/out/f").c_str()), 0);
  bool confined = GetParam();
  EXPECT_EQ(CreateAndWrite(base + "/out/f"), !confined);
  EXPECT_TRUE(S_ISLNK(StatusOf(base + "/out/f").st_mode));
  EXPECT_EQ(ReadFile(base + "/outside/victim"), confined ? OLD_CONTENT : NEW_CONTENT);
  const char* refused = nullptr;
  EXPECT_EQ(PosixRefusedOutput(&refused), confined ? POSIX_REFUSED_LINK : POSIX_REFUSED_NOTHING);
  if (confined) {
    EXPECT_EQ(std::string(refused), base + "/out/f");
  }
  EXPECT_EQ(FilesBelow(base), (std::set<std::string>{"out", "out/f", "outside", "outside/victim"}));
}

// A folder that does not let its files be removed: unwritable for a user,
// append-only for root (whom no permission bit stops).
TEST_P(PosixReplacedFiles, AFolderThatKeepsItsFilesHasTheFileEmptiedInPlace) {
  std::string folder = base + "/out/kept";
  std::filesystem::create_directory(folder);
  std::string path = folder + "/f";
  WriteFile(path, OLD_CONTENT);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ino_t old = StatusOf(path).st_ino;
  bool root = geteuid() == 0;
  if (root) {
    if (!SetInodeFlag(folder, FS_APPEND_FL, true)) GTEST_SKIP() << "no append-only folders here";
  } else {
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  }
  bool created = CreateAndWrite(path);
  if (root) {
    SetInodeFlag(folder, FS_APPEND_FL, false);
  } else {
    chmod(folder.c_str(), 0755);
  }
  EXPECT_TRUE(created);
  EXPECT_EQ(ReadFile(path), NEW_CONTENT);
  struct stat now = StatusOf(path);
  EXPECT_EQ(now.st_ino, old);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
}

// A file the process may not write: read-only for a user, immutable for
// root. It is neither removed nor emptied.
TEST_P(PosixReplacedFiles, AFileThatMayNotBeWrittenStaysRefused) {
  std::string path = base + "/out/f";
  WriteFile(path, OLD_CONTENT);
  bool root = geteuid() == 0;
  if (root) {
    if (!SetInodeFlag(path, FS_IMMUTABLE_FL, true)) GTEST_SKIP() << "no immutable files here";
  } else {
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  }
  ino_t old = StatusOf(path).st_ino;
  bool created = CreateAndWrite(path);
  if (root) SetInodeFlag(path, FS_IMMUTABLE_FL, false);
  EXPECT_FALSE(created);
  EXPECT_EQ(ReadFile(path), OLD_CONTENT);
  EXPECT_EQ(StatusOf(path).st_ino, old);
}

bool Probe(const std::string& path) {
  char name[FOUND_NAME_CAPACITY];
  uint32_t attributes = 0;
  return PlatformFindFirst(path.c_str(), name, &attributes) != 0;
}

// The core probes a member's path before it creates the file; below the
// target the creation takes the probe's answer, and a link swapped in
// after the probe is removed, not written through.
TEST_P(PosixReplacedFiles, AProbedFileIsReplacedAndALinkSwappedInAfterTheProbeIsNotFollowed) {
  bool confined = GetParam();
  std::string path = base + "/out/f";
  WriteFile(path, OLD_CONTENT);
  ASSERT_EQ(chmod(path.c_str(), 0751), 0);
  ASSERT_EQ(link(path.c_str(), (base + "/other-name").c_str()), 0);
  EXPECT_TRUE(Probe(path));
  EXPECT_TRUE(CreateAndWrite(path));
  EXPECT_EQ(ReadFile(path), NEW_CONTENT);
  EXPECT_EQ(ReadFile(base + "/other-name"), OLD_CONTENT);
  EXPECT_EQ(StatusOf(path).st_mode & 07777, 0751u);

  WriteFile(base + "/outside/victim", OLD_CONTENT);
  EXPECT_TRUE(Probe(path));
  std::filesystem::remove(path);
  ASSERT_EQ(symlink("../outside/victim", path.c_str()), 0);
  EXPECT_TRUE(CreateAndWrite(path));
  EXPECT_EQ(S_ISLNK(StatusOf(path).st_mode), !confined);
  EXPECT_EQ(ReadFile(path), NEW_CONTENT);
  EXPECT_EQ(ReadFile(base + "/outside/victim"), confined ? OLD_CONTENT : NEW_CONTENT);
}

// A folder at the path is not replaced either.
TEST_P(PosixReplacedFiles, AFolderAtThePathIsRefused) {
  std::filesystem::create_directory(base + "/out/f");
  EXPECT_FALSE(CreateAndWrite(base + "/out/f"));
  EXPECT_TRUE(S_ISDIR(StatusOf(base + "/out/f").st_mode));
}

INSTANTIATE_TEST_SUITE_P(Places, PosixReplacedFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "BelowAConfinedTarget" : "Unconfined";
                         });
