// Building and releasing the lookup tables of one Huffman code.
//
// The canonical codes of RFC 1951 section 3.2.2 are kept bit-reversed
// (first bit lowest), because input bits arrive first-bit-lowest and the
// tables are indexed by them. A code no longer than the first level's
// width is entered there directly, repeated for every value of the bits
// beyond it. The longer codes that share a first-level index continue in
// one sub-table of their own, as wide as the longest of them needs beyond
// the first level: every code is found in at most two look-ups.
//
// The codes are entered last first. The codes under one first-level index
// follow one another in canonical order, and the last of them is the
// longest and ends that index's part of the code space (its bits beyond
// the first level are all 1), so the first one entered tells how wide the
// index's sub-table must be.
//
// All tables of one code share one local block, the first level at its
// start and the sub-tables after it in the order they are opened; a link
// entry holds where its sub-table starts, in entries from the block's
// start. The block is sized from the code's lengths before the walk, with
// room for the widest sub-table behind every first-level entry that the
// short codes leave free.
//
// An incomplete code is padded with invalid entries (op 99) up to a full
// code, so that every entry of every table is filled in.
//
// The file runs in the builder's order: the first-level width, the
// symbols' entries, the walk, then the builder itself (the code's
// balance, the symbols sorted, the block).
#include "common/process_state.h"
#include "common/recovery.h"
#include "inflate/inflater.h"
#include "platform/platform.h"

// The first-level width: the one asked for, lowered to the longest code.
// (It is not raised to the shortest: a code whose codes are all longer
// than the width asked for is never complete, apart from the fixed ones,
// which are asked their shortest; an incomplete one is only built to be
// turned down.)
static uint32_t FirstLevelWidth(uint32_t wanted, uint32_t longest) {
  return wanted < longest ? wanted : longest;
}

// The entry of a symbol whose code has length bits; the walk sets the
// bits it uses at its level. Kept out of line: the builder's loop then
// stores each entry whole, and the rule, read here, is not read again
// after every store the builder makes (28 bytes in the stub; a call per
// symbol, a few hundred a block).
__attribute__((noinline)) static DecodeEntry SymbolEntry(uint32_t symbol, uint32_t length, uint32_t simpleCount,
                               const SymbolRule* rule) {
  DecodeEntry entry;
  if (symbol < simpleCount) {
    entry.op = symbol < LITERAL_COUNT ? OP_LITERAL : OP_END_OF_BLOCK;
    entry.value = static_cast<uint16_t>(symbol);
  } else {
    entry = RuleSymbol(*rule, symbol - simpleCount);
  }
  entry.bits = static_cast<uint8_t>(length);
  return entry;
}

// What one code's walk needs.
struct CodeWalk {
  const DecodeEntry* sorted;   // the symbols' entries in canonical order, bits = code length
  uint32_t realCodes;          // entries in sorted
  uint32_t codes;              // codes of the whole code: the real ones, then the padding
  uint32_t longest;            // the padding codes' length
  uint32_t levelBits;          // the first level's width
};

// The code before this one in canonical order, bit-reversed: subtract one
// at the code's last bit (the highest here), borrowing downwards. The
// code before the first one (0) is all 1, and so is the last code of a
// complete code.
static uint32_t PreviousReversedCode(uint32_t code, uint32_t length) {
  uint32_t step = 1u << (length - 1);
  while (step != 0 && (code & step) == 0) {
    code |= step;
    step >>= 1;
  }
  return code ^ step;
}

