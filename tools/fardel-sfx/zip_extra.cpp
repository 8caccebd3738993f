// Looking into extra fields (see zip_extra.h), block by block as the
// self-extractor's walk does (archive/record_rules.h).
#include "tools/fardel-sfx/zip_extra.h"

#include "archive/record_rules.h"

bool HasZip64Extra(const uint8_t* extra, uint32_t length) {
  uint32_t left = length;
  while (left >= EXTRA_BLOCK_HEADER_SIZE) {
    const uint8_t* head = extra + (length - left);
    uint32_t pass;
    if (ExtraBlockIsZip64(head, &left, &pass)) return true;
  }
  return false;
}
