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
// The decoder's state (the bit input and the window position) lives in
// Inflate for the whole stream and is handed to each block routine; a
// routine that fails leaves it as it stands, since the stream ends there.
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

// Widths of the block header fields (RFC 1951 section 3.2.3 and 3.2.7).
constexpr uint32_t BFINAL_BITS = 1;
constexpr uint32_t BTYPE_BITS = 2;
constexpr uint32_t BLOCK_HEADER_BITS = BFINAL_BITS + BTYPE_BITS;   // BFINAL first
constexpr uint32_t BFINAL_MASK = (1u << BFINAL_BITS) - 1;
constexpr uint32_t STORED_LENGTH_BITS = 16;
constexpr uint32_t STORED_LENGTH_MASK = 0xFFFF;
constexpr uint32_t HLIT_BITS = 5;
constexpr uint32_t HDIST_BITS = 5;
constexpr uint32_t HCLEN_BITS = 4;
constexpr uint32_t CODE_LENGTH_BITS = 3;
constexpr uint32_t MIN_CODE_LENGTH_CODES = 4;
constexpr uint32_t MIN_DIST_CODES = 1;

enum BlockType : uint32_t { BLOCK_STORED = 0, BLOCK_FIXED = 1, BLOCK_DYNAMIC = 2 };

// Code-length symbols (RFC 1951 section 3.2.7): the lengths 0..15, then
// the three repeats, each with its extra bits and the count they start at.
constexpr uint32_t REPEAT_PREVIOUS = 16;   // the previous length 3..6 times
constexpr uint32_t REPEAT_ZERO_SHORT = 17; // zero 3..10 times
constexpr uint32_t REPEAT_ZERO_LONG = 18;  // zero 11..138 times
static_assert(REPEAT_ZERO_SHORT == REPEAT_PREVIOUS + 1 && REPEAT_ZERO_LONG == REPEAT_ZERO_SHORT + 1 &&
                  REPEAT_ZERO_LONG == CODE_LENGTH_CODES - 1,
              "the repeats' rules in symbol order, up to the last code-length symbol");
constexpr uint32_t REPEAT_SYMBOLS = CODE_LENGTH_CODES - REPEAT_PREVIOUS;
static const uint8_t RepeatExtraBits[REPEAT_SYMBOLS] = {2, 3, 7};
static const uint8_t RepeatMinimum[REPEAT_SYMBOLS] = {3, 3, 11};

// The fixed code (RFC 1951 section 3.2.6) as runs of equal lengths, in the
// layout of a dynamic block's lengths: the literal/length code's, 0..143
// in 8 bits, 144..255 in 9, 256..279 in 7 and 280..287 in 8 again, then
// the distance code's, all 32 in 5 bits.
struct LengthRun {
  uint16_t end;     // the first symbol after the run
  uint8_t length;
};
static const LengthRun FixedLengthRuns[] = {{144, 8},
                                            {256, 9},
                                            {280, 7},
                                            {FIXED_LITLEN_CODES, 8},
                                            {FIXED_LITLEN_CODES + FIXED_DIST_CODES, 5}};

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
  StreamState stream = {};
  int last;
  do {
    int result = InflateBlock(stream, &last);
    if (result != INFLATE_OK) return result;
  } while (!last);
  FlushWindow(stream.windowPos);
  return INFLATE_OK;
}

int InflateBlock(StreamState& stream, int* lastFlag) {
  BitReader& bits = stream.bits;
  uint32_t header = TakeBits(bits, BLOCK_HEADER_BITS);
  if (!BitsAreReal(bits)) return RejectStream();
  *lastFlag = static_cast<int>(header & BFINAL_MASK);
  switch (header >> BFINAL_BITS) {
    case BLOCK_STORED: return InflateStored(stream);
    case BLOCK_FIXED: return InflateFixed(stream);
    case BLOCK_DYNAMIC: return InflateDynamic(stream);
    default: return RejectBlock();
  }
}