// Enters the codes into block, last first, opening each sub-table at the
// last code under its first-level index and linking it from the first
// level; the other codes under that index find it through the link.
static void FillTables(const CodeWalk& c, DecodeEntry* block) {
  const uint32_t levelBits = c.levelBits;
  const uint32_t firstMask = BitMask(levelBits);
  uint32_t next = firstMask + 1;   // where the next sub-table starts
  uint32_t code = 0;               // the code entered last, bit-reversed
  for (uint32_t placed = c.codes; placed-- > 0;) {
    DecodeEntry entry = {OP_INVALID, static_cast<uint8_t>(c.longest), 0};   // a padding code's
    if (placed < c.realCodes) entry = c.sorted[placed];
    uint32_t length = entry.bits;
    // Reversed, a shorter code's bits are the low ones of the longer code
    // after it, less one.
    code = PreviousReversedCode(code & BitMask(length), length);
    // Where the code goes: its table, its index there, the bits it uses
    // at that level and the table's width.
    DecodeEntry* table = block;
    uint32_t index = code, bits = length, width = levelBits;
    if (length > levelBits) {
      DecodeEntry& link = block[code & firstMask];
      index = code >> levelBits;
      bits = length - levelBits;
      if (index == BitMask(bits)) {
        link.op = static_cast<uint8_t>(OP_LINK_BASE + bits);
        link.bits = static_cast<uint8_t>(levelBits);
        link.value = static_cast<uint16_t>(next);
        next += 1u << bits;
      }
      table += link.value;
      width = link.op - OP_LINK_BASE;
    }
    entry.bits = static_cast<uint8_t>(bits);
    // Copied whole, the entry is one store.
    for (uint32_t i = index; i < (1u << width); i += 1u << bits)
      __builtin_memcpy(&table[i], &entry, sizeof(entry));
  }
}

int BuildDecodeTable(const uint16_t* lengths, uint32_t count, uint32_t simpleCount,
                     const SymbolRule* rule, DecodeEntry** table, uint32_t* lookupBits) {
  uint32_t lengthCount[MAX_CODE_BITS + 1] = {};   // symbols of each length, 0 = no code
  for (uint32_t symbol = 0; symbol < count; ++symbol) ++lengthCount[lengths[symbol]];
  *table = nullptr;
  if (lengthCount[0] == count) {
    *lookupBits = 0;
    return TABLE_COMPLETE;
  }

  uint32_t longest = MAX_CODE_BITS;
  while (lengthCount[longest] == 0) --longest;
  const uint32_t levelBits = FirstLevelWidth(*lookupBits, longest);
  *lookupBits = levelBits;

  // The Kraft balance, length by length in units of that length's codes:
  // unused ends as the codes of the longest length left over, and goes
  // negative for an over-subscribed code. On the way, where each length's
  // symbols start in the sorted order, and the room the tables need: the
  // first level, and a sub-table of at most 2^(longest - levelBits)
  // entries behind each first-level entry that no code of up to levelBits
  // bits takes. (At most 2^15 + 2^15 entries: a link's start fits in the
  // entry's 16-bit value. When no code is longer than the first level,
  // the entries counted are those of the padding codes, which need no room
  // of their own: a few entries to spare for an incomplete code.)
  uint32_t next[MAX_CODE_BITS + 1];
  uint32_t sortedCount = 0;
  int32_t unused = 1;
  uint32_t entries = 1u << levelBits;
  for (uint32_t length = 1; length <= longest; ++length) {
    next[length] = sortedCount;
    sortedCount += lengthCount[length];
    unused = 2 * unused - static_cast<int32_t>(lengthCount[length]);
    if (unused < 0) return TABLE_OVERSUBSCRIBED;
    if (length == levelBits) entries += static_cast<uint32_t>(unused) << (longest - length);
  }

  // Sorted by length, and by number within a length: the order in which
  // the canonical codes are given out.
  DecodeEntry sorted[MAX_CODE_SYMBOLS];
  for (uint32_t symbol = 0; symbol < count; ++symbol) {
    uint32_t length = lengths[symbol];
    if (length != 0)
      sorted[next[length]++] = SymbolEntry(symbol, length, simpleCount, rule);
  }

  DecodeEntry* block = static_cast<DecodeEntry*>(PlatformLocalAlloc(entries * sizeof(DecodeEntry)));
  if (block == nullptr) FatalError(NotEnoughMemoryText);
  CodeWalk walk = {sorted, sortedCount, sortedCount + static_cast<uint32_t>(unused), longest,
                   levelBits};
  FillTables(walk, block);
  *table = block;
  return (unused > 0 && longest != 1) ? TABLE_INCOMPLETE : TABLE_COMPLETE;
}

void FreeDecodeTables(DecodeEntry* table) {
  if (table != nullptr) PlatformLocalFree(table);
}
