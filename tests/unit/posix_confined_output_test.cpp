// The host's confined target folder (PosixConfineOutput): below the target,
// the probe sees a symbolic link as the link (a file, dangling or not), and
// no file or folder is created through one, on the way or at the path
// itself, even when the link is swapped in after the probe (a folder the
// walk holds open stays the folder it opened); the target
// itself may be a link, the folders on the way to it are made as before,
// and nothing is created beside it. Each case lists every entry below its
// base folder afterwards, outside the target too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix_hooks.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"

namespace {

enum class Call {
  Probe,          // expect: 0 nothing there, 1 a file (or a link), 2 a folder
  CreateFile,     // expect: 1 created (and closed), 0 refused
  CreateFolder,   // expect: 1 created, 0 refused
  SwapInLink,     // the folder at path moves to path.moved, a link to ../outside takes its place
};

struct Step {
  Call call;
  std::string path;   // below the base folder
  int expect;
};

struct Case {
  const char* what;
  std::vector<std::string> links;   // "name=target" links made below the base first
  std::string target;               // below the base; empty: no confinement
  std::vector<Step> steps;
  PosixOutputRefusal refusal;
  std::string refused;              // below the base
  std::set<std::string> entries;    // every entry below the base afterwards
};

int Perform(const std::string& base, const Step& step) {
  std::string path = base + "/" + step.path;
  char name[FOUND_NAME_CAPACITY];
  uint32_t attributes = 0;
  switch (step.call) {
    case Call::Probe:
      if (PlatformFindFirst(path.c_str(), name, &attributes) == 0) return 0;
      return (attributes & ATTRIBUTE_DIRECTORY) ? 2 : 1;
    case Call::CreateFile: {
      FileHandle file = PlatformCreate(path.c_str());
      if (file == FILE_ERROR) return 0;
      PlatformClose(file);
      return 1;
    }
    case Call::CreateFolder:
      return PlatformCreateFolder(path.c_str());
    case Call::SwapInLink:
      std::filesystem::rename(path, path + ".moved");
      std::filesystem::create_directory_symlink("../outside", path);
      return 1;
  }
  return -1;
}

}  // namespace

