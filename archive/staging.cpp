// Output staging: every unpacked byte leaves through the 2048-byte
// StagingBuffer, and FlushStaging is the one place where a full buffer is
// counted for progress, folded into the member's CRC-32 and written.
//
// In in-memory mode (the program unpacking blocks of its own data) a flush
// only clears the count: the output cursor is left where it is, so the
// decoded bytes run on contiguously through the caller's buffer.
#include "archive/archive_state.h"
#include "inflate/inflate_state.h"
#include "startup/recovery.h"
#include "startup/sfx_header.h"
#include "ui/controls.h"

constexpr uint64_t PERCENT = 100;

// BytesDone * 100 exceeds 32 bits beyond 42,949,672 bytes, so the product
// is taken in 64 bits. A TotalSize of 0 (a header that promises nothing)
// reads as 0 percent rather than dividing by zero.
uint16_t ProgressPercent() {
  uint32_t total = SfxHeader.TotalSize;
  if (total == 0) return 0;
  return static_cast<uint16_t>(static_cast<uint64_t>(BytesDone) * PERCENT / total);
}

int FlushStaging() {
  if (InMemoryMode) {
    StagedCount = 0;
    return 0;
  }
  BytesDone += static_cast<uint32_t>(StagedCount);
  if (BytesDone >= LastMeterBytes + METER_UPDATE_STEP) {
    LastMeterBytes = BytesDone;
    if (MeterVisible) PlatformSendItemMessage(MainWindow, ID_METER, MTR_SETPOS, ProgressPercent(), 0);
    // The repaint is asked for whether or not the meter shows.
    PlatformInvalidateItem(MainWindow, ID_METER);
    PlatformUpdateWindow(MainWindow);
  }
  Crc32Update(StagingBuffer, static_cast<uint32_t>(StagedCount));
  CheckWrite(PlatformWrite(OutputFile, StagingBuffer, static_cast<uint32_t>(StagedCount)));
  OutputCursor = StagingBuffer;
  StagedCount = 0;
  return 0;
}
