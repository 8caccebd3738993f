// What the builder learns about the ZIP data it has written: the figures
// that go into the envelope header and the build summary.
#pragma once

#include <stdint.h>

struct ZipLayout {
  uint32_t members;           // central directory entries
  uint32_t folders;           // of which directory entries
  uint64_t unpackedBytes;     // sum of uncompressed sizes
  uint64_t packedBytes;       // sum of compressed sizes
  uint32_t endRecordOffset;   // file offset of the end of central directory record
  uint32_t encryptedMembers;  // members whose local header has the encryption bit set
  uint64_t copiedFrom;        // --zip: the first local header's place in its file; 0 when nothing is in front
};

// Refuses, with EXIT_UNSUPPORTED, a file offset the 32-bit ZIP fields
// cannot hold: the archive would be over 4 GiB.
void CheckZipOffset(uint64_t offset);
