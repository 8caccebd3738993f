// Pieces of fardel-sfx build tested on their own: DOS times with their
// clamping, the store-if-larger rule of member compression, the 4 GiB
// limit, folder loops, and an output inside a packed folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/dos_time.h"
#include "tools/fardel-sfx/build/member_deflate.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/zip_layout.h"

namespace {

TEST(BuilderUnits, DosTimesAreLocalWithTwoSecondStepsAndClampedToTheDosYears) {
  struct Case {
    int year, month, day, hour, minute, second;
    uint16_t time, date;
  };
  const Case cases[] = {
      {2024, 3, 15, 14, 30, 46, (14 << 11) | (30 << 5) | 23, (44 << 9) | (3 << 5) | 15},
      {2024, 3, 15, 14, 30, 47, (14 << 11) | (30 << 5) | 23, (44 << 9) | (3 << 5) | 15},
      {1980, 1, 1, 0, 0, 0, 0, (0 << 9) | (1 << 5) | 1},
      {2107, 12, 31, 23, 59, 59, (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
      {1975, 6, 1, 12, 0, 0, 0, (1 << 5) | 1},                                              // before 1980
      {2120, 6, 1, 12, 0, 0, (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},   // after 2107
  };
  for (const Case& c : cases) {
    DosDateTime dos = ToDosDateTime(LocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second));
    EXPECT_EQ(dos.time, c.time) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(dos.date, c.date) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(BuilderUnits, MembersAreDeflatedOnlyWhenThatShrinksThem) {
  std::vector<uint8_t> packed;
  std::vector<uint8_t> text(10000, 'a');
  EXPECT_EQ(DeflateBuffer(text.data(), text.size(), DEFLATE_LEVEL_DEFAULT, &packed), DeflateOutcome::DEFLATED);
  EXPECT_LT(packed.size(), 100u);
  EXPECT_EQ(DeflateBuffer(text.data(), 0, DEFLATE_LEVEL_DEFAULT, &packed), DeflateOutcome::NOT_SMALLER);
  EXPECT_TRUE(packed.empty());
  EXPECT_EQ(DeflateBuffer(text.data(), 1, DEFLATE_LEVEL_DEFAULT, &packed), DeflateOutcome::NOT_SMALLER);
  std::vector<uint8_t> noise(5000);
  uint32_t state = 99;
  for (uint8_t& byte : noise) byte = uint8_t((state = state * 1664525 + 1013904223) >> 24);
  EXPECT_EQ(DeflateBuffer(noise.data(), noise.size(), DEFLATE_LEVEL_FASTEST, &packed), DeflateOutcome::NOT_SMALLER);
  EXPECT_TRUE(packed.empty());
}

TEST(BuilderUnits, OffsetsPastFourGibibytesAreRefused) {
  // A fresh process for the refusal: a forked copy of this one would run
  // the test run's exit handlers, which clean up shared temporary folders.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CheckZipOffset(0xFFFFFFFFull);   // the last offset a ZIP field holds
  EXPECT_EXIT(CheckZipOffset(0x100000000ull), ::testing::ExitedWithCode(EXIT_UNSUPPORTED),
              "^fardel-sfx: archive over 4 GiB: ZIP64 is not supported\n$");
}

TEST(BuilderUnits, ALinkBackToAFolderAboveIsRefused) {
  std::string folder = MakeTempFolder();
  std::filesystem::create_directories(folder + "/tree/sub");
  std::filesystem::create_directory_symlink("..", folder + "/tree/sub/up");
  std::string out = folder + "/out.exe";
  ToolRun run = RunFardelSfx({"build", "-o", out, "--stub", WriteFakeStub(folder), folder + "/tree"});
  EXPECT_EQ(run.exitCode, EXIT_UNSUPPORTED);
  EXPECT_EQ(run.err, "fardel-sfx: " + folder + "/tree/sub/up: folder loop through a link\n");
  EXPECT_FALSE(FileExists(out));
}

// The first build writes its temporary file into the packed folder only
// after the scan, so it is not packed; the second finds the output among
// its inputs and refuses, leaving it as it was, until it is excluded.
TEST(BuilderUnits, AnOutputInsideThePackedFolderIsNeverPackedIntoItself) {
  std::string folder = MakeTempFolder();
  std::filesystem::create_directories(folder + "/tree");
  WriteFile(folder + "/tree/a.txt", std::string("a"));
  std::string stub = WriteFakeStub(folder);
  std::string out = folder + "/tree/setup.exe";
  SetSampleTime(folder + "/tree");
  ToolRun first = RunFardelSfx({"build", "-q", "-o", out, "--stub", stub, folder + "/tree"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::vector<uint8_t> built = ReadFile(out);
  WalkedZip zip = WalkZip(built, HeaderOf(built).ZipStart);
  ASSERT_EQ(zip.members.size(), 2u);
  EXPECT_EQ(zip.members[0].name, "tree/");
  EXPECT_EQ(zip.members[1].name, "tree/a.txt");

  ToolRun again = RunFardelSfx({"build", "-q", "-o", out, "--stub", stub, folder + "/tree"});
  EXPECT_EQ(again.exitCode, EXIT_USAGE);
  EXPECT_EQ(again.err, "fardel-sfx: output " + out + " is the same file as input " + out + "\n");
  EXPECT_EQ(ReadFile(out), built);

  SetSampleTime(folder + "/tree");   // the renamed output changed the folder's time
  ToolRun excluded = RunFardelSfx({"build", "-q", "-o", out, "--stub", stub, folder + "/tree", "--exclude", "tree/setup.exe"});
  ASSERT_EQ(excluded.exitCode, 0) << excluded.err;
  EXPECT_EQ(ReadFile(out), built);
}

}  // namespace
