// Looking into extra fields (see zip_extra.h).
#include "tools/fardel-sfx/zip_extra.h"

#include "common/zip_format.h"
#include "tools/fardel-sfx/byte_order.h"

bool HasZip64Extra(const uint8_t* extra, uint32_t length) {
  uint32_t at = 0;
  while (at + EXTRA_BLOCK_HEADER_SIZE <= length) {
    if (GetLe16(extra + at) == EXTRA_ID_ZIP64) return true;
    at += EXTRA_BLOCK_HEADER_SIZE + GetLe16(extra + at + 2);
  }
  return false;
}

bool IsZip64Member(uint32_t packedSize, uint32_t unpackedSize, const uint8_t* extra, uint32_t length) {
  bool marked = packedSize == ZIP64_SIZE_MARK || unpackedSize == ZIP64_SIZE_MARK;
  return marked && HasZip64Extra(extra, length);
}