// The host build copies the rest of a long stored block straight from the
// input into the window at *pos (advanced past them), an input buffer at a
// time; bad data when the input ends first. The stub, and the host for
// the rest of a short block, take the bytes one by one.
constexpr uint32_t STORED_COPY_MIN = IO_BLOCK_SIZE;
static int CopyStoredInput(uint32_t* pos, uint32_t length) {
  while (length > 0) {
    if (InputAvailable == 0 && RefillInput() == 0) return RejectStream();
    uint32_t chunk = static_cast<uint32_t>(InputAvailable);
    if (chunk > length) chunk = length;
    if (chunk > WINDOW_SIZE - *pos) chunk = WINDOW_SIZE - *pos;
    __builtin_memcpy(SlideWindow + *pos, InputCursor, chunk);
    InputCursor += chunk;
    InputAvailable -= static_cast<int32_t>(chunk);
    length -= chunk;
    *pos += chunk;
    if (*pos == WINDOW_SIZE) {
      FlushWindow(WINDOW_SIZE);
      *pos = 0;
    }
  }
  return INFLATE_OK;
}

int InflateStored(StreamState& stream) {
  BitReader& bits = stream.bits;
  DropBits(bits, bits.count % BITS_PER_BYTE);
  uint32_t length = TakeBits(bits, STORED_LENGTH_BITS);
  uint32_t complement = TakeBits(bits, STORED_LENGTH_BITS);
  if (!BitsAreReal(bits) || complement != (~length & STORED_LENGTH_MASK)) return RejectStream();

  uint32_t pos = stream.windowPos;
  for (; length > 0; --length) {
    // The bytes already held in the bit buffer come first; at the byte
    // boundary it then holds none, and the host copies the rest of a long
    // block straight from the input, so the bits loaded ahead from there
    // are void.
    if (FAST_DECODE && bits.count == 0 && length >= STORED_COPY_MIN) {
      bits.buffer = 0;
      if (bits.missing != 0 || CopyStoredInput(&pos, length) != INFLATE_OK) return RejectStream();
      break;
    }
    uint32_t byte = TakeBits(bits, BITS_PER_BYTE);
    if (!BitsAreReal(bits)) return RejectStream();
    pos = PutWindowByte(pos, static_cast<uint8_t>(byte));
  }
  stream.windowPos = pos;
  return INFLATE_OK;
}

// Builds a block's two codes from the nl literal/length lengths and the nd
// distance lengths after them, with the first-level widths asked for, into
// codes: the tables and the widths used. An incomplete code is as bad as
// an over-subscribed one. Whatever the result, the caller releases what
// codes then holds (a table not built is null).
static int BuildBlockCodes(const uint16_t* lengths, uint32_t nl, uint32_t nd, uint32_t litBits,
                           uint32_t distBits, BlockCodes* codes) {
  codes->distTable = nullptr;
  codes->litBits = litBits;
  codes->distBits = distBits;
  int result = CodeVerdict(BuildDecodeTable(lengths, nl, LITLEN_SIMPLE_COUNT, &LengthRule,
                                            &codes->litTable, &codes->litBits));
  if (result == INFLATE_OK)
    result = CodeVerdict(BuildDecodeTable(lengths + nl, nd, 0, &DistanceRule,
                                          &codes->distTable, &codes->distBits));
  return result;
}

static void FreeBlockCodes(BlockCodes* codes) {
  FreeDecodeTables(codes->litTable);
  FreeDecodeTables(codes->distTable);
  codes->litTable = codes->distTable = nullptr;
}

// The fixed code's tables are the same for every fixed block, so they are
// built at the first one and kept until the program releases its I/O state:
// a stream of many small fixed blocks then costs no allocation per block.
// (Dynamic blocks still build and release theirs block by block.) The
// distance table is built last, so it marks a finished build; a build that
// ran out of memory half way is released and made again at the next fixed
// block.
static BlockCodes FixedCodes = {};

