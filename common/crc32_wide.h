// CRC-32 over whole 16-byte blocks by carry-less multiplication, on
// x86-64 hosts whose processor has it (fardel-sfx, tests, benchmarks);
// the stub and other hosts use the byte tables alone.
#pragma once

#include <stdint.h>

constexpr uint32_t CRC32_WIDE_BLOCK = 16;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FARDEL_CRC32_WIDE 1

// True when the processor multiplies without carries.
bool Crc32WideAvailable();

// Folds blocks (at least 2) 16-byte blocks, the register crc XORed into
// the first, into 16 bytes at folded whose CRC-32 from a zero register is
// the register after all the blocks.
void Crc32WideFold(uint32_t crc, const uint8_t* buffer, uint32_t blocks, uint8_t* folded);
#endif
