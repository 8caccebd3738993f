// Hostile member names in whole runs: each either ends the run with its
// message before anything is created, or is unpacked at an exact path
// inside the target folder. Nothing lands outside C:\OUT.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "startup/recovery.h"
#include "unzip_support.h"

namespace {

const std::string INVALID_HEADER = "Invalid ZIP header.  Possible cause: file transfer error.";
const std::string NAME_TOO_LONG =
    "Zip contains filenames longer than are allowed by\nWindows. Fardel Self-Extractor cannot "
    "process this\nZip file.";

// Every file below root, as paths relative to it.
std::vector<std::string> FilesBelow(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(PathsHostileNames, RefusedOrKeptInsideTheTarget) {
  struct Name {
    std::string name;
    std::string box;        // the stop box; empty when the member is unpacked
    std::string unpacked;   // where, below drive C:'s folder
  };
  const std::vector<Name> names = {
      {"../x", INVALID_HEADER, ""},
      {"docs/../../x", INVALID_HEADER, ""},
      {"docs/..", INVALID_HEADER, ""},
      {"docs/../", INVALID_HEADER, ""},
      {"a\\..\\..\\x", INVALID_HEADER, ""},
      {"C:/x", INVALID_HEADER, ""},
      {"C:\\x", INVALID_HEADER, ""},
      {"../../SETUP.EXE", INVALID_HEADER, ""},
      {"", INVALID_HEADER, ""},
      {"/abs", "", "OUT/abs"},
      {"\\\\srv\\x", "", "OUT/srv/x"},
      {"//srv//share/x", "", "OUT/srv/share/x"},
      {"docs/..x.txt", "", "OUT/docs/..x.txt"},
      {std::string(200, 'n'), "", "OUT/" + std::string(200, 'n')},
      {std::string(201, 'n'), NAME_TOO_LONG, ""},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    std::string drive = PrepareUnzip();
    ZipMember m;
    m.name = n.name;
    m.content = Bytes("payload");
    UnzipRun run = RunUnzip(BuildZip({m}));
    std::vector<std::string> files = FilesBelow(drive);
    if (n.box.empty()) {
      EXPECT_EQ(run.code, RUN_COMPLETED);
      EXPECT_TRUE(run.boxes.empty());
      EXPECT_EQ(files, (std::vector<std::string>{n.unpacked, "SETUP.EXE"}));
      EXPECT_EQ(ReadFile(drive + "/" + n.unpacked), Bytes("payload"));
    } else {
      EXPECT_EQ(run.code, UNWIND_FAILED);
      ASSERT_EQ(run.boxes.size(), 1u);
      EXPECT_EQ(run.boxes[0].text, n.box);
      EXPECT_EQ(files, std::vector<std::string>{"SETUP.EXE"});
      EXPECT_FALSE(FileExists(drive + "/OUT"));
    }
    // Nothing beside the drive's folder either.
    EXPECT_FALSE(FileExists(drive + "/../x"));
  }
}
