// Raw deflate decoding (RFC 1951): the stream, its block headers, stored
// blocks, and the code tables of fixed and dynamic blocks. The symbol loop
// itself is in decode_codes.cpp.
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
    return INFLATE_BAD_DATA;
  *lastFlag = static_cast<int>(last);
  BitState = bits;
  switch (type) {
    case BLOCK_STORED: return InflateStored();
    case BLOCK_FIXED: return InflateFixed();
    case BLOCK_DYNAMIC: return InflateDynamic();
    default: return INFLATE_BAD_BLOCK;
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
    return INFLATE_BAD_DATA;
  if (complement != (~length & STORED_LENGTH_MASK)) return INFLATE_BAD_DATA;

  uint32_t pos = WindowPos;
  // Bytes already held in the bit buffer come first.
  while (length > 0 && bits.count >= BITS_PER_BYTE) {
    uint8_t byte = static_cast<uint8_t>(PeekBits(bits, BYTE_MASK));
    DropBits(bits, BITS_PER_BYTE);
    if (!BitsAreReal(bits)) return INFLATE_BAD_DATA;
    StoreByte(&pos, byte);
    --length;
  }
  if (length > 0) {
    // The rest is copied straight from the input, so the bits loaded
    // ahead from it are void.
    bits.buffer = 0;
    if (bits.missing != 0) return INFLATE_BAD_DATA;
    while (length > 0) {
      if (InputAvailable == 0 && RefillInput() == 0) return INFLATE_BAD_DATA;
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
  return result == INFLATE_OK ? INFLATE_OK : INFLATE_BAD_DATA;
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
    if (result > TABLE_INCOMPLETE) return result;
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
    return result;
  }
  return DecodeCodes(FixedLitTable, FixedDistTable, FixedLitBits, FixedDistBits);
}

// Reads the nl + nd code lengths of a dynamic block through the
// code-length code; repeats may run from one list into the other.
static int ReadCodeLengths(BitReader& bits, const DecodeEntry* table, uint32_t tableBits,
                           uint16_t* lengths, uint32_t n) {
  if (table == nullptr) return INFLATE_BAD_DATA;
  uint32_t previous = 0;
  uint32_t i = 0;
  while (i < n) {
    FillBits(bits, tableBits);
    const DecodeEntry& entry = table[PeekBits(bits, MaskBits[tableBits])];
    if (entry.op != OP_LITERAL) return INFLATE_BAD_DATA;
    DropBits(bits, entry.bits);
    if (!BitsAreReal(bits)) return INFLATE_BAD_DATA;
    uint32_t symbol = entry.value;
    if (symbol < REPEAT_PREVIOUS) {
      lengths[i++] = static_cast<uint16_t>(symbol);
      previous = symbol;
      continue;
    }
    uint32_t extra, repeat, fill;
    if (symbol == REPEAT_PREVIOUS) {
      if (!TakeBits(bits, REPEAT_PREVIOUS_BITS, &extra)) return INFLATE_BAD_DATA;
      repeat = REPEAT_PREVIOUS_MIN + extra;
      fill = previous;
    } else if (symbol == REPEAT_ZERO_SHORT) {
      if (!TakeBits(bits, REPEAT_ZERO_SHORT_BITS, &extra)) return INFLATE_BAD_DATA;
      repeat = REPEAT_ZERO_SHORT_MIN + extra;
      fill = previous = 0;
    } else {   // REPEAT_ZERO_LONG
      if (!TakeBits(bits, REPEAT_ZERO_LONG_BITS, &extra)) return INFLATE_BAD_DATA;
      repeat = REPEAT_ZERO_LONG_MIN + extra;
      fill = previous = 0;
    }
    if (i + repeat > n) return INFLATE_BAD_DATA;
    while (repeat-- > 0) lengths[i++] = static_cast<uint16_t>(fill);
  }
  return INFLATE_OK;
}

int InflateDynamic() {
  BitReader bits = BitState;
  uint32_t hlit, hdist, hclen;
  if (!TakeBits(bits, HLIT_BITS, &hlit) || !TakeBits(bits, HDIST_BITS, &hdist) ||
      !TakeBits(bits, HCLEN_BITS, &hclen))
    return INFLATE_BAD_DATA;
  uint32_t nl = LITLEN_SIMPLE_COUNT + hlit;
  uint32_t nd = MIN_DIST_CODES + hdist;
  uint32_t nb = MIN_CODE_LENGTH_CODES + hclen;
  if (nl > MAX_LITLEN_CODES || nd > MAX_DIST_CODES) return INFLATE_BAD_DATA;

  uint16_t lengths[LENGTH_ARRAY_SIZE];
  uint32_t i = 0;
  for (; i < nb; ++i) {
    uint32_t length;
    if (!TakeBits(bits, CODE_LENGTH_BITS, &length)) return INFLATE_BAD_DATA;
    lengths[CodeLengthOrder[i]] = static_cast<uint16_t>(length);
  }
  for (; i < CODE_LENGTH_CODES; ++i) lengths[CodeLengthOrder[i]] = 0;

  DecodeEntry* lengthTable;
  uint32_t lengthBits = CodeLengthLookupBits;
  int result = BuildDecodeTable(lengths, CODE_LENGTH_CODES, CODE_LENGTH_CODES, nullptr, nullptr,
                                &lengthTable, &lengthBits);
  if (result != TABLE_COMPLETE) {
    if (result == TABLE_INCOMPLETE) FreeDecodeTables(lengthTable);
    return result;
  }
  result = ReadCodeLengths(bits, lengthTable, lengthBits, lengths, nl + nd);
  FreeDecodeTables(lengthTable);
  if (result != INFLATE_OK) return result;
  BitState = bits;

  DecodeEntry* litTable;
  uint32_t litBits = LitLenLookupBits;
  result = BuildDecodeTable(lengths, nl, LITLEN_SIMPLE_COUNT, LengthBase, LengthExtra, &litTable,
                            &litBits);
  if (result != TABLE_COMPLETE) {
    if (result == TABLE_INCOMPLETE) FreeDecodeTables(litTable);
    return result;
  }
  DecodeEntry* distTable;
  uint32_t distBits = DistLookupBits;
  result = BuildDecodeTable(lengths + nl, nd, 0, DistBase, DistExtra, &distTable, &distBits);
  if (result != TABLE_COMPLETE) {
    if (result == TABLE_INCOMPLETE) FreeDecodeTables(distTable);
    FreeDecodeTables(litTable);
    return result;
  }
  return DecodeWithTables(litTable, distTable, litBits, distBits);
}