TEST(PosixConfinedOutput, NothingIsCreatedThroughALinkOrBesideTheTarget) {
  const std::vector<Case> cases = {
      {"files and folders below the target",
       {},
       "out",
       {{Call::Probe, "out/d", 0}, {Call::CreateFolder, "out/d", 1}, {Call::Probe, "out/d", 2},
        {Call::Probe, "out/d/f", 0}, {Call::CreateFile, "out/d/f", 1}, {Call::Probe, "out/d/f", 1}},
       POSIX_REFUSED_NOTHING,
       "",
       {"out", "out/d", "out/d/f", "outside"}},
      {"a link to a folder outside, on the way to a file",
       {"out/l=../outside"},
       "out",
       {{Call::Probe, "out/l", 1}, {Call::Probe, "out/l/f", 0}, {Call::CreateFile, "out/l/f", 0}},
       POSIX_REFUSED_LINK,
       "out/l",
       {"out", "out/l", "outside"}},
      {"a link to a folder outside, on the way to a folder",
       {"out/l=../outside"},
       "out",
       {{Call::Probe, "out/l/d", 0}, {Call::CreateFolder, "out/l/d", 0}},
       POSIX_REFUSED_LINK,
       "out/l",
       {"out", "out/l", "outside"}},
      {"a link two levels down",
       {"out/a/l=../../outside"},
       "out",
       {{Call::Probe, "out/a", 2}, {Call::Probe, "out/a/l", 1}, {Call::CreateFolder, "out/a/l/d", 0}},
       POSIX_REFUSED_LINK,
       "out/a/l",
       {"out", "out/a", "out/a/l", "outside"}},
      {"a dangling link at the file's own path",
       {"out/f=../outside/planted"},
       "out",
       {{Call::Probe, "out/f", 1}, {Call::CreateFile, "out/f", 0}},
       POSIX_REFUSED_LINK,
       "out/f",
       {"out", "out/f", "outside"}},
      {"a link to a file outside at the file's own path",
       {"outside/victim=", "out/f=../outside/victim"},
       "out",
       {{Call::Probe, "out/f", 1}, {Call::CreateFile, "out/f", 0}},
       POSIX_REFUSED_LINK,
       "out/f",
       {"out", "out/f", "outside", "outside/victim"}},
      {"a link swapped in for a folder before the walk opened it",
       {"out/d/"},
       "out",
       {{Call::Probe, "out/d", 2}, {Call::SwapInLink, "out/d", 1}, {Call::CreateFile, "out/d/f", 0}},
       POSIX_REFUSED_LINK,
       "out/d",
       {"out", "out/d", "out/d.moved", "outside"}},
      {"a link swapped in for a folder the walk holds open: the file goes into the folder",
       {"out/d/"},
       "out",
       {{Call::Probe, "out/d", 2}, {Call::Probe, "out/d/f", 0}, {Call::SwapInLink, "out/d", 1},
        {Call::CreateFile, "out/d/f", 1}},
       POSIX_REFUSED_NOTHING,
       "",
       {"out", "out/d", "out/d.moved", "out/d.moved/f", "outside"}},
      {"the target itself is a link",
       {"out/", "via=out"},
       "via",
       {{Call::Probe, "via", 2}, {Call::CreateFolder, "via/d", 1}, {Call::CreateFile, "via/d/f", 1}},
       POSIX_REFUSED_NOTHING,
       "",
       {"out", "out/d", "out/d/f", "via", "outside"}},
      {"the folders on the way to the target are made as before",
       {},
       "new/deep",
       {{Call::Probe, "new", 0}, {Call::CreateFolder, "new", 1}, {Call::CreateFolder, "new/deep", 1},
        {Call::CreateFile, "new/deep/f", 1}},
       POSIX_REFUSED_NOTHING,
       "",
       {"new", "new/deep", "new/deep/f", "outside"}},
      {"beside the target",
       {},
       "out",
       {{Call::CreateFile, "outside/f", 0}, {Call::CreateFolder, "outer", 0}},
       POSIX_REFUSED_OUTSIDE,
       "outer",
       {"out", "outside"}},
      {"a link on the way is followed without confinement",
       {"out/l=../outside"},
       "",
       {{Call::Probe, "out/l", 2}, {Call::CreateFile, "out/l/f", 1}},
       POSIX_REFUSED_NOTHING,
       "",
       {"out", "out/l", "outside", "outside/f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    std::string base = MakeTempFolder();
    std::filesystem::create_directory(base + "/out");
    std::filesystem::create_directory(base + "/outside");
    if (c.target.rfind("new", 0) == 0) std::filesystem::remove(base + "/out");
    for (const std::string& link : c.links) {
      size_t equals = link.find('=');
      if (equals == std::string::npos) {
        std::filesystem::create_directories(base + "/" + link);
      } else if (equals + 1 == link.size()) {
        WriteFile(base + "/" + link.substr(0, equals), std::string("keep"));
      } else {
        std::filesystem::create_directories(std::filesystem::path(base + "/" + link.substr(0, equals)).parent_path());
        ASSERT_EQ(symlink(link.substr(equals + 1).c_str(), (base + "/" + link.substr(0, equals)).c_str()), 0);
      }
    }
    if (!c.target.empty()) PosixConfineOutput((base + "/" + c.target).c_str());
    for (const Step& step : c.steps) EXPECT_EQ(Perform(base, step), step.expect) << step.path;
    const char* refused = nullptr;
    EXPECT_EQ(PosixRefusedOutput(&refused), c.refusal);
    EXPECT_EQ(refused, c.refused.empty() ? std::string() : base + "/" + c.refused);
    EXPECT_EQ(FilesBelow(base), c.entries);
    if (FileExists(base + "/outside/victim")) {
      EXPECT_EQ(ReadFile(base + "/outside/victim"), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    }
    PosixConfineOutput(nullptr);
  }
}

// A relative target as the tool gives it (the current folder, or a path
// with "./" in front) confines the same way.
TEST(PosixConfinedOutput, RelativeTargets) {
  ResetProgramState();
  std::string base = MakeTempFolder();
  std::filesystem::create_directories(base + "/outside");
  ASSERT_EQ(symlink("outside", (base + "/App").c_str()), 0);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
  ASSERT_EQ(chdir(base.c_str()), 0);
  struct Target {
    const char* target;
    const char* folder;   // as the core joins paths below it
  };
  for (const Target& t : {Target{".", "App\\f"}, Target{".", ".\\App\\f"}, Target{"./", "./App/f"}}) {
    SCOPED_TRACE(std::string(t.target) + " " + t.folder);
    PosixConfineOutput(t.target);
    EXPECT_EQ(PlatformCreate(t.folder), FILE_ERROR);
    const char* refused = nullptr;
    EXPECT_EQ(PosixRefusedOutput(&refused), POSIX_REFUSED_LINK);
    std::string link = std::string(t.folder).substr(0, std::string(t.folder).size() - 2);
    std::replace(link.begin(), link.end(), '\\', '/');
    EXPECT_EQ(std::string(refused), link);
    EXPECT_FALSE(FileExists(base + "/outside/f"));
  }
  PosixConfineOutput(".");
  EXPECT_EQ(PlatformCreateFolder("Real"), 1);
  FileHandle file = PlatformCreate("Real\\f");
  EXPECT_NE(file, FILE_ERROR);
  PlatformClose(file);
  EXPECT_EQ(PlatformCreate("/elsewhere"), FILE_ERROR);
  PosixConfineOutput(nullptr);
  ASSERT_EQ(chdir(here), 0);
  EXPECT_TRUE(FileExists(base + "/Real/f"));
}
