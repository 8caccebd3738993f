// Storage of the ZIP signatures the stub compares records with (see
// zip_format.h), and their completion at start-up.
#include "common/zip_format.h"

#include "common/byte_order.h"

uint8_t ZipSignatures[ZIP_SIGNATURE_COUNT][ZIP_SIGNATURE_SIZE + 1];

// The two bytes after "PK" of each signature, in the order of
// ZipSignatureIndex, as a little-endian 16-bit value.
static const uint16_t SignatureTails[ZIP_SIGNATURE_COUNT] = {0x0403, 0x0807, 0x0201, 0x0605, 0x3030};
constexpr uint16_t SIGNATURE_HEAD = 'P' | ('K' << 8);

void CompleteZipSignatures() {
  for (uint32_t i = 0; i < ZIP_SIGNATURE_COUNT; ++i) {
    PutLe16(ZipSignatures[i], SIGNATURE_HEAD);
    PutLe16(ZipSignatures[i] + 2, SignatureTails[i]);
  }
}
