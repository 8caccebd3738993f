// Raw deflate decoding (RFC 1951): the stream, its block headers, stored
// blocks, and the code tables of fixed and dynamic blocks. The symbol loop
// itself is in decode_codes.cpp.
//
// The stream as this file reads it, top down, with the routine for each
// part (NAME:n is a field of n bits, first bit lowest; Huffman codes are
// read first bit of the code first):
//
//   stream      = block ... up to the block with BFINAL 1          Inflate
//   block       = BFINAL:1 BTYPE:2 body                            InflateBlock
//   body        = stored (BTYPE 0) | fixed (1) | dynamic (2)       (3 is rejected)
//   stored      = up to a byte boundary, LEN:16 NLEN:16 (~LEN),    InflateStored
//                 then LEN bytes as they are
//   fixed       = symbols through the fixed codes                  InflateFixed
//   dynamic     = HLIT:5 HDIST:5 HCLEN:4                           InflateDynamic
//                 HCLEN + 4 lengths:3 of the code-length code,
//                   in CodeLengthOrder (the rest are 0)
//                 HLIT + 257 (at most 286) literal/length and      ReadCodeLengths
//                   HDIST + 1 (at most 30) distance code lengths,
//                   one list running on into the other
//                 symbols through the two codes they give
//   code length = 0..15                the next length
//               | 16 REPEAT:2          the previous length 3 + REPEAT times
//               | 17 REPEAT:3          zero 3 + REPEAT times
//               | 18 REPEAT:7          zero 11 + REPEAT times
//   symbols     = (literal | length EXTRA, distance EXTRA) ...     DecodeCodes
//                 end of block
//
// Decoded bytes go into the 32 KB SlideWindow, which reaches the output
// staging only when it is full and once at the end of the stream; a
// failing stream leaves the unflushed rest of its window unwritten. The
// window is not cleared between streams, so a distance reaching back
// before a stream's first byte copies whatever the window holds there.
#include "inflate/inflater.h"

#include "inflate/bit_input.h"
#include "stream/stream_state.h"

uint8_t* SlideWindow = nullptr;
uint32_t WindowPos = 0;
BitReader BitState = {};

// Widths of the block header fields (RFC 1951 section 3.2.3 and 3.2.7).
constexpr uint32_t BFINAL_BITS = 1;
constexpr uint32_t BTYPE_BITS = 2;
constexpr uint32_t STORED_LENGTH_BITS = 16;
constexpr uint32_t STORED_LENGTH_MASK = 0xFFFF;
constexpr uint32_t HLIT_BITS = 5;
constexpr uint32_t HDIST_BITS = 5;
constexpr uint32_t HCLEN_BITS = 4;
constexpr uint32_t CODE_LENGTH_BITS = 3;
constexpr uint32_t MIN_CODE_LENGTH_CODES = 4;
constexpr uint32_t MIN_DIST_CODES = 1;

enum BlockType : uint32_t { BLOCK_STORED = 0, BLOCK_FIXED = 1, BLOCK_DYNAMIC = 2 };

// Code-length symbols (RFC 1951 section 3.2.7).
constexpr uint32_t REPEAT_PREVIOUS = 16;   // 3..6 times, 2 extra bits
constexpr uint32_t REPEAT_ZERO_SHORT = 17; // 3..10 times, 3 extra bits
constexpr uint32_t REPEAT_ZERO_LONG = 18;  // 11..138 times, 7 extra bits
static_assert(REPEAT_ZERO_LONG == CODE_LENGTH_CODES - 1, "the last code-length symbol: the decoder's final case");
constexpr uint32_t REPEAT_PREVIOUS_BITS = 2, REPEAT_PREVIOUS_MIN = 3;
constexpr uint32_t REPEAT_ZERO_SHORT_BITS = 3, REPEAT_ZERO_SHORT_MIN = 3;
constexpr uint32_t REPEAT_ZERO_LONG_BITS = 7, REPEAT_ZERO_LONG_MIN = 11;

