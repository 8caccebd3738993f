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
#include "inflate/bit_input.h"
#include "inflate/inflater.h"
#include "stream/stream_state.h"

// Bits one length/distance pair can use at most: a code of up to 15 bits
// and the most extra bits of a length symbol, then of a distance symbol.
constexpr uint32_t MAX_CODE_LENGTH = 15;
constexpr uint32_t MAX_LENGTH_EXTRA_BITS = 5;
constexpr uint32_t MAX_DISTANCE_EXTRA_BITS = 13;
constexpr uint32_t MAX_LENGTH_BITS = MAX_CODE_LENGTH + MAX_LENGTH_EXTRA_BITS;
constexpr uint32_t MAX_DISTANCE_BITS = MAX_CODE_LENGTH + MAX_DISTANCE_EXTRA_BITS;
// After a fast fill every bit of the buffer is real input (the count may
// say a byte less: see FillBitsFast), and at least this many are counted.
constexpr uint32_t FAST_FILL_REAL_BITS = BIT_WORD_BITS;
constexpr uint32_t FAST_FILL_COUNTED_BITS = BIT_WORD_BITS - BITS_PER_BYTE;
// The widest first level of a literal/length table: a complete code of up
// to 286 symbols has a code of 8 bits or fewer, so the builder never
// raises the width past the one asked for.
constexpr uint32_t MAX_LITLEN_LOOKUP_BITS = LitLenLookupBits;
// Whether one fill covers the whole pair and the look-up of the next code
// (64-bit words) or each part needs its own (32-bit words: after the
// length, and after the distance code).
constexpr bool ONE_FILL_PER_PAIR =
    FAST_FILL_REAL_BITS >= MAX_LENGTH_BITS + MAX_DISTANCE_BITS + MAX_LITLEN_LOOKUP_BITS &&
    FAST_FILL_COUNTED_BITS >= MAX_LENGTH_BITS + MAX_DISTANCE_BITS;
constexpr uint32_t FILLS_PER_PAIR = ONE_FILL_PER_PAIR ? 1 : 3;
// First-level literals one fill serves, the look-up after the last one
// included.
constexpr uint32_t LITERALS_PER_FILL = FAST_FILL_REAL_BITS / MAX_LITLEN_LOOKUP_BITS - 1;
// Input the fast step may take: every fill may load a whole word.
constexpr int32_t FAST_INPUT_MARGIN = FAST_FILL_BYTES * (FILLS_PER_PAIR + 1);
// A match is copied two words at a time, so the copy may write up to two
// words past its end (the two words there are kept and put back). The fast
// step never reaches the end of the window, and the window's slack bytes
// after its 32768 take what the copy writes beyond.
typedef uint64_t CopyWord;
constexpr uint32_t COPY_WORD_BYTES = sizeof(CopyWord);
constexpr uint32_t COPY_BYTES = 2 * COPY_WORD_BYTES;
constexpr uint32_t FAST_WINDOW_LIMIT = WINDOW_ALLOCATION - MAX_MATCH_LENGTH - COPY_BYTES;
constexpr uint32_t WINDOW_MASK = WINDOW_SIZE - 1;
constexpr CopyWord BYTE_REPEATER = 0x0101010101010101ull;

// What one fill serves: the bits it counts cover what is taken before the
// next fill, and its real bits also the look-up of the next code.
static_assert(FAST_FILL_COUNTED_BITS >= MAX_LENGTH_BITS && FAST_FILL_COUNTED_BITS >= MAX_CODE_LENGTH &&
                  FAST_FILL_REAL_BITS >= MAX_DISTANCE_EXTRA_BITS + MAX_LITLEN_LOOKUP_BITS,
              "a fill covers a length, a distance code, or distance extra bits and a look-up");
static_assert(FAST_FILL_REAL_BITS >= MAX_CODE_LENGTH + MAX_LITLEN_LOOKUP_BITS,
              "a fill covers a literal and the next look-up");
static_assert(LITERALS_PER_FILL >= 1 &&
                  LITERALS_PER_FILL * MAX_LITLEN_LOOKUP_BITS <= FAST_FILL_COUNTED_BITS,
              "a run of first-level literals is counted in the buffer");
static_assert(FAST_WINDOW_LIMIT + MAX_MATCH_LENGTH <= WINDOW_SIZE,
              "the fast step ends a match inside the window");

static inline CopyWord LoadWord(const uint8_t* p) {
  CopyWord word;
  __builtin_memcpy(&word, p, sizeof(word));
  return word;
}

static inline void StoreWord(uint8_t* p, CopyWord word) { __builtin_memcpy(p, &word, sizeof(word)); }

