// Building and releasing the lookup tables of one Huffman code.
//
// The canonical codes of RFC 1951 section 3.2.2 are given out shortest
// first, each kept bit-reversed (its first bit lowest), because input bits
// arrive first-bit-lowest and the tables are indexed by them. A code no
// longer than the first level's width is entered there directly, repeated
// for every value of the bits beyond it. The longer codes that share a
// first-level index continue in one sub-table of their own, as wide as the
// longest of them needs beyond the first level: every code is found in at
// most two look-ups.
//
// All tables of one code share one local block, the first level at its
// start and the sub-tables after it in the order they are opened; a link
// entry holds where its sub-table starts, in entries from the block's
// start. The walk runs twice: once to count the entries, so that the block
// is allocated at its exact size, and once to fill them.
//
// An incomplete code is padded with invalid entries (op 99) up to a full
// code, so that every entry of every table is filled in.
//
// The file runs in the builder's order: the first-level width, the code's
// balance and its symbols sorted, then the walk (open the sub-table a code
// needs, enter it, step to the next code).
#include "common/process_state.h"
#include "common/recovery.h"
#include "inflate/inflater.h"
#include "platform/platform.h"

// The first-level width: the one asked for, raised to the shortest code
// and lowered to the longest.
static uint32_t FirstLevelWidth(uint32_t wanted, uint32_t shortest, uint32_t longest) {
  if (wanted < shortest) return shortest;
  if (wanted > longest) return longest;
  return wanted;
}

// One code's symbols sorted by code, and what its entries are made of.
struct CodeWalk {
  const uint16_t* sorted;        // symbols by length, by number within a length
  const uint32_t* lengthCount;   // codes of each length, padding included
  uint32_t realCodes;            // the codes before the padding
  uint32_t shortest, longest;    // the lengths in use
  uint32_t levelBits;            // the first level's width
  uint32_t simpleCount;
  const uint16_t* bases;
  const uint8_t* extraBits;
};

// Width of the sub-table opened by a code of this length, whose first
// level index no code before it had: just wide enough for the codes under
// that index. They fill it in canonical order from its first entry: the
// codes of this length still to place (this one included), then those of
// the following lengths; the code is complete (padded), so some length
// fills it.
static uint32_t SubTableWidth(const uint32_t* lengthCount, uint32_t length, uint32_t levelBits,
                              uint32_t toPlace) {
  uint32_t width = length - levelBits;
  // Entries left empty by the codes placed so far, at the current width.
  int32_t empty = (1 << width) - static_cast<int32_t>(toPlace);
  while (empty > 0) {
    ++width;
    empty = 2 * empty - static_cast<int32_t>(lengthCount[++length]);
  }
  return width;
}

// The entry of the code at index placed in canonical order, which uses
// bits bits at its level: its symbol's, or an invalid one for a padding
// code.
static DecodeEntry SymbolEntry(const CodeWalk& c, uint32_t placed, uint32_t bits) {
  DecodeEntry entry = {};
  entry.bits = static_cast<uint8_t>(bits);
  if (placed >= c.realCodes) {
    entry.op = OP_INVALID;
    return entry;
  }
  uint32_t symbol = c.sorted[placed];
  if (symbol < c.simpleCount) {
    entry.op = symbol < LITERAL_COUNT ? OP_LITERAL : OP_END_OF_BLOCK;
    entry.value = static_cast<uint16_t>(symbol);
  } else {
    entry.op = c.extraBits[symbol - c.simpleCount];
    entry.value = c.bases[symbol - c.simpleCount];
  }
  return entry;
}

// The next code of the same length in canonical order, bit-reversed: add
// one at the code's last bit (the highest here), carrying downwards.
// (Reversed, the first code of the next length has the bits of the step
// after the last code of this one: the canonical rule's shift only adds a
// zero at the top.)
static uint32_t NextReversedCode(uint32_t code, uint32_t length) {
  uint32_t step = 1u << (length - 1);
  while (code & step) step >>= 1;
  if (step == 0) return 0;
  return (code & (step - 1)) + step;
}

