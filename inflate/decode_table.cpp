// Building and releasing the lookup tables of one Huffman code.
//
// The canonical codes of RFC 1951 section 3.2.2 are walked shortest first,
// with each code kept bit-reversed (its first bit lowest), because input
// bits arrive first-bit-lowest and the tables are indexed by them. Codes up
// to the first-level width are entered directly, repeated for every value
// of the bits beyond them; longer codes open sub-tables, each level
// handling up to that width again. A sub-table is made only as wide as the
// codes under its prefix need, so the tables stay small for typical codes.
//
// All tables of one code share one zero-filled local block, the first
// level at its start and the sub-tables after it in the order they are
// opened; a link entry holds where its sub-table starts, in entries from
// the block's start. The walk runs twice: once to count the entries, so
// that the block is allocated at its exact size, and once to fill them.
//
// An incomplete code is padded with invalid entries (op 99) up to a full
// code, so that every entry of every table is filled in.
#include "common/process_state.h"
#include "common/recovery.h"
#include "inflate/inflater.h"
#include "platform/platform.h"

// Each level handles at least one bit and no code is longer than
// MAX_CODE_BITS, so no chain is deeper than this.
constexpr int MAX_TABLE_LEVELS = MAX_CODE_BITS + 1;

void FreeDecodeTables(DecodeEntry* table) {
  if (table != nullptr) PlatformLocalFree(table);
}

// The next code of the same length in canonical order, bit-reversed: add
// one at the code's last bit (the highest here), carrying downwards.
static uint32_t NextReversedCode(uint32_t code, uint32_t length) {
  uint32_t step = 1u << (length - 1);
  while (code & step) step >>= 1;
  if (step == 0) return 0;
  return (code & (step - 1)) + step;
}

// Width of a sub-table opened for a code of length k at depth w: as small
// as the codes under its prefix allow, at most limit bits. The codes of
// length k still to place (this one included) fill it from its first
// entry, then the codes of the following lengths.
static uint32_t SubTableWidth(const uint32_t* lengthCount, uint32_t k, uint32_t w,
                              uint32_t toPlace, uint32_t limit) {
  uint32_t width = k - w;
  uint32_t slots = 1u << width;
  if (slots <= toPlace) return width;
  uint32_t deficit = slots - toPlace;
  uint32_t length = k;
  while (width < limit) {
    ++width;
    ++length;
    deficit <<= 1;
    if (deficit <= lengthCount[length]) break;
    deficit -= lengthCount[length];
  }
  return width;
}

// One code's symbols sorted by code, and what its entries are made of.
struct CodeWalk {
  const uint16_t* sorted;        // symbols by length, by number within a length
  const uint32_t* lengthCount;   // codes of each length, padding included
  uint32_t realCodes;            // the codes before the padding
  uint32_t shortest, longest;
  uint32_t width;                // of the first level
  uint32_t simpleCount;
  const uint16_t* bases;
  const uint8_t* extraBits;
};

static DecodeEntry SymbolEntry(const CodeWalk& c, uint32_t placed, uint32_t bits) {
  DecodeEntry entry = {};
  entry.bits = static_cast<uint8_t>(bits);
  if (placed >= c.realCodes) {
    entry.op = OP_INVALID;
    return entry;
  }
  uint32_t s = c.sorted[placed];
  if (s < c.simpleCount) {
    entry.op = s < LITERAL_COUNT ? OP_LITERAL : OP_END_OF_BLOCK;
    entry.value = static_cast<uint16_t>(s);
  } else {
    entry.op = c.extraBits[s - c.simpleCount];
    entry.value = c.bases[s - c.simpleCount];
  }
  return entry;
}

