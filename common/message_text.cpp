// Lookup of the numbered texts (see message_text.h) by the offsets the
// table generator writes beside the stored block.
#include "common/message_text.h"

#include "message_data.h"

char* MessageBlock = nullptr;

char* GetMessageText(int index) {
  return MessageBlock + MessageOffsets[index];
}