// The fixed code (RFC 1951 section 3.2.6): literals 0..143 in 8 bits,
// 144..255 in 9, symbols 256..279 in 7 and 280..287 in 8 again.
constexpr uint32_t FIXED_8_BIT_END = 144, FIXED_9_BIT_END = 256, FIXED_7_BIT_END = 280;
constexpr uint16_t FIXED_SHORT_LENGTH = 7, FIXED_MIDDLE_LENGTH = 8, FIXED_LONG_LENGTH = 9;
constexpr uint16_t FIXED_DIST_LENGTH = 5;

// Takes n bits the exact way; false when they lay past the end of the data.
static bool TakeBits(BitReader& bits, uint32_t n, uint32_t* value) {
  FillBits(bits, n);
  *value = PeekBits(bits, MaskBits[n]);
  DropBits(bits, n);
  return BitsAreReal(bits);
}

void FlushWindow(uint32_t count) {
  const uint8_t* source = SlideWindow;
  while (count > 0) {
    uint32_t room = IO_BLOCK_SIZE - static_cast<uint32_t>(StagedCount);
    uint32_t chunk = count < room ? count : room;
    __builtin_memcpy(OutputCursor, source, chunk);
    OutputCursor += chunk;
    StagedCount += static_cast<int32_t>(chunk);
    source += chunk;
    count -= chunk;
    if (StagedCount == static_cast<int32_t>(IO_BLOCK_SIZE)) FlushStaging();
  }
}

int Inflate() {
  WindowPos = 0;
  BitState = {};
  int last = 0;
  do {
    int result = InflateBlock(&last);
    if (result != INFLATE_OK) return result;
  } while (!last);
  FlushWindow(WindowPos);
  return INFLATE_OK;
}

int InflateBlock(int* lastFlag) {
  BitReader bits = BitState;
  uint32_t last, type;
  if (!TakeBits(bits, BFINAL_BITS, &last) || !TakeBits(bits, BTYPE_BITS, &type))
    return RejectStream();
  *lastFlag = static_cast<int>(last);
  BitState = bits;
  switch (type) {
    case BLOCK_STORED: return InflateStored();
    case BLOCK_FIXED: return InflateFixed();
    case BLOCK_DYNAMIC: return InflateDynamic();
    default: return RejectBlock();
  }
}

// Stores one byte of a stored block; a full window goes to the staging.
static void StoreByte(uint32_t* pos, uint8_t byte) {
  SlideWindow[(*pos)++] = byte;
  if (*pos == WINDOW_SIZE) {
    FlushWindow(WINDOW_SIZE);
    *pos = 0;
  }
}

int InflateStored() {
  BitReader bits = BitState;
  DropBits(bits, bits.count % BITS_PER_BYTE);
  uint32_t length, complement;
  if (!TakeBits(bits, STORED_LENGTH_BITS, &length) ||
      !TakeBits(bits, STORED_LENGTH_BITS, &complement))
    return RejectStream();
  if (complement != (~length & STORED_LENGTH_MASK)) return RejectStream();

  uint32_t pos = WindowPos;
  // Bytes already held in the bit buffer come first.
  while (length > 0 && bits.count >= BITS_PER_BYTE) {
    uint8_t byte = static_cast<uint8_t>(PeekBits(bits, BYTE_MASK));
    DropBits(bits, BITS_PER_BYTE);
    if (!BitsAreReal(bits)) return RejectStream();
    StoreByte(&pos, byte);
    --length;
  }
  if (length > 0) {
    // The rest is copied straight from the input, so the bits loaded
    // ahead from it are void.
    bits.buffer = 0;
    if (bits.missing != 0) return RejectStream();
    while (length > 0) {
      if (InputAvailable == 0 && RefillInput() == 0) return RejectStream();
      uint32_t chunk = static_cast<uint32_t>(InputAvailable);
      if (chunk > length) chunk = length;
      if (chunk > WINDOW_SIZE - pos) chunk = WINDOW_SIZE - pos;
      __builtin_memcpy(SlideWindow + pos, InputCursor, chunk);
      InputCursor += chunk;
      InputAvailable -= static_cast<int32_t>(chunk);
      length -= chunk;
      pos += chunk;
      if (pos == WINDOW_SIZE) {
        FlushWindow(WINDOW_SIZE);
        pos = 0;
      }
    }
  }
  BitState = bits;
  WindowPos = pos;
  return INFLATE_OK;
}

