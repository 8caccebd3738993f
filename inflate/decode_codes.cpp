// The symbol loop of compressed blocks: literal/length and distance codes
// through their lookup tables, and the copies of RFC 1951 section 3.2.5.
//
// Nearly all the inflater's time is spent here, so the loop has two
// speeds. The fast step runs while the input buffer holds enough bytes
// for a whole length/distance pair and the window has room for the
// longest match: it fills the bit buffer a word at a time and needs no
// end-of-window or end-of-input checks. Everything else (the last bytes of
// an input block, the end of the window, the end of the data) goes through
// the exact step, which asks for bits in the format's own order, one byte
// at a time, and flushes the window as it fills. Both steps decode the same
// stream to the same bytes; they differ only in how often they check.
//
// The stub is built without the fast step (FARDEL_FAST_DECODE 0): there
// every 2048 bytes of output cost a write and a message check through the
// system, which the fast step does not shorten (under Wine a large member
// unpacks in the same time either way), while its code would travel in
// every self-extracting file.
#include "archive/archive_state.h"
#include "inflate/bit_input.h"
#include "inflate/inflater.h"

// Bits one length/distance pair can use at most: a code of up to 15 bits
// and the most extra bits of LengthExtra, then of DistExtra.
constexpr uint32_t MAX_CODE_LENGTH = 15;
constexpr uint32_t MAX_LENGTH_EXTRA_BITS = 5;
constexpr uint32_t MAX_DISTANCE_EXTRA_BITS = 13;
constexpr uint32_t MAX_LENGTH_BITS = MAX_CODE_LENGTH + MAX_LENGTH_EXTRA_BITS;
constexpr uint32_t MAX_DISTANCE_BITS = MAX_CODE_LENGTH + MAX_DISTANCE_EXTRA_BITS;
// A fast fill leaves at least this many bits.
constexpr uint32_t FAST_FILL_MIN_BITS = BIT_WORD_BITS - (BITS_PER_BYTE - 1);
// Whether one fill covers the whole pair (64-bit words) or each half
// needs its own (32-bit words: the distance code and its extra bits too).
constexpr bool ONE_FILL_PER_PAIR = FAST_FILL_MIN_BITS >= MAX_LENGTH_BITS + MAX_DISTANCE_BITS;
constexpr uint32_t FILLS_PER_PAIR = ONE_FILL_PER_PAIR ? 1 : 3;
// Input the fast step may take: every fill may load a whole word.
constexpr int32_t FAST_INPUT_MARGIN = FAST_FILL_BYTES * (FILLS_PER_PAIR + 1);
// The fast step never reaches the end of the window.
constexpr uint32_t FAST_WINDOW_LIMIT = WINDOW_SIZE - MAX_MATCH_LENGTH;
constexpr uint32_t WINDOW_MASK = WINDOW_SIZE - 1;
constexpr uint32_t WIDE_COPY_BYTES = 8;
#ifndef FARDEL_FAST_DECODE
#define FARDEL_FAST_DECODE 1
#endif
constexpr bool FAST_DECODE = FARDEL_FAST_DECODE != 0;

static_assert(FAST_FILL_MIN_BITS >= MAX_LENGTH_BITS, "a fill must cover a length code");
// A second literal is only taken from the first level, whose codes are at
// most LitLenLookupBits long (a complete code of up to 286 symbols has a
// code of 8 bits or fewer, so the width is never raised past 9).
static_assert(FAST_FILL_MIN_BITS >= MAX_CODE_LENGTH + LitLenLookupBits,
              "a fill must cover a literal and a first-level literal");

// Copies a match whose source lies wholly before pos in the window and
// whose end stays inside it. Only the match's own bytes may be written:
// the bytes after it still hold the previous window, which a distance of
// nearly 32768 will read. At least a word back, a word-wide copy is exact
// (each load reads bytes already final), and the last word is moved so
// that it ends on the match's end, rewriting a few bytes with themselves.
static inline void CopyWithinWindow(uint8_t* window, uint32_t pos, uint32_t distance,
                                    uint32_t length) {
  uint8_t* out = window + pos;
  const uint8_t* from = out - distance;
  if (distance >= WIDE_COPY_BYTES) {
    if (length >= WIDE_COPY_BYTES) {
      uint64_t word;
      for (uint32_t done = 0; done + WIDE_COPY_BYTES <= length; done += WIDE_COPY_BYTES) {
        __builtin_memcpy(&word, from + done, sizeof(word));
        __builtin_memcpy(out + done, &word, sizeof(word));
      }
      __builtin_memcpy(&word, from + length - WIDE_COPY_BYTES, sizeof(word));
      __builtin_memcpy(out + length - WIDE_COPY_BYTES, &word, sizeof(word));
      return;
    }
    // 4..7 bytes, wholly before out: two overlapping halves.
    if (length >= sizeof(uint32_t)) {
      uint32_t head, tail;
      __builtin_memcpy(&head, from, sizeof(head));
      __builtin_memcpy(&tail, from + length - sizeof(tail), sizeof(tail));
      __builtin_memcpy(out, &head, sizeof(head));
      __builtin_memcpy(out + length - sizeof(tail), &tail, sizeof(tail));
      return;
    }
  } else if (distance == 1) {
    __builtin_memset(out, *from, length);
    return;
  }
  while (length-- > 0) *out++ = *from++;
}

