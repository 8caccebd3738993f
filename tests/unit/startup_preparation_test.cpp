// The start-up preparation (PrepareProgram) as the host runs it for the
// unpacking commands, with the host platform layer standing in for
// Windows: the text blocks are made, the shell's version is one with the
// folder browser but no shell library is loaded, and the program's own
// path is the module file name in its long form (a short alias resolved,
// a path the system does not find left as it is). The header's modes
// (TakeHeaderModes) follow the flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "common/sfx_header.h"
#include "platform/posix/posix_hooks.h"
#include "startup/main_flow.h"
#include "stream/stream_state.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace {

struct PreparedPath {
  const char* what;
  std::string module;     // the module file name the host reports
  std::string archive;    // ArchivePath after the preparation
};

TEST(StartupPreparation, TheHostRunsTheProgramsOwnSteps) {
  PrepareUnzip();
  PlaceFile("DIST/setup program.exe", "program");
  const std::string dist = OnDriveC("DIST");
  ASSERT_TRUE(PosixSetShortName(dist.c_str(), "SETUPP~1.EXE", "setup program.exe"));
  const std::vector<PreparedPath> cases = {
      {"a file as it is named", "C:\\DIST\\setup program.exe", "C:\\DIST\\setup program.exe"},
      {"a short alias, in its long form", "C:\\DIST\\SETUPP~1.EXE", "C:\\DIST\\setup program.exe"},
      {"a short alias in another case", "C:\\DIST\\setupp~1.exe", "C:\\DIST\\setup program.exe"},
      {"a host path", dist + "/SETUPP~1.EXE", dist + "/setup program.exe"},
      {"a file the system does not find", "C:\\DIST\\MISSIN~1.EXE", "C:\\DIST\\MISSIN~1.EXE"},
  };
  for (const PreparedPath& c : cases) {
    SCOPED_TRACE(c.what);
    NewShell = 0;
    CustomTitle = InfoText = MessageBuffer = nullptr;
    PosixSetModuleFileName(c.module.c_str());
    PrepareProgram(PlatformModuleInstance());
    EXPECT_EQ(std::string(ArchivePath), c.archive);
    EXPECT_EQ(NewShell, 1u);
    EXPECT_EQ(ShellModule, nullptr);
    EXPECT_EQ(ShellBrowseForFolder, nullptr);
    EXPECT_NE(CustomTitle, nullptr);
    EXPECT_NE(InfoText, nullptr);
    EXPECT_NE(MessageBuffer, nullptr);
  }
  PosixForgetShortNames();
  ResetProgramState();
}

TEST(StartupPreparation, TheHeaderSetsTheOverwriteAndPasswordModes) {
  struct Modes {
    uint32_t flags;
    uint32_t overwrite;
    uint32_t encrypted;
  };
  const std::vector<Modes> cases = {
      {0, 0, 0},
      {SFX_FLAG_OVERWRITE, 1, 0},
      {SFX_FLAG_PASSWORD, 0, 1},
      {SFX_FLAG_OVERWRITE | SFX_FLAG_PASSWORD | SFX_FLAG_AUTO, 1, 1},
  };
  for (const Modes& c : cases) {
    SCOPED_TRACE(c.flags);
    OverwriteDefault = EntryEncrypted = 7;
    TakeHeaderModes(c.flags);
    EXPECT_EQ(OverwriteDefault, c.overwrite);
    EXPECT_EQ(EntryEncrypted, c.encrypted);
  }
  OverwriteDefault = EntryEncrypted = 0;
}

}  // namespace
