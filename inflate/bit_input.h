// Bit input of the inflater: deflate data arrives least significant bit
// first, so bits gather in a machine word with the next bit lowest.
//
// Two ways in. The exact way asks NextByte for one byte at a time, only
// when the bits requested are not yet held; it is used near the end of
// each input block and for block headers. The fast way, used by the
// decoding loop while the input buffer holds plenty of bytes, loads a
// whole word from the buffer at once. It only ever takes bytes already in
// the buffer, so it never starts a read: the file is read (and a spanned
// set asks for its next disk) exactly when the exact way would need it.
//
// A word loaded ahead may leave bits above the count. They are always the
// very next bytes at InputCursor, so OR-ing those bytes in again later is
// harmless; whoever takes bytes from InputCursor directly must clear them.
//
// Past the end of the data, missing bytes count as zero bits: a valid
// stream may look ahead there for its last code (the table repeats each
// short code's entry for every value of the bits beyond it), but once a
// code really uses a missing bit the stream is truncated, and the decoder
// ends with bad data. missing remembers how many filler bits stand at the
// top of the buffer.
#pragma once

#include <stdint.h>

#include "stream/stream_state.h"

// The decoding loop's small steps are inlined in every build: a build for
// size (the stub) would otherwise call each of them, which halves its
// decoding speed to save a few dozen bytes.
#define DECODE_STEP inline __attribute__((always_inline))

// A register-wide buffer: one load fills it on either build.
typedef uintptr_t BitWord;
constexpr uint32_t BIT_WORD_BITS = sizeof(BitWord) * 8;
constexpr uint32_t BITS_PER_BYTE = 8;
constexpr uint32_t BYTE_MASK = 0xFF;

struct BitReader {
  BitWord buffer;     // bits not yet used, next one lowest
  uint32_t count;     // valid bits in buffer, filler included
  uint32_t missing;   // filler bits at the top of those (input ended)
};

// Makes n bits (n <= 16) available the exact way.
inline void FillBits(BitReader& bits, uint32_t n) {
  while (bits.count < n) {
    uint16_t slot;   // written by NextByte whenever it delivers
    if (bits.missing == 0 && NextByte(&slot) != 0) {
      bits.buffer |= static_cast<BitWord>(slot) << bits.count;
    } else {
      bits.missing += BITS_PER_BYTE;   // once ended, never read again
    }
    bits.count += BITS_PER_BYTE;
  }
}

// Keeps the low n bits (n < 32).
DECODE_STEP constexpr uint32_t BitMask(uint32_t n) { return (1u << n) - 1; }

DECODE_STEP uint32_t PeekBits(const BitReader& bits, uint32_t mask) {
  return static_cast<uint32_t>(bits.buffer) & mask;
}

DECODE_STEP void DropBits(BitReader& bits, uint32_t n) {
  bits.buffer >>= n;
  bits.count -= n;
}

// False once a bit that was used lay past the end of the data. Filler
// bits only ever stand above the real ones, and once the input has ended
// every fill adds as many filler bits as it counts, so the answer stays
// false for the rest of the stream: a decoder may take several fields and
// ask once, as long as it asks before it acts on what they say.
inline bool BitsAreReal(const BitReader& bits) { return bits.count >= bits.missing; }

// Takes n bits (n <= 16) the exact way; past the end of the data they are
// 0 (see BitsAreReal).
inline uint32_t TakeBits(BitReader& bits, uint32_t n) {
  FillBits(bits, n);
  uint32_t value = PeekBits(bits, BitMask(n));
  DropBits(bits, n);
  return value;
}

// Whether the build has the fast way (the stub has not: see
// decode_codes.cpp).
#ifndef FARDEL_FAST_DECODE
#define FARDEL_FAST_DECODE 1
#endif
constexpr bool FAST_DECODE = FARDEL_FAST_DECODE != 0;

// A word's worth of buffered input must be there before a fast fill.
constexpr int32_t FAST_FILL_BYTES = static_cast<int32_t>(sizeof(BitWord));

// Tops the buffer up to at least BIT_WORD_BITS - 7 bits in one load from
// in, a private copy of InputCursor (so that stores into the window, which
// may alias anything, do not force it back to memory); the caller settles
// InputCursor and InputAvailable afterwards. Only with FAST_FILL_BYTES
// bytes left at in and no filler held.
DECODE_STEP void FillBitsFast(BitReader& bits, const uint8_t*& in) {
  BitWord word;
  __builtin_memcpy(&word, in, sizeof(word));   // little-endian targets only
  bits.buffer |= word << bits.count;
  // Whole bytes that fit: (BIT_WORD_BITS - 1 - count) / 8 of them, which
  // leaves the count with all its byte bits set below the word size.
  constexpr uint32_t FULL_BYTES_BITS = BIT_WORD_BITS - BITS_PER_BYTE;
  in += (~bits.count & FULL_BYTES_BITS) / BITS_PER_BYTE;
  bits.count |= FULL_BYTES_BITS;
}