// A match that starts in the previous window's bytes (its distance
// reaches back past the window's start), ending inside the window. Up to
// the window's end the source lies ahead of the output, so a forward move
// is exact even where the two overlap; past it the match goes on from the
// window's start like any other.
static inline void CopyFromPreviousWindow(uint8_t* window, uint32_t pos, uint32_t distance,
                                          uint32_t length) {
  uint32_t source = pos + WINDOW_SIZE - distance;
  uint32_t beforeWrap = WINDOW_SIZE - source;
  if (beforeWrap >= length) {
    __builtin_memmove(window + pos, window + source, length);
    return;
  }
  __builtin_memmove(window + pos, window + source, beforeWrap);
  CopyWithinWindow(window, pos + beforeWrap, distance, length - beforeWrap);
}

// The general copy: the source may wrap around the window's end (it then
// holds bytes of the previous window, or of an earlier stream), and the
// window may fill and be flushed on the way.
static uint32_t CopyAcrossWindow(uint32_t pos, uint32_t distance, uint32_t length) {
  uint32_t source = (pos - distance) & WINDOW_MASK;
  while (length > 0) {
    source &= WINDOW_MASK;
    uint32_t ahead = source > pos ? source : pos;
    uint32_t chunk = WINDOW_SIZE - ahead;
    if (chunk > length) chunk = length;
    length -= chunk;
    // Ascending, one byte at a time: the source may overlap the bytes
    // being made, or (wrapped) lie just ahead of them.
    while (chunk-- > 0) SlideWindow[pos++] = SlideWindow[source++];
    if (pos == WINDOW_SIZE) {
      FlushWindow(WINDOW_SIZE);
      pos = 0;
    }
  }
  return pos;
}

// Looks a code up the exact way: bits are asked for level by level.
// Null at an invalid code or one that runs past the end of the data.
static const DecodeEntry* DecodeExact(BitReader& bits, const DecodeEntry* table,
                                      uint32_t tableBits) {
  FillBits(bits, tableBits);
  const DecodeEntry* entry = table + PeekBits(bits, MaskBits[tableBits]);
  while (entry->op > OP_LINK_BASE) {
    if (entry->op == OP_INVALID) return nullptr;
    DropBits(bits, entry->bits);
    uint32_t subBits = entry->op - OP_LINK_BASE;
    FillBits(bits, subBits);
    entry = entry->link + PeekBits(bits, MaskBits[subBits]);
  }
  DropBits(bits, entry->bits);
  return BitsAreReal(bits) ? entry : nullptr;
}

// Extra bits after a length or distance code, the exact way.
static bool TakeExtra(BitReader& bits, uint32_t n, uint32_t* value) {
  FillBits(bits, n);
  *value = PeekBits(bits, MaskBits[n]);
  DropBits(bits, n);
  return BitsAreReal(bits);
}

// The same lookup on a buffer filled ahead: no fills, no end checks.
static inline const DecodeEntry* DecodeFast(BitReader& bits, const DecodeEntry* table,
                                            uint32_t mask) {
  const DecodeEntry* entry = table + PeekBits(bits, mask);
  uint32_t op = entry->op;
  while (op > OP_LINK_BASE) {
    if (op == OP_INVALID) return nullptr;
    DropBits(bits, entry->bits);
    entry = entry->link + PeekBits(bits, (1u << (op - OP_LINK_BASE)) - 1);
    op = entry->op;
  }
  DropBits(bits, entry->bits);
  return entry;
}

// How a run of fast steps ends.
enum FastRunEnd { FAST_RUN_STOPPED, FAST_RUN_END_OF_BLOCK, FAST_RUN_BAD_DATA };

