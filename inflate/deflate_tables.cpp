// The tables of the deflate format (RFC 1951 section 3.2.5 and 3.2.7)
// that the block decoders hand to the table builder: the code-length
// order as stored, the length and distance symbols' bases and extra bits
// made by their rule.
#include "inflate/inflater.h"

// Both lists of RFC 1951 section 3.2.5 follow one rule: the symbols come
// in groups of equal extra-bit counts (4 length symbols, 2 distance
// symbols), the first two groups with none and each later group with one
// more, and each symbol's base follows the range of the one before it.
// Length symbol 285 alone breaks it: 258 with no extra bits, where the
// rule would give 259 and 6 bits.
constexpr uint32_t LENGTH_GROUP_SHIFT = 2;   // 4 length symbols a group
constexpr uint32_t DIST_GROUP_SHIFT = 1;     // 2 distance symbols a group
constexpr uint32_t MIN_MATCH_LENGTH = 3;     // symbol 257's length
constexpr uint32_t MIN_DISTANCE = 1;         // distance symbol 0's
constexpr uint32_t LENGTH_SYMBOLS_VALID = MAX_LITLEN_CODES - LITLEN_SIMPLE_COUNT;   // 257..285
constexpr uint32_t LONGEST_LENGTH_SYMBOL = LENGTH_SYMBOLS_VALID - 1;               // 285, as 28

SymbolBases LengthSymbols;
SymbolBases DistanceSymbols;

// One list by the rule: count symbols from base on, those from valid on
// invalid (their base is never used).
static void MakeBases(SymbolBases* list, uint32_t base, uint32_t groupShift, uint32_t valid) {
  for (uint32_t k = 0; k < FIXED_DIST_CODES; ++k) {
    uint32_t group = k >> groupShift;
    uint32_t extra = group > 1 ? group - 1 : 0;
    list->base[k] = static_cast<uint16_t>(base);
    list->extra[k] = static_cast<uint8_t>(k < valid ? extra : OP_INVALID);
    base += 1u << extra;
  }
}

void MakeSymbolBases() {
  MakeBases(&LengthSymbols, MIN_MATCH_LENGTH, LENGTH_GROUP_SHIFT, LENGTH_SYMBOLS_VALID);
  LengthSymbols.base[LONGEST_LENGTH_SYMBOL] = MAX_MATCH_LENGTH;
  LengthSymbols.extra[LONGEST_LENGTH_SYMBOL] = 0;
  MakeBases(&DistanceSymbols, MIN_DISTANCE, DIST_GROUP_SHIFT, MAX_DIST_CODES);
}

const uint8_t CodeLengthOrder[CODE_LENGTH_CODES] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
