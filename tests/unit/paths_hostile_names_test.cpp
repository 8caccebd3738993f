// Hostile member names in whole runs: each either ends the run with its
// message before anything is created, or is unpacked at an exact path
// inside the target folder. Nothing lands outside C:\OUT, and nothing
// goes to a device or a data stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "support/unzip_support.h"

namespace {

const std::string INVALID_HEADER = "Invalid ZIP header.  Possible cause: file transfer error.";
const std::string NAME_TOO_LONG =
    "Zip contains filenames longer than are allowed by\nWindows. Fardel Self-Extractor cannot "
    "process this\nZip file.";

std::string NotAllowed(const std::string& name) {
  return "File name \"" + name +
         "\" names a device or holds a character that Windows does not allow, unzip operation cancelled.";
}

// Every file below root, and every folder when folders is set, as paths
// relative to it; folders end with "/".
std::vector<std::string> EntriesBelow(const std::string& root, bool folders) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string path = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_regular_file()) entries.push_back(path);
    if (folders && entry.is_directory()) entries.push_back(path + "/");
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> FilesBelow(const std::string& root) { return EntriesBelow(root, false); }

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

// Names Windows cannot hold as files below the target: devices (whatever
// their case, extension, trailing dots and blanks; COM0 and LPT0 too), a
// colon past the drive (a data stream), the reserved characters and
// control bytes (paths_device_names_test.cpp has the numbered devices
// under several code pages). The member before is unpacked, the run stops
// at the name before anything is created for it, and the member after is
// never reached. Near misses unpack.
TEST(PathsHostileNames, NamesWindowsCannotHoldStopTheRun) {
  struct Name {
    std::string name;
    std::string box;   // empty when the member is unpacked under its name
  };
  const std::vector<Name> names = {
      // Devices, in any component, with any extension.
      {"nul.txt", NotAllowed("nul.txt")},
      {"sub/COM1", NotAllowed("sub/COM1")},
      {"Aux.", NotAllowed("Aux.")},
      {"lpt1.log", NotAllowed("lpt1.log")},
      {"CON", NotAllowed("CON")},
      {"docs/prn.tar.gz", NotAllowed("docs/prn.tar.gz")},
      {"com9", NotAllowed("com9")},
      {"com0.txt", NotAllowed("com0.txt")},
      {"LPT5. .", NotAllowed("LPT5. .")},
      {"nul .txt", NotAllowed("nul .txt")},
      {"NUL ", NotAllowed("NUL ")},
      {"conin$", NotAllowed("conin$")},
      {"CONOUT$.log", NotAllowed("CONOUT$.log")},
      {"COM1/x.txt", NotAllowed("COM1/x.txt")},
      {"a\\aux\\b.txt", NotAllowed("a\\aux\\b.txt")},
      {"sub/COM1/", NotAllowed("sub/COM1/")},
      {"com10", ""},
      {"lpt", ""},
      {"connect.txt", ""},
      {"xnul", ""},
      {"nul_", ""},
      {"auxiliary.txt", ""},
      {"conout.txt", ""},
      {"docs/.nul", ""},
      // A colon past the drive opens a data stream of another file.
      {"dir/C:x", NotAllowed("dir/C:x")},
      {"a.txt:evil", NotAllowed("a.txt:evil")},
      {"a.txt::$DATA", NotAllowed("a.txt::$DATA")},
      {"dir/x:/", NotAllowed("dir/x:/")},
      // Reserved characters and control bytes.
      {"a<b", NotAllowed("a<b")},
      {"a>b", NotAllowed("a>b")},
      {"say\"hi\"", NotAllowed("say\"hi\"")},
      {"a|b", NotAllowed("a|b")},
      {"what?.txt", NotAllowed("what?.txt")},
      {"*.txt", NotAllowed("*.txt")},
      {"tab\there", NotAllowed("tab\there")},
      {"dir\x1f/x", NotAllowed("dir\x1f/x")},
      {std::string("\x01", 1), NotAllowed("\x01")},
      {"a b;c,d=e+f[g]{h}'i`j~k!l@m#n$o%p^q&r(s).txt", ""},
      // Leading out of the folder outranks the rest: the invalid-header box.
      {"x/a|b/../y", INVALID_HEADER},
      {"nul/../y", INVALID_HEADER},
      {"?:x", INVALID_HEADER},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    std::string drive = PrepareUnzip();
    ZipMember before, hostile, after;
    before.name = "before.txt";
    before.content = Bytes("before");
    hostile.name = n.name;
    if (n.name.back() != '/') hostile.content = Bytes("payload");
    after.name = "after.txt";
    after.content = Bytes("after");
    UnzipRun run = RunUnzip(BuildZip({before, hostile, after}));
    if (n.box.empty()) {
      EXPECT_EQ(run.code, RUN_COMPLETED);
      EXPECT_TRUE(run.boxes.empty());
      EXPECT_EQ(ReadFile(drive + "/OUT/" + n.name), Bytes("payload"));
      EXPECT_EQ(ReadFile(drive + "/OUT/after.txt"), Bytes("after"));
      continue;
    }
    EXPECT_EQ(run.code, UNWIND_FAILED);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, n.box);
    EXPECT_EQ(run.boxes[0].type, MB_STOP_ICON);
    EXPECT_EQ(run.fileCount, 1u);
    EXPECT_EQ(EntriesBelow(drive, true), (std::vector<std::string>{"OUT/", "OUT/before.txt", "SETUP.EXE"}));
    EXPECT_EQ(ReadFile(drive + "/OUT/before.txt"), Bytes("before"));
  }
}