void ReleaseFixedTables() { FreeBlockCodes(&FixedCodes); }

int InflateFixed(StreamState& stream) {
  if (FixedCodes.distTable == nullptr) {
    ReleaseFixedTables();
    uint16_t lengths[FIXED_LITLEN_CODES + FIXED_DIST_CODES];
    const LengthRun* run = FixedLengthRuns;
    for (uint32_t s = 0; s < FIXED_LITLEN_CODES + FIXED_DIST_CODES; ++s) {
      if (s == run->end) ++run;
      lengths[s] = run->length;
    }
    // The fixed lengths never fail, but the builder's verdict is not
    // second-guessed.
    int result = BuildBlockCodes(lengths, FIXED_LITLEN_CODES, FIXED_DIST_CODES, FixedLitLenLookupBits,
                                 FixedDistLookupBits, &FixedCodes);
    if (result != INFLATE_OK) {
      ReleaseFixedTables();
      return result;
    }
  }
  return DecodeCodes(stream, FixedCodes);
}

// Reads the n code lengths of a dynamic block through the code-length
// code; repeats may run from one list into the other.
static int ReadCodeLengths(BitReader& bits, const DecodeEntry* table, uint32_t tableBits,
                           uint16_t* lengths, uint32_t n) {
  uint32_t previous = 0;
  uint32_t i = 0;
  while (i < n) {
    const DecodeEntry* entry = DecodeExact(bits, table, tableBits);
    if (entry == nullptr) return RejectStream();
    uint32_t symbol = entry->value;
    uint32_t repeat = 1;
    if (symbol >= REPEAT_PREVIOUS) {
      uint32_t rule = symbol - REPEAT_PREVIOUS;
      repeat = RepeatMinimum[rule] + TakeBits(bits, RepeatExtraBits[rule]);
      if (i + repeat > n) return RejectStream();
      symbol = symbol == REPEAT_PREVIOUS ? previous : 0;
    }
    previous = symbol;
    while (repeat-- > 0) lengths[i++] = static_cast<uint16_t>(symbol);
  }
  return BitsAreReal(bits) ? INFLATE_OK : RejectStream();
}

int InflateDynamic(StreamState& stream) {
  BitReader& bits = stream.bits;
  uint32_t nl = LITLEN_SIMPLE_COUNT + TakeBits(bits, HLIT_BITS);
  uint32_t nd = MIN_DIST_CODES + TakeBits(bits, HDIST_BITS);
  uint32_t nb = MIN_CODE_LENGTH_CODES + TakeBits(bits, HCLEN_BITS);
  if (nl > MAX_LITLEN_CODES || nd > MAX_DIST_CODES) return RejectStream();

  uint16_t lengths[LENGTH_ARRAY_SIZE];
  for (uint32_t i = 0; i < CODE_LENGTH_CODES; ++i)
    lengths[CodeLengthOrder[i]] =
        static_cast<uint16_t>(i < nb ? TakeBits(bits, CODE_LENGTH_BITS) : 0);
  if (!BitsAreReal(bits)) return RejectStream();

  DecodeEntry* lengthTable;
  uint32_t lengthBits = CodeLengthLookupBits;
  int result = CodeVerdict(BuildDecodeTable(lengths, CODE_LENGTH_CODES, CODE_LENGTH_CODES, nullptr,
                                            &lengthTable, &lengthBits));
  if (result == INFLATE_OK) result = ReadCodeLengths(bits, lengthTable, lengthBits, lengths, nl + nd);
  FreeDecodeTables(lengthTable);
  if (result != INFLATE_OK) return result;

  BlockCodes codes;
  result = BuildBlockCodes(lengths, nl, nd, LitLenLookupBits, DistLookupBits, &codes);
  // DecodeCodes knows only success and bad data.
  if (result == INFLATE_OK) result = DecodeCodes(stream, codes);
  FreeBlockCodes(&codes);
  return result;
}
