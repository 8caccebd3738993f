// Where fardel-sfx build finds the stub without --stub: FARDEL_STUB, then
// ../lib/fardel-sfx/sfxstub.exe and ../stub/sfxstub.exe beside the
// executable, and the refusal that lists the places looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"

namespace fs = std::filesystem;

namespace {

// A copy of the tool in folder/bin, so that "beside the executable" is a
// place the test controls; FARDEL_STUB unset while it runs.
class BuilderStubSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* named = std::getenv("FARDEL_STUB");
    // The value is copied into saved because the pointer from getenv may not outlive the unsetenv
    // below. hadSaved tells an unset variable from one set to an empty string, which saved alone
    // could not.
    if (named) saved = named, hadSaved = true;
    unsetenv("FARDEL_STUB");
    folder = MakeTempFolder();
    fs::create_directories(folder + "/bin");
    fs::copy_file(FARDEL_BINARY_DIR "/fardel-sfx", folder + "/bin/fardel-sfx");
    WriteFile(folder + "/a.txt", std::string("a"));
  }
  // Puts back the value or the absence that SetUp found, so a FARDEL_STUB set inside one test does
  // not reach later tests in the same process.
  void TearDown() override {
    if (hadSaved) setenv("FARDEL_STUB", saved.c_str(), 1);
    else unsetenv("FARDEL_STUB");
  }

  ToolRun Build() {
    return RunProgram(folder + "/bin/fardel-sfx", {"build", "-o", folder + "/out.exe", folder + "/a.txt"});
  }

  // The stub line of the summary.
  static std::string StubLine(const ToolRun& run) {
    // Gives an empty string when the summary has no such line, so a comparison fails with readable
    // text instead of substr throwing.
    size_t start = run.out.find("  stub ");
    return start == std::string::npos ? "" : run.out.substr(start, run.out.find('\n', start) - start);
  }

  std::string folder;
  std::string saved;
  bool hadSaved = false;
};

// Both stubs are the same image, so only the path in the summary tells which was taken. Removing
// the first one then shows the fallback to the second.
TEST_F(BuilderStubSearch, TakesTheInstalledStubBeforeTheBuildTreeOne) {
  fs::create_directories(folder + "/lib/fardel-sfx");
  fs::create_directories(folder + "/stub");
  WriteFile(folder + "/lib/fardel-sfx/sfxstub.exe", FakeStubImage());
  WriteFile(folder + "/stub/sfxstub.exe", FakeStubImage());
  ToolRun run = Build();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(StubLine(run), "  stub     1024 bytes (" + folder + "/lib/fardel-sfx/sfxstub.exe)");

  fs::remove(folder + "/lib/fardel-sfx/sfxstub.exe");
  run = Build();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(StubLine(run), "  stub     1024 bytes (" + folder + "/stub/sfxstub.exe)");
}

TEST_F(BuilderStubSearch, TheEnvironmentVariableNamesTheStubOutright) {
  fs::create_directories(folder + "/stub");
  // This stub would be found by the search. It is here to show that the variable wins over it, and
  // that a variable naming a missing file is an error, not a reason to search on.
  WriteFile(folder + "/stub/sfxstub.exe", FakeStubImage());
  WriteFile(folder + "/mine.exe", FakeStubImage());
  setenv("FARDEL_STUB", (folder + "/mine.exe").c_str(), 1);
  ToolRun run = Build();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(StubLine(run), "  stub     1024 bytes (" + folder + "/mine.exe)");

  setenv("FARDEL_STUB", (folder + "/missing.exe").c_str(), 1);
  run = Build();
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "fardel-sfx: " + folder + "/missing.exe: No such file or directory\n");
}

TEST_F(BuilderStubSearch, NoStubAnywhereIsRefusedWithThePlacesLookedAt) {
  ToolRun run = Build();
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "fardel-sfx: no stub found (looked for " + folder + "/lib/fardel-sfx/sfxstub.exe, " +
                         folder + "/stub/sfxstub.exe); give --stub PATH or set FARDEL_STUB\n");
  EXPECT_FALSE(FileExists(folder + "/out.exe"));
}

}  // namespace