// Fast steps for as long as the input buffer and the window allow. The
// bits are a private copy for the run: the caller's have their address
// taken, and every byte stored into the window could then alias them,
// which would keep the buffer in memory across each literal.
static inline FastRunEnd DecodeFastRun(BitReader& state, uint32_t& pos, const DecodeEntry* litTable,
                                       const DecodeEntry* distTable, uint32_t litMask,
                                       uint32_t distMask) {
  BitReader bits = state;
  uint8_t* const window = SlideWindow;
  const uint8_t* in = InputCursor;
  // Every step starts with at least FAST_INPUT_MARGIN bytes left.
  const uint8_t* const lastStart = InputCursor + (InputAvailable - FAST_INPUT_MARGIN);
  FastRunEnd end = FAST_RUN_STOPPED;
  do {
    FillBitsFast(bits, in);
    const DecodeEntry* entry = DecodeFast(bits, litTable, litMask);
    if (entry == nullptr) {
      end = FAST_RUN_BAD_DATA;
      break;
    }
    uint32_t op = entry->op;
    if (op == OP_LITERAL) {
      window[pos++] = static_cast<uint8_t>(entry->value);
      // Literals come in runs; one fill leaves room for a second one.
      entry = litTable + PeekBits(bits, litMask);
      if (entry->op != OP_LITERAL) continue;
      DropBits(bits, entry->bits);
      window[pos++] = static_cast<uint8_t>(entry->value);
      continue;
    }
    if (op == OP_END_OF_BLOCK) {
      end = FAST_RUN_END_OF_BLOCK;
      break;
    }
    uint32_t length = entry->value + PeekBits(bits, (1u << op) - 1);
    DropBits(bits, op);
    if (distTable == nullptr) {
      end = FAST_RUN_BAD_DATA;
      break;
    }
    if (!ONE_FILL_PER_PAIR) FillBitsFast(bits, in);
    entry = DecodeFast(bits, distTable, distMask);
    if (entry == nullptr) {
      end = FAST_RUN_BAD_DATA;
      break;
    }
    if (!ONE_FILL_PER_PAIR) FillBitsFast(bits, in);
    uint32_t distance = entry->value + PeekBits(bits, (1u << entry->op) - 1);
    DropBits(bits, entry->op);
    if (distance <= pos) {
      CopyWithinWindow(window, pos, distance, length);
    } else {
      CopyFromPreviousWindow(window, pos, distance, length);
    }
    pos += length;
  } while (in <= lastStart && pos < FAST_WINDOW_LIMIT);
  InputAvailable -= static_cast<int32_t>(in - InputCursor);
  InputCursor = in;
  state = bits;
  return end;
}

int DecodeCodes(const DecodeEntry* litTable, const DecodeEntry* distTable, uint32_t litBits,
                uint32_t distBits) {
  // A code without any codes has no table; no symbol can be decoded by it.
  if (litTable == nullptr) return INFLATE_BAD_DATA;
  BitReader bits = BitState;
  uint32_t pos = WindowPos;
  uint8_t* const window = SlideWindow;

  for (;;) {
    if (FAST_DECODE && InputAvailable >= FAST_INPUT_MARGIN && pos < FAST_WINDOW_LIMIT) {
      FastRunEnd end = DecodeFastRun(bits, pos, litTable, distTable, MaskBits[litBits], MaskBits[distBits]);
      if (end == FAST_RUN_BAD_DATA) return INFLATE_BAD_DATA;
      if (end == FAST_RUN_END_OF_BLOCK) {
        BitState = bits;
        WindowPos = pos;
        return INFLATE_OK;
      }
      continue;
    }

    // One symbol the exact way.
    const DecodeEntry* entry = DecodeExact(bits, litTable, litBits);
    if (entry == nullptr) return INFLATE_BAD_DATA;
    uint32_t op = entry->op;
    if (op == OP_LITERAL) {
      window[pos++] = static_cast<uint8_t>(entry->value);
      if (pos == WINDOW_SIZE) {
        FlushWindow(WINDOW_SIZE);
        pos = 0;
      }
      continue;
    }
    if (op == OP_END_OF_BLOCK) {
      BitState = bits;
      WindowPos = pos;
      return INFLATE_OK;
    }
    uint32_t extra;
    if (!TakeExtra(bits, op, &extra)) return INFLATE_BAD_DATA;
    uint32_t length = entry->value + extra;
    if (distTable == nullptr) return INFLATE_BAD_DATA;
    entry = DecodeExact(bits, distTable, distBits);
    if (entry == nullptr || !TakeExtra(bits, entry->op, &extra)) return INFLATE_BAD_DATA;
    pos = CopyAcrossWindow(pos, entry->value + extra, length);
  }
}
