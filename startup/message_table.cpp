// Unpacking of the message table (see message_table.h).
//
// The table is inflated into a zero-filled scratch block whose last two
// bytes are guards: an unpacking that ran past the data it should produce
// would change them, and that is treated like a corrupt header, since the
// deflated table is part of the CRC-checked stub. The texts are plain ASCII,
// which is UTF-8 as it is (the templates after them hold 16-bit
// characters), and the whole block is moved into a fixed global block that
// lives until exit.
// The texts lie one after the other, each with its zero, so where each entry
// starts is found on the way rather than stored.
#include "startup/message_table.h"

#include "common/byte_order.h"
#include "common/message_numbers.h"
#include "common/recovery.h"
#include "inflate/memory_inflate.h"
#include "platform/platform.h"
#include "startup/io_buffers.h"

// Where each entry starts: the texts lie one after the other, each with
// its zero, and the template follows the last one.
static void FindEntryStarts(const uint8_t* texts) {
  uint32_t offset = 0;
  for (int index = 0; index < MessageOffsetCount; ++index) {
    MessageOffsets[index] = offset;
    while (texts[offset] != 0) ++offset;
    ++offset;
  }
}

void LoadMessageTable() {
  constexpr uint16_t GUARDS = MESSAGE_GUARD_FIRST | (MESSAGE_GUARD_SECOND << 8);
  uint8_t* scratch = static_cast<uint8_t*>(AllocateStartupBlock(MESSAGE_BLOCK_SIZE));
  PutLe16(scratch + MESSAGE_GUARD_OFFSET, GUARDS);

  InflateInMemory(MessageBlockStored, MessageBlockStoredSize, scratch);
  if (GetLe16(scratch + MESSAGE_GUARD_OFFSET) != GUARDS) ReportHeaderCorrupt();
  FindEntryStarts(scratch);

  char* block = static_cast<char*>(PlatformGlobalAllocFixed(MESSAGE_BLOCK_SIZE));
  if (block == nullptr) ReportHeaderCorrupt();
  __builtin_memcpy(block, scratch, MESSAGE_BLOCK_SIZE);
  MessageBlock = block;

  PlatformLocalFree(scratch);
}
