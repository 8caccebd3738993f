// Files written by fardel-sfx build, opened and unpacked by the program's
// own envelope and unpacking code: the header, the CRC in both modes, the
// trailer texts, the end record check and every member's bytes.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "startup/envelope.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/read/header_locator.h"

namespace {

// create_directories makes sub on the way to sub/empty, so the writes below find their folders.
// sub/empty gets no file, so no file's path can bring it back: it survives the round trip only if
// the archive has an entry for the folder itself.
void MakePayload(const std::string& root) {
  std::filesystem::create_directories(root + "/sub/empty");
  WriteFile(root + "/readme.txt", Pattern(40000));
  WriteFile(root + "/sub/zero.bin", std::vector<uint8_t>{});
  WriteFile(root + "/sub/note.txt", std::string("a short note\n"));
}

// Compares the three files byte for byte. The empty folder has no bytes to compare, so its
// presence is checked instead.
void ExpectUnpacked(const std::string& payload, const std::string& unpacked) {
  for (const char* name : {"readme.txt", "sub/zero.bin", "sub/note.txt"}) {
    EXPECT_EQ(ReadFile(unpacked + "/" + name), ReadFile(payload + "/" + name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(unpacked + "/sub/empty"));
}

TEST(BuilderCoreRoundTrip, TheProgramOpensAndUnpacksWhatTheBuilderWrote) {
  // The empty mode stands for a build without the extra option: nothing is pushed for it below.
  for (const char* mode : {"", "--crc-from-sections"}) {
    PrepareUnzip();
    std::string work = MakeTempFolder();
    MakePayload(work + "/payload");
    std::vector<std::string> args = {"build", "-q", "-o", OnDriveC("SETUP.EXE"), "--stub", WriteFakeStub(work),
                                     "--folder", "C:\\OUT", "--message", "Go?", "--title", "Demo", "--info", "Info",
                                     work + "/payload"};
    if (*mode) args.push_back(mode);
    ToolRun built = RunFardelSfx(args);
    ASSERT_EQ(built.exitCode, 0) << built.err;

    // Opening fills the globals compared next, so a failed open ends the test here.
    ASSERT_EQ(OpenBuiltFile(OnDriveC("SETUP.EXE")), RUN_COMPLETED) << mode;
    EXPECT_TRUE(RecordedBoxes.empty()) << mode;
    EXPECT_STREQ(UnzipFolder, "C:\\OUT");
    ASSERT_NE(StartupMessage, nullptr);
    EXPECT_STREQ(StartupMessage, "Go?");
    EXPECT_STREQ(CustomTitle, "Demo");
    EXPECT_STREQ(InfoText, "Info");

    EXPECT_EQ(UnzipArchive(), RUN_COMPLETED) << mode;
    EXPECT_TRUE(RecordedBoxes.empty()) << mode;
    // The two subfolders and the payload folder are not counted, just the three files.
    EXPECT_EQ(FileCount, 3u) << mode;
    ExpectUnpacked(work + "/payload", OnDriveC("OUT/payload"));
    // Close and zero the handle, so that the next pass does not start with a closed one.
    PlatformClose(ArchiveFile);
    ArchiveFile = 0;
  }
}

TEST(BuilderCoreRoundTrip, ACopiedZipFileUnpacksToo) {
  PrepareUnzip();
  std::string work = MakeTempFolder();
  MakePayload(work + "/payload");
  // Running zip inside work makes the member names start with payload/, and -r also stores the
  // folders, sub/empty among them.
  ASSERT_TRUE(RunPython("import subprocess\n"
                        "subprocess.run(['zip', '-q', '-r', '-9', 'in.zip', 'payload'], cwd='" + work +
                        "', check=True)\n"));
  ToolRun built = RunFardelSfx({"build", "-q", "-o", OnDriveC("SETUP.EXE"), "--stub", WriteFakeStub(work), "--zip",
                                work + "/in.zip"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  ASSERT_EQ(OpenBuiltFile(OnDriveC("SETUP.EXE")), RUN_COMPLETED);
  // This build has no --folder, so the destination is set by hand, after the open, which also
  // deals with UnzipFolder.
  strcpy(UnzipFolder, "C:\\OUT");
  EXPECT_EQ(UnzipArchive(), RUN_COMPLETED);
  EXPECT_TRUE(RecordedBoxes.empty());
  ExpectUnpacked(work + "/payload", OnDriveC("OUT/payload"));
  PlatformClose(ArchiveFile);
  ArchiveFile = 0;
}

}  // namespace
