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
constexpr int PRODUCT_BITS = 64;

// BytesDone * 100 exceeds 32 bits beyond 42,949,672 bytes, so the product
// is taken in 64 bits. It is divided bit by bit, its top bit shifted into
// the remainder at each step: a 64-bit division would pull a helper routine
// of the compiler's library into the stub, while shifts and compares stay
// inline. The remainder stays below TotalSize, so it is kept in 32 bits,
// with the bit that doubling it pushes out as its carry. A TotalSize of 0
// (a header that promises nothing) reads as 0 percent rather than dividing
// by zero.
uint16_t ProgressPercent() {
  uint32_t total = SfxHeader.TotalSize;
  if (total == 0) return 0;
  uint64_t product = static_cast<uint64_t>(BytesDone) * PERCENT;
  uint32_t remainder = 0;
  uint32_t quotient = 0;
  for (int step = 0; step < PRODUCT_BITS; ++step) {
    bool carry = (remainder >> 31) != 0;
    remainder = (remainder << 1) | static_cast<uint32_t>(product >> (PRODUCT_BITS - 1));
    product <<= 1;
    quotient <<= 1;
    if (carry || remainder >= total) {
      remainder -= total;
      quotient |= 1;
    }
  }
  return static_cast<uint16_t>(quotient);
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
