// Lookup of the numbered texts (see message_text.h) by the entry starts
// the unpacking found.
#include "common/message_text.h"

char* MessageBlock = nullptr;
uint32_t MessageOffsets[MessageOffsetCount];

__attribute__((noinline)) char* GetMessageText(int index) {
  return MessageBlock + MessageOffsets[index];
}
