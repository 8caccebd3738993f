// The tables of the deflate format (RFC 1951 section 3.2.5 and 3.2.7)
// that the block decoders hand to the table builder: the code-length
// order as stored, and the rules that give the length and distance
// symbols their bases and extra bits.
#include "inflate/inflater.h"

// Both lists of RFC 1951 section 3.2.5 follow one rule: the symbols come
// in groups of equal extra-bit counts (4 length symbols, 2 distance
// symbols), the first two groups with none and each later group with one
// more, and each symbol's base follows the range of the one before it.
// Length symbol 285 alone breaks it: the rule would give 259 and 6 bits,
// past the longest match, and the format ends the list at 258 with no
// extra bits instead. No valid distance symbol goes past the window.
constexpr uint32_t LENGTH_GROUP_SHIFT = 2;   // 4 length symbols a group
constexpr uint32_t DIST_GROUP_SHIFT = 1;     // 2 distance symbols a group
constexpr uint32_t MIN_MATCH_LENGTH = 3;     // symbol 257's length
constexpr uint32_t MIN_DISTANCE = 1;         // distance symbol 0's
constexpr uint32_t LENGTH_SYMBOLS_VALID = MAX_LITLEN_CODES - LITLEN_SIMPLE_COUNT;   // 257..285

const SymbolRule LengthRule = {MIN_MATCH_LENGTH, LENGTH_GROUP_SHIFT, LENGTH_SYMBOLS_VALID,
                               MAX_MATCH_LENGTH};
const SymbolRule DistanceRule = {MIN_DISTANCE, DIST_GROUP_SHIFT, MAX_DIST_CODES, WINDOW_SIZE};

// Symbol k's place in its group, plus the group's size, is its offset in
// units of its extra bits' range: the first two groups count one by one
// from the list's first base, and each later group covers twice the range
// of the one before.
DecodeEntry RuleSymbol(const SymbolRule& rule, uint32_t k) {
  uint32_t group = k >> rule.groupShift;
  uint32_t extra = 0, offset = k;
  if (group > 1) {
    extra = group - 1;
    offset = ((k & BitMask(rule.groupShift)) | (1u << rule.groupShift)) << extra;
  }
  uint32_t base = rule.first + offset;
  if (base > rule.largest) {
    base = rule.largest;
    extra = 0;
  }
  DecodeEntry entry;
  entry.op = static_cast<uint8_t>(k < rule.valid ? extra : OP_INVALID);
  entry.value = static_cast<uint16_t>(base);
  return entry;
}

const uint8_t CodeLengthOrder[CODE_LENGTH_CODES] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