// Decodes a block with the two codes built; both chains are released.
static int DecodeWithTables(DecodeEntry* litTable, DecodeEntry* distTable, uint32_t litBits,
                            uint32_t distBits) {
  int result = DecodeCodes(litTable, distTable, litBits, distBits);
  FreeDecodeTables(litTable);
  FreeDecodeTables(distTable);
  return result;   // DecodeCodes knows only success and bad data
}

// The fixed code's tables are the same for every fixed block, so they are
// built at the first one and kept until the program releases its I/O state:
// a stream of many small fixed blocks then costs no allocation per block.
// (Dynamic blocks still build and release theirs block by block.) Each is
// built only while missing, so a build that ran out of memory half way is
// simply tried again at the next fixed block.
static DecodeEntry* FixedLitTable = nullptr;
static DecodeEntry* FixedDistTable = nullptr;
static uint32_t FixedLitBits = 0;
static uint32_t FixedDistBits = 0;

// Returns a table result: TABLE_COMPLETE once both codes are there, else
// the result of the code that failed (the fixed lengths never fail, but
// the builder's verdict is not second-guessed).
static int BuildFixedTables() {
  uint16_t lengths[FIXED_LITLEN_CODES];
  uint32_t s = 0;
  if (FixedLitTable == nullptr) {
    for (; s < FIXED_8_BIT_END; ++s) lengths[s] = FIXED_MIDDLE_LENGTH;
    for (; s < FIXED_9_BIT_END; ++s) lengths[s] = FIXED_LONG_LENGTH;
    for (; s < FIXED_7_BIT_END; ++s) lengths[s] = FIXED_SHORT_LENGTH;
    for (; s < FIXED_LITLEN_CODES; ++s) lengths[s] = FIXED_MIDDLE_LENGTH;
    FixedLitBits = FixedLitLenLookupBits;
    int result = BuildDecodeTable(lengths, FIXED_LITLEN_CODES, LITLEN_SIMPLE_COUNT, LengthBase,
                                  LengthExtra, &FixedLitTable, &FixedLitBits);
    if (result != TABLE_COMPLETE) return result;
  }
  if (FixedDistTable == nullptr) {
    // 30 of the 32 five-bit codes: the two left over become invalid entries.
    for (s = 0; s < MAX_DIST_CODES; ++s) lengths[s] = FIXED_DIST_LENGTH;
    FixedDistBits = FixedDistLookupBits;
    int result = BuildDecodeTable(lengths, MAX_DIST_CODES, 0, DistBase, DistExtra,
                                  &FixedDistTable, &FixedDistBits);
    if (result == TABLE_OVERSUBSCRIBED) return result;
  }
  return TABLE_COMPLETE;
}

void ReleaseFixedTables() {
  FreeDecodeTables(FixedLitTable);
  FreeDecodeTables(FixedDistTable);
  FixedLitTable = FixedDistTable = nullptr;
}

int InflateFixed() {
  int result = BuildFixedTables();
  if (result != TABLE_COMPLETE) {
    ReleaseFixedTables();
    return CodeVerdict(result);
  }
  return DecodeCodes(FixedLitTable, FixedDistTable, FixedLitBits, FixedDistBits);
}

// Builds the tables of one code of a dynamic block, where an incomplete
// code is as bad as an over-subscribed one: the result is the block's, and
// a code turned down leaves no tables behind.
static int BuildBlockCode(const uint16_t* lengths, uint32_t count, uint32_t simpleCount,
                          const uint16_t* bases, const uint8_t* extraBits, DecodeEntry** table,
                          uint32_t* lookupBits) {
  int result = BuildDecodeTable(lengths, count, simpleCount, bases, extraBits, table, lookupBits);
  if (result == TABLE_INCOMPLETE) FreeDecodeTables(*table);
  return CodeVerdict(result);
}

