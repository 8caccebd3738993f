// The default target folder: TMP, then TEMP, then TEMP under the Windows
// folder, with values that are empty, missing, too long for their buffers,
// or a Windows folder that holds a file named TEMP.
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

bool IsFolder(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

TEST(PathsDefaultFolder, CandidatesInOrder) {
  Environment tmp("TMP"), temp("TEMP");
  const std::string long249 = "W:\\" + std::string(246, 'w');   // 249 characters
  const std::string long250 = "W:\\" + std::string(247, 'w');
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
      {"neither: TEMP under the Windows folder, created", std::nullopt, std::nullopt, "W:\\WINDOWS", false,
       "W:\\WINDOWS\\TEMP", "WINDOWS/TEMP"},
      {"Windows folder with a trailing separator", std::nullopt, std::nullopt, "W:\\WINDOWS\\", false,
       "W:\\WINDOWS\\TEMP", "WINDOWS/TEMP"},
      {"Windows folder holds a file named TEMP", std::nullopt, std::nullopt, "W:\\WINDOWS", true, "", ""},
      {"no Windows folder", std::nullopt, std::nullopt, "", false, "", ""},
      {"Windows folder of 249 characters", std::nullopt, std::nullopt, long249, false, long249 + "\\TEMP",
       std::string(246, 'w') + "/TEMP"},
      {"Windows folder of 250 characters is not usable", std::nullopt, std::nullopt, long250, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    std::string drive = MakeTempFolder();
    PosixMapDrive('W', drive.c_str());
    std::filesystem::create_directories(drive + "/WINDOWS");
    std::filesystem::create_directories(drive + "/" + std::string(246, 'w'));
    if (c.tempIsAFile) WriteFile(drive + "/WINDOWS/TEMP", std::string("not a folder"));
    tmp.Set(c.tmp);
    temp.Set(c.temp);
    PosixSetWindowsFolder(c.windows.c_str());

    char folder[FOLDER_CAPACITY] = "unchanged";
    bool found = DefaultUnzipFolder(folder);
    EXPECT_EQ(found, !c.folder.empty());
    EXPECT_EQ(std::string(folder), c.folder.empty() ? "unchanged" : c.folder);
    if (!c.created.empty()) {
      EXPECT_TRUE(IsFolder(drive + "/" + c.created));
    } else if (!c.tempIsAFile) {
      EXPECT_FALSE(FileExists(drive + "/WINDOWS/TEMP"));   // only the third candidate makes a folder
    }
  }
  PosixSetWindowsFolder("");
}
