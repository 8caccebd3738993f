// Output staging: every unpacked byte leaves through the 2048-byte
// StagingBuffer, and FlushStaging is the one place where a full buffer is
// counted for progress, folded into the member's CRC-32 and written.
//
// In in-memory mode (the program unpacking blocks of its own data) a flush
// only clears the count: the output cursor is left where it is, so the
// decoded bytes run on contiguously through the caller's buffer.
#include "common/controls.h"
#include "common/crc32.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "stream/cancel_check.h"
#include "stream/stream_state.h"

constexpr uint32_t PERCENT = 100;
// BytesDone * 100 exceeds 32 bits beyond 42,949,672 bytes, and a 64-bit
// division would pull a helper routine of the compiler's library into the
// stub. So each whole TotalSize in BytesDone counts 100 percent (a 32-bit
// division, which stays inline), and the rest, less than one total, is
// added up 100 times: each time the sum reaches the total, it drops by the
// total and gives one percent more. The sum stays below the total, so an
// addition that carries out of 32 bits has passed it too. The result is
// the percentage rounded down, in 16 bits (a count past the total gives
// more than 100). A TotalSize of 0 (a header that promises nothing) reads
// as 0 percent rather than dividing by zero.
uint16_t ProgressPercent() {
  uint32_t total = SfxHeader.TotalSize;
  if (total == 0) return 0;
  uint32_t rest = BytesDone % total;
  uint32_t percent = BytesDone / total * PERCENT;
  uint32_t sum = 0;
  for (uint32_t step = 0; step < PERCENT; ++step) {
    uint32_t before = sum;
    sum += rest;
    if (sum < before || sum >= total) {
      sum -= total;
      ++percent;
    }
  }
  return static_cast<uint16_t>(percent);
}

void RefreshMeter(bool movePosition) {
  if (movePosition) PlatformSendItemMessage(MainWindow, ID_METER, MTR_SETPOS, ProgressPercent(), 0);
  PlatformInvalidateItem(MainWindow, ID_METER);
  PlatformUpdateWindow(MainWindow);
}

void WriteStaged() {
  uint8_t* buffer = StagingBuffer;
  int32_t count = StagedCount;
  Crc32Update(buffer, static_cast<uint32_t>(count));
  // A failed write gives FILE_ERROR, which is never a count of staged bytes.
  CheckWrite(PlatformWrite(OutputFile, buffer, static_cast<uint32_t>(count)) == count);
  OutputCursor = buffer;
  StagedCount = 0;
}

void FlushStaging() {
  if (InMemoryMode) {
    StagedCount = 0;
    return;
  }
  BytesDone += static_cast<uint32_t>(StagedCount);
  if (BytesDone >= LastMeterBytes + METER_UPDATE_STEP) {
    LastMeterBytes = BytesDone;
    // The repaint is asked for whether or not the meter shows.
    RefreshMeter(MeterVisible != 0);
  }
  WriteStaged();
}
