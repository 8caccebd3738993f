// Lookup of the numbered texts (see message_text.h) by the entry starts
// the unpacking found.
#include "common/message_text.h"

char* MessageBlock = nullptr;
uint32_t MessageOffsets[MessageOffsetCount];

// Kept out of line in the stub: inlined, every use would carry the two
// absolute addresses of the table and their relocations; a call carries
// none (124 bytes over the program's uses).
__attribute__((noinline)) char* GetMessageText(int index) {
  return MessageBlock + MessageOffsets[index];
}