// Enters the codes in canonical order into block. The codes under one
// first-level index follow one another, and the first of them begins its
// part of the code space, so that its bits beyond the first level are all
// 0: it opens the index's sub-table, after the ones opened before, and
// links it from the first level; the others find it through that link.
static void FillTables(const CodeWalk& c, DecodeEntry* block) {
  const uint32_t levelBits = c.levelBits;
  const uint32_t firstMask = (1u << levelBits) - 1;
  uint32_t next = firstMask + 1;   // where the next sub-table starts
  uint32_t code = 0;               // the code to enter next, bit-reversed
  uint32_t placed = 0;             // codes entered so far, padding included
  for (uint32_t length = c.shortest; length <= c.longest; ++length) {
    for (uint32_t left = c.lengthCount[length]; left > 0; --left) {
      // Where the code goes: its table, its index there, the bits it uses
      // at that level and the table's width.
      DecodeEntry* table = block;
      uint32_t index = code, bits = length, width = levelBits;
      if (length > levelBits) {
        DecodeEntry& link = block[code & firstMask];
        index = code >> levelBits;
        bits = length - levelBits;
        if (index == 0) {
          link.op = static_cast<uint8_t>(OP_LINK_BASE +
                                         SubTableWidth(c.lengthCount, length, levelBits, left));
          link.bits = static_cast<uint8_t>(levelBits);
          link.value = static_cast<uint16_t>(next);
          next += 1u << (link.op - OP_LINK_BASE);
        }
        table += link.value;
        width = link.op - OP_LINK_BASE;
      }
      DecodeEntry entry = SymbolEntry(c, placed++, bits);
      for (uint32_t i = index; i < (1u << width); i += 1u << bits) table[i] = entry;
      code = NextReversedCode(code, length);
    }
  }
}

int BuildDecodeTable(const uint16_t* lengths, uint32_t count, uint32_t simpleCount,
                     const uint16_t* bases, const uint8_t* extraBits, DecodeEntry** table,
                     uint32_t* lookupBits) {
  uint32_t lengthCount[MAX_CODE_BITS + 1] = {};   // symbols of each length, 0 = no code
  for (uint32_t symbol = 0; symbol < count; ++symbol) ++lengthCount[lengths[symbol]];
  *table = nullptr;
  if (lengthCount[0] == count) {
    *lookupBits = 0;
    return TABLE_COMPLETE;
  }

  uint32_t shortest = 1;
  while (lengthCount[shortest] == 0) ++shortest;
  uint32_t longest = MAX_CODE_BITS;
  while (lengthCount[longest] == 0) --longest;
  const uint32_t levelBits = FirstLevelWidth(*lookupBits, shortest, longest);
  *lookupBits = levelBits;

  // The Kraft balance, length by length in units of that length's codes:
  // unused ends as the codes of the longest length left over, and goes
  // negative for an over-subscribed code. On the way, where each length's
  // symbols start in the sorted order, and the room the tables need: the
  // first level, and a sub-table of at most 2^(longest - levelBits)
  // entries behind each first-level entry that no code of up to levelBits
  // bits takes. (At most 2^15 + 2^15 entries: a link's start fits in the
  // entry's 16-bit value.)
  uint32_t next[MAX_CODE_BITS + 1];
  uint32_t sortedCount = 0;
  int32_t unused = 1;
  uint32_t entries = 1u << levelBits;
  for (uint32_t length = 1; length <= longest; ++length) {
    next[length] = sortedCount;
    sortedCount += lengthCount[length];
    unused = 2 * unused - static_cast<int32_t>(lengthCount[length]);
    if (unused < 0) return TABLE_OVERSUBSCRIBED;
    if (length == levelBits && length < longest) entries += static_cast<uint32_t>(unused) << (longest - length);
  }

  // Sorted by length, and by number within a length: the order in which
  // the canonical codes are given out.
  uint16_t sorted[MAX_CODE_SYMBOLS];
  for (uint32_t symbol = 0; symbol < count; ++symbol) {
    if (lengths[symbol] != 0) sorted[next[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
  }
  lengthCount[longest] += static_cast<uint32_t>(unused);   // the invalid padding codes

  DecodeEntry* block = static_cast<DecodeEntry*>(PlatformLocalAlloc(entries * sizeof(DecodeEntry)));
  if (block == nullptr) FatalError(NotEnoughMemoryText);
  CodeWalk walk = {sorted,    lengthCount, sortedCount, shortest, longest,
                   levelBits, simpleCount, bases,       extraBits};
  FillTables(walk, block);
  *table = block;
  return (unused > 0 && longest != 1) ? TABLE_INCOMPLETE : TABLE_COMPLETE;
}

void FreeDecodeTables(DecodeEntry* table) {
  if (table != nullptr) PlatformLocalFree(table);
}
