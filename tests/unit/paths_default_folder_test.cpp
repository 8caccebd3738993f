// The default target folder: TMP, then TEMP, then TEMP under the Windows
// folder, with values that are empty, missing, too long for their buffers,
// or a Windows folder that holds a file named TEMP. Lengths are counted as
// the system counts them, in UTF-16 units: a character outside the Basic
// Multilingual Plane takes two, any other one, however many bytes of UTF-8
// it takes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "platform/posix/posix_hooks.h"
#include "support/unzip_support.h"

namespace {

// Sets or removes a variable for the length of a test.
class Environment {
 public:
  explicit Environment(const char* name) : name_(name) {
    const char* value = getenv(name);
    if (value != nullptr) saved_ = value;
  }
  ~Environment() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A path below a drive in the host's form.
std::string WithSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

TEST(PathsDefaultFolder, CandidatesInOrder) {
  Environment tmp("TMP"), temp("TEMP");
  const std::string long249 = "W:\\" + std::string(246, 'w');   // 249 characters
  const std::string long250 = "W:\\" + std::string(247, 'w');
  // Three bytes a character: components of 82, 82 and 80 or 81 of them.
  const std::string line = "\xE2\x94\x80";
  const std::string wide246 = Repeat(line, 82) + "\\" + Repeat(line, 82) + "\\" + Repeat(line, 80);
  const std::string wide249 = "W:\\" + wide246;   // 249 characters, 743 bytes
  const std::string wide250 = "W:\\" + Repeat(line, 82) + "\\" + Repeat(line, 82) + "\\" + Repeat(line, 81);
  const std::string e = "\xC3\xA9";                // one unit, two bytes
  const std::string smile = "\xF0\x9F\x98\x80";  // two units, four bytes
  struct Case {
    const char* what;
    std::optional<std::string> tmp, temp;
    std::string windows;            // the Windows folder reported; empty for none
    bool tempIsAFile;               // the Windows folder holds a file named TEMP
    std::string folder;             // the default folder; empty: none found
    std::string created;            // the folder made below drive W:'s folder
  };
  const std::vector<Case> cases = {
      {"TMP with a trailing separator", "C:\\TEMP\\", "D:\\OTHER", "W:\\WINDOWS", false, "C:\\TEMP", ""},
      {"TMP unset, TEMP set", std::nullopt, "D:\\OTHER", "W:\\WINDOWS", false, "D:\\OTHER", ""},
      {"TMP empty, TEMP set", "", "D:\\OTHER", "W:\\WINDOWS", false, "D:\\OTHER", ""},
      {"TMP of 260 characters is used", std::string(260, 't'), std::nullopt, "", false, std::string(260, 't'), ""},
      {"TMP of 261 characters is not", std::string(261, 't'), "D:\\OTHER", "", false, "D:\\OTHER", ""},
      {"TEMP of 261 characters is not", std::nullopt, std::string(261, 't'), "W:\\WINDOWS", false,
       "W:\\WINDOWS\\TEMP", "WINDOWS/TEMP"},
      {"TMP of 260 three-byte characters is used", Repeat(line, 260), "D:\\OTHER", "", false, Repeat(line, 260), ""},
      {"TMP of 261 two-byte characters is not", Repeat(e, 261), "D:\\OTHER", "", false, "D:\\OTHER", ""},
      {"TMP of 130 characters of two units is used", Repeat(smile, 130), "D:\\OTHER", "", false,
       Repeat(smile, 130), ""},
      {"TMP of 131 characters of two units is not", Repeat(smile, 131), "D:\\OTHER", "", false, "D:\\OTHER", ""},
      {"neither: TEMP under the Windows folder, created", std::nullopt, std::nullopt, "W:\\WINDOWS", false,
       "W:\\WINDOWS\\TEMP", "WINDOWS/TEMP"},
      {"Windows folder with a trailing separator", std::nullopt, std::nullopt, "W:\\WINDOWS\\", false,
       "W:\\WINDOWS\\TEMP", "WINDOWS/TEMP"},
      {"Windows folder holds a file named TEMP", std::nullopt, std::nullopt, "W:\\WINDOWS", true, "", ""},
      {"no Windows folder", std::nullopt, std::nullopt, "", false, "", ""},
      {"Windows folder of 249 characters", std::nullopt, std::nullopt, long249, false, long249 + "\\TEMP",
       std::string(246, 'w') + "/TEMP"},
      {"Windows folder of 250 characters is not usable", std::nullopt, std::nullopt, long250, false, "", ""},
      {"Windows folder of 249 three-byte characters", std::nullopt, std::nullopt, wide249, false,
       wide249 + "\\TEMP", wide246 + "/TEMP"},
      {"Windows folder of 250 three-byte characters is not usable", std::nullopt, std::nullopt, wide250, false, "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    std::string drive = MakeTempFolder();
    PosixMapDrive('W', drive.c_str());
    // Every Windows folder of the table exists, so that one too long is
    // refused for its length, not for a folder that cannot be made in it.
    const std::string windowsOnDrive = c.windows.size() > 3 ? drive + "/" + WithSlashes(c.windows.substr(3)) : "";
    if (!windowsOnDrive.empty()) std::filesystem::create_directories(windowsOnDrive);
    if (c.tempIsAFile) WriteFile(drive + "/WINDOWS/TEMP", std::string("not a folder"));
    tmp.Set(c.tmp);
    temp.Set(c.temp);
    PosixSetWindowsFolder(c.windows.c_str());

    char folder[FOLDER_CAPACITY] = "unchanged";
    bool found = DefaultUnzipFolder(folder);
    EXPECT_EQ(found, !c.folder.empty());
    EXPECT_EQ(std::string(folder), c.folder.empty() ? "unchanged" : c.folder);
    if (!c.created.empty()) {
      EXPECT_TRUE(IsFolder(drive + "/" + WithSlashes(c.created)));
    } else if (!c.tempIsAFile && !windowsOnDrive.empty()) {
      EXPECT_FALSE(FileExists(windowsOnDrive + "/TEMP"));   // only the third candidate makes a folder
    }
  }
  PosixSetWindowsFolder("");
}
