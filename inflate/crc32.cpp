// CRC-32 as ZIP, ISO 3309 and IEEE 802.3 define it: reflected polynomial
// 0xEDB88320, register preset to all ones, result complemented.
//
// One table and one register serve the whole program: the envelope check at
// start-up, every member's check during extraction, and the key update of
// the traditional cipher (which reads the table only). The table is built
// at start-up rather than stored, which keeps 1 KB out of the stub image.
#include "inflate/inflate_state.h"

uint32_t Crc32Table[256];
uint32_t RunningCrc;

void BuildCrc32Table() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ CRC32_POLYNOMIAL : c >> 1;
    Crc32Table[n] = c;
  }
}

void Crc32Update(const uint8_t* buffer, uint32_t length) {
  uint32_t crc = RunningCrc;
  for (uint32_t i = 0; i < length; ++i) crc = Crc32Table[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
  RunningCrc = crc;
}