// Reads the nl + nd code lengths of a dynamic block through the
// code-length code; repeats may run from one list into the other.
static int ReadCodeLengths(BitReader& bits, const DecodeEntry* table, uint32_t tableBits,
                           uint16_t* lengths, uint32_t n) {
  if (table == nullptr) return RejectStream();
  uint32_t previous = 0;
  uint32_t i = 0;
  while (i < n) {
    FillBits(bits, tableBits);
    const DecodeEntry& entry = table[PeekBits(bits, MaskBits[tableBits])];
    if (entry.op != OP_LITERAL) return RejectStream();
    DropBits(bits, entry.bits);
    if (!BitsAreReal(bits)) return RejectStream();
    uint32_t symbol = entry.value;
    if (symbol < REPEAT_PREVIOUS) {
      lengths[i++] = static_cast<uint16_t>(symbol);
      previous = symbol;
      continue;
    }
    uint32_t extra, repeat, fill;
    if (symbol == REPEAT_PREVIOUS) {
      if (!TakeBits(bits, REPEAT_PREVIOUS_BITS, &extra)) return RejectStream();
      repeat = REPEAT_PREVIOUS_MIN + extra;
      fill = previous;
    } else if (symbol == REPEAT_ZERO_SHORT) {
      if (!TakeBits(bits, REPEAT_ZERO_SHORT_BITS, &extra)) return RejectStream();
      repeat = REPEAT_ZERO_SHORT_MIN + extra;
      fill = previous = 0;
    } else {   // REPEAT_ZERO_LONG
      if (!TakeBits(bits, REPEAT_ZERO_LONG_BITS, &extra)) return RejectStream();
      repeat = REPEAT_ZERO_LONG_MIN + extra;
      fill = previous = 0;
    }
    if (i + repeat > n) return RejectStream();
    while (repeat-- > 0) lengths[i++] = static_cast<uint16_t>(fill);
  }
  return INFLATE_OK;
}

int InflateDynamic() {
  BitReader bits = BitState;
  uint32_t hlit, hdist, hclen;
  if (!TakeBits(bits, HLIT_BITS, &hlit) || !TakeBits(bits, HDIST_BITS, &hdist) ||
      !TakeBits(bits, HCLEN_BITS, &hclen))
    return RejectStream();
  uint32_t nl = LITLEN_SIMPLE_COUNT + hlit;
  uint32_t nd = MIN_DIST_CODES + hdist;
  uint32_t nb = MIN_CODE_LENGTH_CODES + hclen;
  if (nl > MAX_LITLEN_CODES || nd > MAX_DIST_CODES) return RejectStream();

  uint16_t lengths[LENGTH_ARRAY_SIZE];
  uint32_t i = 0;
  for (; i < nb; ++i) {
    uint32_t length;
    if (!TakeBits(bits, CODE_LENGTH_BITS, &length)) return RejectStream();
    lengths[CodeLengthOrder[i]] = static_cast<uint16_t>(length);
  }
  for (; i < CODE_LENGTH_CODES; ++i) lengths[CodeLengthOrder[i]] = 0;

  DecodeEntry* lengthTable;
  uint32_t lengthBits = CodeLengthLookupBits;
  int result = BuildBlockCode(lengths, CODE_LENGTH_CODES, CODE_LENGTH_CODES, nullptr, nullptr,
                              &lengthTable, &lengthBits);
  if (result != INFLATE_OK) return result;
  result = ReadCodeLengths(bits, lengthTable, lengthBits, lengths, nl + nd);
  FreeDecodeTables(lengthTable);
  if (result != INFLATE_OK) return result;
  BitState = bits;

  DecodeEntry* litTable;
  uint32_t litBits = LitLenLookupBits;
  result = BuildBlockCode(lengths, nl, LITLEN_SIMPLE_COUNT, LengthBase, LengthExtra, &litTable,
                          &litBits);
  if (result != INFLATE_OK) return result;
  DecodeEntry* distTable;
  uint32_t distBits = DistLookupBits;
  result = BuildBlockCode(lengths + nl, nd, 0, DistBase, DistExtra, &distTable, &distBits);
  if (result != INFLATE_OK) {
    FreeDecodeTables(litTable);
    return result;
  }
  return DecodeWithTables(litTable, distTable, litBits, distBits);
}
