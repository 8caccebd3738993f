// Output staging: the progress percentage without overflow, the meter's
// cadence of one update per 65536 bytes handed on, the block write with
// its CRC-32, the write check, and in-memory mode, which neither writes
// nor counts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/crc32.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "inflate/inflate_state.h"
#include "platform/posix/posix_hooks.h"
#include "support/host_fixture.h"
#include "support/inflate_support.h"

namespace {

// The expected percentage is held in 16 bits, so a quotient too large for them is listed as what
// remains after truncation.
struct PercentCase {
  uint32_t done;
  uint32_t total;
  uint16_t percent;
};

// Printed as its values, as the test's name shows them too.
void PrintTo(const PercentCase& c, std::ostream* out) {
  *out << c.done << " of " << c.total << " is " << c.percent << "%";
}

// The fraction is dropped, not rounded, so 4294967294 of 4294967295 is 99. Results over 100 are
// not clamped, and a zero total gives 0 instead of a division. The 65436 case is 4294967295 * 100
// = 429496729500, taken modulo 65536.
const PercentCase PercentCases[] = {
    {50000000u, 100000000u, 50},
    {0u, 100u, 0},
    {99u, 100u, 99},
    {3000000000u, 4000000000u, 75},        // the product needs more than 32 bits
    {4294967295u, 4294967295u, 100},
    {42949673u, 42949673u, 100},           // just past the 32-bit product
    {200u, 100u, 200},                     // more than the header promised
    {4294967294u, 4294967295u, 99},        // the sum of the rests carries out of 32 bits
    {3000000001u, 1000000000u, 300},
    {4294967295u, 1u, 65436},              // kept in 16 bits
    {12345u, 0u, 0},                       // a header with no total
};

class Progress : public ::testing::TestWithParam<PercentCase> {};

TEST_P(Progress, PercentOfTheTotal) {
  // ProgressPercent takes no arguments; it reads both numbers from this global state.
  BytesDone = GetParam().done;
  SfxHeader.TotalSize = GetParam().total;
  EXPECT_EQ(ProgressPercent(), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, Progress, ::testing::ValuesIn(PercentCases),
                         [](const ::testing::TestParamInfo<PercentCase>& info) {
                           // Test names must be unique within the suite, which the done and total
                           // pair ensures here.
                           return std::to_string(info.param.done) + "_of_" + std::to_string(info.param.total);
                         });

struct MeterUpdate {
  int item;
  uint32_t message;
  uint32_t position;
};
// Shared between the handler and the tests; StartOutput empties it before each use.
std::vector<MeterUpdate> MeterUpdates;

// Records messages to every item, not just the meter, so the tests' counts also show that no other
// item was sent anything.
void RecordItem(int item, uint32_t message, uint32_t wParam, const char*) {
  MeterUpdates.push_back({item, message, wParam});
}

// An output file for the staged blocks, and a full staging buffer.
std::string StartOutput() {
  PrepareInflaterState(false);
  std::string path = MakeTempFolder() + "/out.bin";
  OutputFile = PlatformCreate(path.c_str());
  MeterUpdates.clear();
  PosixSetItemMessageHandler(RecordItem);
  return path;
}

// Buffer, cursor and count have to agree: the cursor stands one past the last staged byte, and the
// count equals its distance from the buffer's start.
void StageFullBlock(uint8_t fill) {
  memset(StagingBuffer, fill, IO_BLOCK_SIZE);
  OutputCursor = StagingBuffer + IO_BLOCK_SIZE;
  StagedCount = IO_BLOCK_SIZE;
}

TEST(Staging, MeterMovesOncePer65536BytesHandedOn) {
  StartOutput();
  MeterVisible = 1;
  // The total is 128 blocks, so the 32 blocks between two updates are a quarter of it and the
  // expected positions are 25, 50 and 75.
  SfxHeader.TotalSize = 64 * IO_BLOCK_SIZE * 2;
  std::vector<size_t> updatedAfter;
  for (int block = 1; block <= 96; ++block) {
    StageFullBlock(static_cast<uint8_t>(block));
    // Comparing the size around each flush ties an update to the very block that caused it.
    size_t before = MeterUpdates.size();
    FlushStaging();
    if (MeterUpdates.size() != before) updatedAfter.push_back(block);
  }
  EXPECT_EQ(updatedAfter, (std::vector<size_t>{32, 64, 96}));
  ASSERT_EQ(MeterUpdates.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(MeterUpdates[i].item, ID_METER);
    EXPECT_EQ(MeterUpdates[i].message, MTR_SETPOS);
    EXPECT_EQ(MeterUpdates[i].position, 25u * (i + 1));
  }
  EXPECT_EQ(BytesDone, 96 * IO_BLOCK_SIZE);
  EXPECT_EQ(LastMeterBytes, 96 * IO_BLOCK_SIZE);
  PosixSetItemMessageHandler(nullptr);
}

TEST(Staging, HiddenMeterIsNotSentPositions) {
  StartOutput();
  MeterVisible = 0;
  SfxHeader.TotalSize = 1000000;
  // 40 blocks pass the update point at block 32 and stop 8 blocks later, short of the next one at
  // 64.
  for (int block = 0; block < 40; ++block) {
    StageFullBlock(1);
    FlushStaging();
  }
  EXPECT_TRUE(MeterUpdates.empty());
  EXPECT_EQ(LastMeterBytes, 32 * IO_BLOCK_SIZE);   // the update point still moves on
  PosixSetItemMessageHandler(nullptr);
}

TEST(Staging, FlushWritesTheBlockAndFoldsItIntoTheCrc) {
  std::string path = StartOutput();
  RunningCrc = CRC32_PRESET;
  std::vector<uint8_t> written;
  for (int block = 0; block < 2; ++block) {
    // The second block's bytes each differ by one from the first's, so a block lost, repeated or
    // swapped would change both the file and the CRC.
    for (uint32_t i = 0; i < IO_BLOCK_SIZE; ++i) StagingBuffer[i] = static_cast<uint8_t>(i * 13 + block);
    written.insert(written.end(), StagingBuffer, StagingBuffer + IO_BLOCK_SIZE);
    OutputCursor = StagingBuffer + IO_BLOCK_SIZE;
    StagedCount = IO_BLOCK_SIZE;
    FlushStaging();
    EXPECT_EQ(OutputCursor, StagingBuffer);
    EXPECT_EQ(StagedCount, 0);
  }
  // Closing comes before the read because written bytes may still be held in the write-behind
  // block until then.
  PlatformClose(OutputFile);
  OutputFile = 0;
  EXPECT_EQ(ReadFile(path), written);
  // The running value is kept without the final inversion; subtracting it from the all-ones preset
  // inverts it, giving zlib's form.
  EXPECT_EQ(CRC32_PRESET - RunningCrc, crc32(0, written.data(), static_cast<uInt>(written.size())));
  EXPECT_EQ(BytesDone, 2 * IO_BLOCK_SIZE);
}

TEST(Staging, FailedWriteIsReportedWithTheMemberName) {
  StartOutput();
  PlatformClose(OutputFile);
  std::string readOnly = MakeTempFolder() + "/ro.bin";
  WriteFile(readOnly, std::string("x"));
  OutputFile = PlatformOpenRead(readOnly.c_str());   // writes to it fail
  CopyText(CurrentFileName, "C:\\OUT\\DATA.BIN", OUTPUT_PATH_SIZE);
  StageFullBlock(7);
  RecoveryContext context;
  // Control can arrive here twice: first with RUN_COMPLETED, which starts the flush, then with
  // UNWIND_FAILED when the failed write unwinds out of FlushStaging.
  int code = ESTABLISH_RECOVERY_POINT(context);
  if (code == RUN_COMPLETED) FlushStaging();
  LeaveRecoveryPoint(&context);
  EXPECT_EQ(code, UNWIND_FAILED);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, "Error writing to C:\\OUT\\DATA.BIN.  Possible cause: disk full.");
  EXPECT_EQ(RecordedBoxes[0].type, 0x10u);
}

TEST(Staging, InMemoryFlushNeitherWritesNorCounts) {
  std::string path = StartOutput();
  MeterVisible = 1;
  SfxHeader.TotalSize = 100;
  uint8_t buffer[IO_BLOCK_SIZE * 2];
  InMemoryMode = 1;
  // The cursor starts in the middle of a caller's buffer, so a reset to either buffer's start
  // would be noticed.
  OutputCursor = buffer + IO_BLOCK_SIZE;
  StagedCount = IO_BLOCK_SIZE;
  // With the meter visible and 70000 beyond 65536, an update would be due if this mode reached the
  // meter check.
  BytesDone = 70000;   // far past the next update point
  RunningCrc = 0x1234;
  FlushStaging();
  InMemoryMode = 0;
  EXPECT_EQ(StagedCount, 0);
  EXPECT_EQ(OutputCursor, buffer + IO_BLOCK_SIZE);
  EXPECT_EQ(BytesDone, 70000u);
  EXPECT_EQ(RunningCrc, 0x1234u);
  EXPECT_TRUE(MeterUpdates.empty());
  PlatformClose(OutputFile);
  OutputFile = 0;
  EXPECT_TRUE(ReadFile(path).empty());
  PosixSetItemMessageHandler(nullptr);
}

}  // namespace