// Copies length bytes from from to out two words at a time, the copy
// running up to two words past the end. Exact when from lies a word or
// more before out (each load reads bytes already final), or anywhere after
// it (each load comes before the stores that could reach its bytes).
static inline void CopyWords(uint8_t* out, const uint8_t* from, uint32_t length) {
  uint8_t* const end = out + length;
  do {
    StoreWord(out, LoadWord(from));
    StoreWord(out + COPY_WORD_BYTES, LoadWord(from + COPY_WORD_BYTES));
    out += COPY_BYTES;
    from += COPY_BYTES;
  } while (out < end);
}

// A match less than a word back repeats a pattern of distance bytes. One
// word is stored per distance bytes made: its first distance bytes are
// final, the rest are made again by the next store.
static inline void CopyPattern(uint8_t* out, uint32_t distance, uint32_t length) {
  uint8_t* const end = out + length;
  if (distance == 1) {
    CopyWord word = out[-1] * BYTE_REPEATER;
    do {
      StoreWord(out, word);
      out += COPY_WORD_BYTES;
    } while (out < end);
    return;
  }
  do {
    StoreWord(out, LoadWord(out - distance));
    out += distance;
  } while (out < end);
}

// Whether a match from source (its index in the window) needs the general
// copy: its source runs across the window's end, or so near it that the
// last two words read from there would leave the window's allocation.
// Neither happens to a source before pos.
static inline bool NeedsCopyAcross(uint32_t source, uint32_t length) {
  return source + length + (COPY_BYTES - 1) > WINDOW_ALLOCATION;
}

// Copies a match from source, which lies wholly before pos, or (the
// distance reaching back past the window's start) in the previous window's
// bytes ahead of pos. Only the match's own bytes may change: the bytes
// after it still hold the previous window, which a distance of nearly
// 32768 will read, so the two words after the match are kept and put back
// over whatever the copy wrote there.
static inline void CopyMatchFast(uint8_t* window, uint32_t pos, uint32_t source,
                                 uint32_t distance, uint32_t length) {
  uint8_t* out = window + pos;
  const uint8_t* from = window + source;
  CopyWord after = LoadWord(out + length);
  CopyWord afterNext = LoadWord(out + length + COPY_WORD_BYTES);
  if (distance < COPY_WORD_BYTES && from < out) {
    CopyPattern(out, distance, length);
  } else {
    CopyWords(out, from, length);
  }
  StoreWord(out + length, after);
  StoreWord(out + length + COPY_WORD_BYTES, afterNext);
}

// The general copy: the source may wrap around the window's end (it then
// holds bytes of the previous window, or of an earlier stream), and the
// window may fill and be flushed on the way. Ascending, one byte at a
// time: the source may overlap the bytes being made.
static uint32_t CopyAcrossWindow(uint32_t pos, uint32_t distance, uint32_t length) {
  do {
    pos = PutWindowByte(pos, SlideWindow[(pos - distance) & WINDOW_MASK]);
  } while (--length > 0);
  return pos;
}

const DecodeEntry* DecodeExact(BitReader& bits, const DecodeEntry* table, uint32_t tableBits) {
  // A code without any codes has no table; no symbol can be decoded by it.
  if (table == nullptr) return nullptr;
  // Level by level: the first level, then the sub-table each link names.
  const DecodeEntry* level = table;
  uint32_t levelBits = tableBits;
  for (;;) {
    FillBits(bits, levelBits);
    const DecodeEntry* entry = level + PeekBits(bits, BitMask(levelBits));
    if (entry->op == OP_INVALID) return nullptr;
    DropBits(bits, entry->bits);
    if (entry->op <= OP_LINK_BASE) return BitsAreReal(bits) ? entry : nullptr;
    level = table + entry->value;
    levelBits = entry->op - OP_LINK_BASE;
  }
}

// Follows an entry of table's code through its links on a buffer filled
// ahead: no fills, no end checks. Null at an invalid code.
static DECODE_STEP const DecodeEntry* FollowLinks(BitReader& bits, const DecodeEntry* table,
                                                  const DecodeEntry* entry) {
  uint32_t op = entry->op;
  while (op > OP_LINK_BASE) {
    if (op == OP_INVALID) return nullptr;
    DropBits(bits, entry->bits);
    entry = table + entry->value + PeekBits(bits, BitMask(op - OP_LINK_BASE));
    op = entry->op;
  }
  return entry;
}

// How a run of fast steps ends.
enum FastRunEnd { FAST_RUN_STOPPED, FAST_RUN_END_OF_BLOCK, FAST_RUN_BAD_DATA };

