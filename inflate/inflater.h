// The inflater's own interface: block decoders, the Huffman decoding
// tables they build, the constant tables of RFC 1951 and the decoder
// state. The rest of the program only calls Inflate (inflate_state.h);
// this header serves the inflater's files and its tests.
//
// A code is decoded through lookup tables: the first level is indexed by a
// fixed number of input bits, and the rare longer codes continue in
// sub-tables. All tables of one code are one zero-filled local block, the
// first level at its start: one release frees them, at the end of a
// dynamic block, and for the fixed code (built once, at its first block)
// when the program releases its I/O state.
#pragma once

#include <stdint.h>

#include "inflate/bit_input.h"
#include "inflate/inflate_state.h"

// One entry of a decoding table: four bytes, so that a first level of
// 1024 entries is built quickly and stays in the cache beside the window.
struct DecodeEntry {
  uint8_t op;       // what the entry is: see the OP_ values
  uint8_t bits;     // input bits this entry's code uses at its table level
  uint16_t value;   // literal, symbol, base length or base distance; for a
                    // link, where the sub-table starts, in entries from the
                    // code's first table
};

// Ops 0..13 are length or distance symbols with that many extra bits.
constexpr uint8_t OP_END_OF_BLOCK = 15;
constexpr uint8_t OP_LITERAL = 16;        // a literal byte or a code-length symbol
constexpr uint8_t OP_LINK_BASE = 16;      // 17..31: sub-table indexed by op - 16 bits
constexpr uint8_t OP_INVALID = 99;        // no symbol has this code

// Results of BuildDecodeTable (0, 1 and 2), numbered as the verdicts they
// give a block (see CodeVerdict).
constexpr int TABLE_COMPLETE = INFLATE_OK;                  // also a single code of length 1
constexpr int TABLE_INCOMPLETE = INFLATE_BAD_DATA;          // built all the same; the caller releases it
constexpr int TABLE_OVERSUBSCRIBED = INFLATE_BAD_BLOCK;     // nothing allocated

// The inflater's one way to turn its input down. Every check that finds
// the stream impossible returns one of these, and the result goes up
// unchanged through the block routines and Inflate: nothing is written
// back to the decoder state, and the rest of the window is not flushed.
inline int RejectStream() { return INFLATE_BAD_DATA; }   // the data cannot be decoded
inline int RejectBlock() { return INFLATE_BAD_BLOCK; }   // block type 3, or an over-subscribed code

// What a code's table result means for its block: a complete code is
// decoded on, an incomplete one is bad data, and an over-subscribed one a
// bad block. (The incomplete codes a stream may use are a single code of
// length 1, which the builder counts as complete, and the fixed distance
// code, accepted where it is built.) The results are numbered so that
// each is its verdict.
inline int CodeVerdict(int tableResult) { return tableResult; }

// Code limits of RFC 1951 section 3.2.
constexpr uint32_t MAX_CODE_BITS = 16;             // lengths are counted up to this
constexpr uint32_t MAX_CODE_SYMBOLS = 288;         // the fixed literal/length code
constexpr uint32_t LITERAL_COUNT = 256;            // symbols below are bytes
constexpr uint32_t END_OF_BLOCK_SYMBOL = 256;
constexpr uint32_t LITLEN_SIMPLE_COUNT = 257;      // literals and end of block
constexpr uint32_t MAX_LITLEN_CODES = 286;
constexpr uint32_t MAX_DIST_CODES = 30;
constexpr uint32_t FIXED_LITLEN_CODES = 288;
constexpr uint32_t FIXED_DIST_CODES = 32;          // 30 and 31 exist only in the fixed code
constexpr uint32_t CODE_LENGTH_CODES = 19;
constexpr uint32_t LENGTH_ARRAY_SIZE = MAX_LITLEN_CODES + MAX_DIST_CODES;
constexpr uint32_t MAX_MATCH_LENGTH = 258;

// First-level widths asked of BuildDecodeTable.
constexpr uint32_t LitLenLookupBits = 10;
constexpr uint32_t DistLookupBits = 8;
constexpr uint32_t FixedLitLenLookupBits = 7;
constexpr uint32_t FixedDistLookupBits = 5;
constexpr uint32_t CodeLengthLookupBits = 7;

// Base values and extra-bit counts of the length symbols 257..287 and of
// the distance symbols 0..31 follow one rule (see deflate_tables.cpp), so
// the table builder works each out when it enters the symbol (smaller than
// stored tables); the symbols that only the fixed code has (286, 287, and
// distances 30 and 31) are invalid.
struct SymbolRule {
  uint16_t first;       // the base of the list's first symbol
  uint8_t groupShift;   // the symbols of one extra-bit count, as a power of 2
  uint8_t valid;        // the symbols from here on are invalid
  uint16_t largest;     // the longest length or distance: a symbol whose
                        // base the rule puts past it has this base and no
                        // extra bits
};
extern const SymbolRule LengthRule;     // symbols 257..287, as 0..30
extern const SymbolRule DistanceRule;   // symbols 0..31
// The entry of symbol k of a list (its bits left to the builder): op is
// its extra bits or OP_INVALID, value its base.
DecodeEntry RuleSymbol(const SymbolRule& rule, uint32_t k);
// Where the lengths of the code-length code go, in the order they arrive.
extern const uint8_t CodeLengthOrder[CODE_LENGTH_CODES];

// The two codes of a compressed block: their tables and first-level widths.
struct BlockCodes {
  DecodeEntry* litTable;
  DecodeEntry* distTable;
  uint32_t litBits;
  uint32_t distBits;
};

// The decoder's state through one stream: Inflate holds it and hands it
// to each block routine.
struct StreamState {
  BitReader bits;
  uint32_t windowPos;   // bytes written into SlideWindow since its last flush
};

int InflateBlock(StreamState& stream, int* lastFlag);
int InflateStored(StreamState& stream);
int InflateFixed(StreamState& stream);
int InflateDynamic(StreamState& stream);
int DecodeCodes(StreamState& stream, const BlockCodes& codes);
// Looks a code up the exact way: bits are asked for level by level. Null
// at an invalid code or one that runs past the end of the data.
const DecodeEntry* DecodeExact(BitReader& bits, const DecodeEntry* table, uint32_t tableBits);

// Builds the tables of the code given by count lengths (one per symbol).
// Symbols below simpleCount decode to themselves; symbol simpleCount + k
// is entry k of rule (null for a code of simple symbols only). lookupBits: in, the wanted first-level width; out,
// the width used. A code of no codes at all gives a null table. Lengths
// are at most 15 bits, and at most 288 symbols.
int BuildDecodeTable(const uint16_t* lengths, uint32_t count, uint32_t simpleCount,
                     const SymbolRule* rule, DecodeEntry** table, uint32_t* lookupBits);
void FreeDecodeTables(DecodeEntry* table);

// Hands the first count bytes of SlideWindow to the output staging.
void FlushWindow(uint32_t count);
// Stores byte at pos in the window, flushing a full window; returns where
// the next byte goes. Inlined: every byte of the exact step passes here.
DECODE_STEP uint32_t PutWindowByte(uint32_t pos, uint8_t byte) {
  SlideWindow[pos++] = byte;
  if (pos == WINDOW_SIZE) {
    FlushWindow(WINDOW_SIZE);
    pos = 0;
  }
  return pos;
}
