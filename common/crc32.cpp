// CRC-32 as ZIP, ISO 3309 and IEEE 802.3 define it: reflected polynomial
// 0xEDB88320, register preset to all ones, result complemented.
//
// One register serves the whole program: the envelope check at start-up and
// every member's check during extraction; the key update of the traditional
// cipher reads the byte table only. The tables are built at start-up rather
// than stored, which keeps them out of the stub's file. Beside the byte
// table, seven more let Crc32Update fold eight bytes per step ("slicing"):
// checking every unpacked byte would otherwise cost as much as decoding it.
// On hosts with carry-less multiplication, longer updates fold 16 bytes a
// step that way (crc32_wide.cpp) and finish with the tables.
//
// The Windows program folds one byte at a time: there the slice tables and
// the eight-byte step cost about 200 bytes of its image and gain it only a
// few per cent of an unpacking run, whose time goes to the writes.
#include "common/crc32.h"

#include <string.h>

#include "common/crc32_wide.h"

constexpr int SLICES = 8;
#if defined(_WIN32)
constexpr bool FOLD_SLICES = false;
#else
constexpr bool FOLD_SLICES = true;
#endif

uint32_t Crc32Table[256];
uint32_t RunningCrc;
// SliceTables[k][n]: the CRC-32 remainder of byte n followed by k zero bytes.
static uint32_t SliceTables[SLICES - 1][256];
#ifdef FARDEL_CRC32_WIDE
// Shorter updates are not worth the lane's set-up and final reduction.
constexpr uint32_t WIDE_MIN_LENGTH = 4 * CRC32_WIDE_BLOCK;
static bool UseWideFold;
#endif

void BuildCrc32Table() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ CRC32_POLYNOMIAL : c >> 1;
    Crc32Table[n] = c;
  }
  const uint32_t* previous = Crc32Table;
  for (int k = 0; FOLD_SLICES && k < SLICES - 1; ++k) {
    for (uint32_t n = 0; n < 256; ++n) {
      SliceTables[k][n] = (previous[n] >> 8) ^ Crc32Table[previous[n] & 0xFF];
    }
    previous = SliceTables[k];
  }
#ifdef FARDEL_CRC32_WIDE
  UseWideFold = Crc32WideAvailable();
#endif
}

// Eight bytes at once: the low word is folded with the register, and each
// byte's remainder is looked up for its distance from the end of the step.
static uint32_t FoldEight(uint32_t crc, const uint8_t* p) {
  uint32_t low;
  uint32_t high;
  memcpy(&low, p, sizeof(low));
  memcpy(&high, p + sizeof(low), sizeof(high));
  low ^= crc;
  return SliceTables[6][low & 0xFF] ^ SliceTables[5][(low >> 8) & 0xFF] ^
         SliceTables[4][(low >> 16) & 0xFF] ^ SliceTables[3][low >> 24] ^
         SliceTables[2][high & 0xFF] ^ SliceTables[1][(high >> 8) & 0xFF] ^
         SliceTables[0][(high >> 16) & 0xFF] ^ Crc32Table[high >> 24];
}

// Whole 16-byte blocks the wide way where it is there; the bytes done.
static uint32_t FoldWide(uint32_t* crc, const uint8_t* buffer, uint32_t length) {
#ifdef FARDEL_CRC32_WIDE
  if (!UseWideFold || length < WIDE_MIN_LENGTH) return 0;
  uint32_t blocks = length / CRC32_WIDE_BLOCK;
  uint8_t folded[CRC32_WIDE_BLOCK];
  Crc32WideFold(*crc, buffer, blocks, folded);
  *crc = FoldEight(FoldEight(0, folded), folded + SLICES);
  return blocks * CRC32_WIDE_BLOCK;
#else
  return 0;
#endif
}

void Crc32Update(const uint8_t* buffer, uint32_t length) {
  uint32_t crc = RunningCrc;
  uint32_t i = FoldWide(&crc, buffer, length);
  for (; FOLD_SLICES && i + SLICES <= length; i += SLICES) crc = FoldEight(crc, buffer + i);
  for (; i < length; ++i) crc = Crc32Table[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
  RunningCrc = crc;
}