// Walks the codes in canonical order, opening the tables they need one
// after another; fills the entries into block, or with a null block only
// counts them. Returns the entries of all the tables. (For at most 288
// codes of at most 15 bits the count stays below 65536 for every width:
// a link's start fits in the entry's 16-bit value.)
static uint32_t WalkCodes(const CodeWalk& c, DecodeEntry* block) {
  const uint32_t l = c.width;
  uint32_t used = 0;
  uint32_t levelStart[MAX_TABLE_LEVELS];
  uint32_t levelSize[MAX_TABLE_LEVELS];
  uint32_t levelPrefix[MAX_TABLE_LEVELS];
  int h = -1;                               // current level
  int32_t w = -static_cast<int32_t>(l);     // bits handled by the levels above it
  uint32_t code = 0;
  uint32_t placed = 0;

  for (uint32_t k = c.shortest; k <= c.longest; ++k) {
    for (uint32_t left = c.lengthCount[k]; left > 0; --left) {
      while (static_cast<int32_t>(k) > w + static_cast<int32_t>(l)) {
        ++h;
        w += static_cast<int32_t>(l);
        uint32_t depth = static_cast<uint32_t>(w);
        uint32_t limit = c.longest - depth < l ? c.longest - depth : l;
        // A code more than a level deeper than this table's depth only
        // passes through it: the table is then all links, a full level wide.
        uint32_t width = k - depth > l ? l : SubTableWidth(c.lengthCount, k, depth, left, limit);
        levelStart[h] = used;
        levelSize[h] = 1u << width;
        levelPrefix[h] = code & ((1u << depth) - 1);
        used += levelSize[h];
        if (h > 0 && block != nullptr) {
          DecodeEntry& link =
              block[levelStart[h - 1] + ((code >> (depth - l)) & (levelSize[h - 1] - 1))];
          link.op = static_cast<uint8_t>(OP_LINK_BASE + width);
          link.bits = static_cast<uint8_t>(l);
          link.value = static_cast<uint16_t>(levelStart[h]);
        }
      }

      uint32_t depth = static_cast<uint32_t>(w);
      if (block != nullptr) {
        DecodeEntry entry = SymbolEntry(c, placed, k - depth);
        DecodeEntry* current = block + levelStart[h];
        for (uint32_t i = (code >> depth) & (levelSize[h] - 1); i < levelSize[h]; i += 1u << (k - depth))
          current[i] = entry;
      }
      ++placed;

      code = NextReversedCode(code, k);
      while ((code & ((1u << w) - 1)) != levelPrefix[h]) {
        --h;
        w -= static_cast<int32_t>(l);
      }
    }
  }
  return used;
}

int BuildDecodeTable(const uint16_t* lengths, uint32_t count, uint32_t simpleCount,
                     const uint16_t* bases, const uint8_t* extraBits, DecodeEntry** table,
                     uint32_t* lookupBits) {
  uint32_t lengthCount[MAX_CODE_BITS + 1] = {};
  for (uint32_t s = 0; s < count; ++s) ++lengthCount[lengths[s]];
  *table = nullptr;
  if (lengthCount[0] == count) {
    *lookupBits = 0;
    return TABLE_COMPLETE;
  }

  uint32_t shortest = 1;
  while (lengthCount[shortest] == 0) ++shortest;
  uint32_t longest = MAX_CODE_BITS;
  while (lengthCount[longest] == 0) --longest;
  uint32_t l = *lookupBits;
  if (l < shortest) l = shortest;
  if (l > longest) l = longest;
  *lookupBits = l;

  // Kraft balance in units of the current length's codes.
  int32_t unused = 1 << shortest;
  for (uint32_t k = shortest; k < longest; ++k) {
    unused -= static_cast<int32_t>(lengthCount[k]);
    if (unused < 0) return TABLE_OVERSUBSCRIBED;
    unused <<= 1;
  }
  unused -= static_cast<int32_t>(lengthCount[longest]);
  if (unused < 0) return TABLE_OVERSUBSCRIBED;

  // Symbols by length, by number within a length.
  uint16_t sorted[MAX_CODE_SYMBOLS];
  uint32_t offset[MAX_CODE_BITS + 1];
  offset[1] = 0;
  for (uint32_t k = 1; k < MAX_CODE_BITS; ++k) offset[k + 1] = offset[k] + lengthCount[k];
  for (uint32_t s = 0; s < count; ++s) {
    if (lengths[s] != 0) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);
  }
  uint32_t realCodes = count - lengthCount[0];
  lengthCount[longest] += static_cast<uint32_t>(unused);   // the invalid padding codes

  CodeWalk walk = {sorted, lengthCount, realCodes, shortest, longest, l, simpleCount, bases, extraBits};
  uint32_t entries = WalkCodes(walk, nullptr);
  DecodeEntry* block = static_cast<DecodeEntry*>(PlatformLocalAlloc(entries * sizeof(DecodeEntry)));
  if (block == nullptr) FatalError(NotEnoughMemoryText);
  WalkCodes(walk, block);
  *table = block;
  return (unused > 0 && longest != 1) ? TABLE_INCOMPLETE : TABLE_COMPLETE;
}