// Fast steps for as long as the input buffer and the window allow. The
// bits are a private copy for the run: the caller's have their address
// taken, and every byte stored into the window could then alias them,
// which would keep the buffer in memory across each literal.
//
// Each step starts with the first-level entry of its literal/length code
// already looked up, on bits that were real when it was looked up (the
// fill in between only adds bits above them), so the look-up of the next
// code overlaps the store or copy of this one.
static inline FastRunEnd DecodeFastRun(BitReader& state, uint32_t& pos, const DecodeEntry* litTable,
                                       const DecodeEntry* distTable, uint32_t litMask,
                                       uint32_t distMask) {
  BitReader bits = state;
  uint8_t* const window = SlideWindow;
  const uint8_t* in = InputCursor;
  // Every step starts with at least FAST_INPUT_MARGIN bytes left.
  const uint8_t* const lastStart = InputCursor + (InputAvailable - FAST_INPUT_MARGIN);
  FastRunEnd end = FAST_RUN_STOPPED;
  FillBitsFast(bits, in);
  const DecodeEntry* entry = litTable + PeekBits(bits, litMask);
  do {
    if (entry->op == OP_LITERAL) {
      // Literals come in runs: one fill serves several first-level ones.
      uint32_t left = LITERALS_PER_FILL;
      do {
        DropBits(bits, entry->bits);
        window[pos++] = static_cast<uint8_t>(entry->value);
        entry = litTable + PeekBits(bits, litMask);
      } while (entry->op == OP_LITERAL && --left > 0);
    } else {
      entry = FollowLinks(bits, litTable, entry);
      if (entry == nullptr) {
        end = FAST_RUN_BAD_DATA;
        break;
      }
      uint32_t op = entry->op;
      DropBits(bits, entry->bits);
      if (op < OP_END_OF_BLOCK) {
        // A length, then its distance.
        uint32_t length = entry->value + PeekBits(bits, BitMask(op));
        DropBits(bits, op);
        if (!ONE_FILL_PER_PAIR) FillBitsFast(bits, in);
        entry = FollowLinks(bits, distTable, distTable + PeekBits(bits, distMask));
        if (entry == nullptr) {
          end = FAST_RUN_BAD_DATA;
          break;
        }
        DropBits(bits, entry->bits);
        if (!ONE_FILL_PER_PAIR) FillBitsFast(bits, in);
        op = entry->op;
        uint32_t distance = entry->value + PeekBits(bits, BitMask(op));
        DropBits(bits, op);
        entry = litTable + PeekBits(bits, litMask);
        uint32_t source = (pos - distance) & WINDOW_MASK;
        if (NeedsCopyAcross(source, length)) {
          pos = CopyAcrossWindow(pos, distance, length);
        } else {
          CopyMatchFast(window, pos, source, distance, length);
          pos += length;
        }
      } else if (op == OP_LITERAL) {
        // A literal of a code longer than the first level.
        window[pos++] = static_cast<uint8_t>(entry->value);
        entry = litTable + PeekBits(bits, litMask);
      } else {
        end = FAST_RUN_END_OF_BLOCK;
        break;
      }
    }
    FillBitsFast(bits, in);
  } while (in <= lastStart && pos < FAST_WINDOW_LIMIT);
  InputAvailable -= static_cast<int32_t>(in - InputCursor);
  InputCursor = in;
  state = bits;
  return end;
}

// For the fast step, a distance code without any codes (no table, width
// 0) stands for one with a single invalid entry, which every length then
// meets; a literal/length code without codes is left to the exact step.
static const DecodeEntry NoDistanceCodes[1] = {{OP_INVALID, 0, 0}};

int DecodeCodes(StreamState& stream, const BlockCodes& codes) {
  BitReader& bits = stream.bits;
  const DecodeEntry* litTable = codes.litTable;
  const DecodeEntry* distTable = codes.distTable;
  uint32_t pos = stream.windowPos;

  for (;;) {
    if (FAST_DECODE && litTable != nullptr && InputAvailable >= FAST_INPUT_MARGIN &&
        pos < FAST_WINDOW_LIMIT) {
      const DecodeEntry* fastDistTable = distTable != nullptr ? distTable : NoDistanceCodes;
      FastRunEnd end = DecodeFastRun(bits, pos, litTable, fastDistTable, BitMask(codes.litBits),
                                     BitMask(codes.distBits));
      if (end == FAST_RUN_BAD_DATA) return RejectStream();
      if (end == FAST_RUN_END_OF_BLOCK) break;
      continue;
    }

    // One symbol the exact way.
    const DecodeEntry* entry = DecodeExact(bits, litTable, codes.litBits);
    if (entry == nullptr) return RejectStream();
    uint32_t op = entry->op;
    // A literal goes through the copy too: put where it belongs, it is a
    // copy of one byte from distance 0.
    uint32_t length = 1, distance = 0;
    if (op == OP_LITERAL) {
      SlideWindow[pos] = static_cast<uint8_t>(entry->value);
    } else {
      if (op == OP_END_OF_BLOCK) break;
      length = entry->value + TakeBits(bits, op);
      entry = DecodeExact(bits, distTable, codes.distBits);
      if (entry == nullptr) return RejectStream();
      distance = entry->value + TakeBits(bits, entry->op);
      if (!BitsAreReal(bits)) return RejectStream();
    }
    pos = CopyAcrossWindow(pos, distance, length);
  }
  stream.windowPos = pos;
  return INFLATE_OK;
}
