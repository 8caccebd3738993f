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
//
// The file runs in the builder's order: the first-level width, the code's
// balance, the symbols sorted, then the walk (open the tables a code needs,
// enter it, step to the next code and leave the tables it is done with).
#include "common/process_state.h"
#include "common/recovery.h"
#include "inflate/inflater.h"
#include "platform/platform.h"

// Each level handles at least one bit and no code is longer than
// MAX_CODE_BITS, so no chain is deeper than this.
constexpr int MAX_TABLE_LEVELS = MAX_CODE_BITS + 1;

// The first-level width: the one asked for, raised to the shortest code
// and lowered to the longest.
static uint32_t FirstLevelWidth(uint32_t wanted, uint32_t shortest, uint32_t longest) {
  if (wanted < shortest) return shortest;
  if (wanted > longest) return longest;
  return wanted;
}

// The Kraft balance: how many codes of the longest length are left
// unused, negative for an over-subscribed code. Counted length by length,
// in units of the current length's codes.
static int32_t UnusedCodes(const uint32_t* lengthCount, uint32_t shortest, uint32_t longest) {
  int32_t unused = 1 << shortest;
  for (uint32_t length = shortest; length < longest; ++length) {
    unused -= static_cast<int32_t>(lengthCount[length]);
    if (unused < 0) return unused;
    unused <<= 1;
  }
  return unused - static_cast<int32_t>(lengthCount[longest]);
}

// Sorts the symbols that have a code by length, and by number within a
// length: the order in which the canonical codes are given out.
static void SortSymbols(const uint16_t* lengths, uint32_t count, const uint32_t* lengthCount,
                        uint16_t* sorted) {
  uint32_t next[MAX_CODE_BITS + 1];   // where the next symbol of each length goes
  next[1] = 0;
  for (uint32_t length = 1; length < MAX_CODE_BITS; ++length)
    next[length + 1] = next[length] + lengthCount[length];
  for (uint32_t symbol = 0; symbol < count; ++symbol) {
    if (lengths[symbol] != 0) sorted[next[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
  }
}

// One code's symbols sorted by code, and what its entries are made of.
struct CodeWalk {
  const uint16_t* sorted;        // symbols by length, by number within a length
  const uint32_t* lengthCount;   // codes of each length, padding included
  uint32_t realCodes;            // the codes before the padding
  uint32_t shortest, longest;    // the lengths in use
  uint32_t levelBits;            // the first level's width, and the widest a sub-table gets
  uint32_t simpleCount;
  const uint16_t* bases;
  const uint8_t* extraBits;
};

// Where a walk stands: the code to enter next, and the tables open on its
// path, the first level at the bottom of the stack.
struct WalkPlace {
  DecodeEntry* block;                 // the entries being filled; null while counting
  uint32_t code;                      // the code to enter next, bit-reversed
  uint32_t placed;                    // codes entered so far, padding included
  uint32_t used;                      // entries of all the tables opened so far
  int level;                          // the current table's place in the stack; -1 before the first
  int32_t depth;                      // code bits the tables above the current one handle;
                                      // -levelBits before the first, so that opening it gives 0
  uint32_t start[MAX_TABLE_LEVELS];   // each open table's first entry, from the block's start
  uint32_t size[MAX_TABLE_LEVELS];    // its entries
  uint32_t prefix[MAX_TABLE_LEVELS];  // the code bits that lead into it
};

// Width of a sub-table opened at depth (the code bits the tables above it
// handle) for a code of this length: as small as the codes under its
// prefix allow, at most limit bits. The codes of this length still to
// place (this one included) fill it from its first entry, then the codes
// of the following lengths.
static uint32_t SubTableWidth(const uint32_t* lengthCount, uint32_t length, uint32_t depth,
                              uint32_t toPlace, uint32_t limit) {
  uint32_t width = length - depth;
  uint32_t slots = 1u << width;
  if (slots <= toPlace) return width;
  uint32_t deficit = slots - toPlace;   // entries the codes placed so far leave empty
  uint32_t nextLength = length;
  while (width < limit) {
    ++width;
    ++nextLength;
    deficit <<= 1;
    if (deficit <= lengthCount[nextLength]) break;
    deficit -= lengthCount[nextLength];
  }
  return width;
}

// Whether the next code, of this length, reaches past the tables open.
static bool NeedsDeeperTable(const CodeWalk& c, const WalkPlace& w, uint32_t length) {
  return static_cast<int32_t>(length) > w.depth + static_cast<int32_t>(c.levelBits);
}

// Opens the next table on the next code's path, one level below the
// current one (or the first level), and links it from the entry that the
// code's bits reach in the table above. toPlace: the codes of this length
// still to enter, the next one included.
static void OpenTable(const CodeWalk& c, WalkPlace& w, uint32_t length, uint32_t toPlace) {
  const uint32_t levelBits = c.levelBits;
  int level = ++w.level;
  w.depth += static_cast<int32_t>(levelBits);
  uint32_t depth = static_cast<uint32_t>(w.depth);
  uint32_t limit = c.longest - depth < levelBits ? c.longest - depth : levelBits;
  // A code more than a level deeper than this table's depth only passes
  // through it: the table is then all links, a full level wide.
  uint32_t width = length - depth > levelBits
                       ? levelBits
                       : SubTableWidth(c.lengthCount, length, depth, toPlace, limit);
  w.start[level] = w.used;
  w.size[level] = 1u << width;
  w.prefix[level] = w.code & ((1u << depth) - 1);
  w.used += w.size[level];
  if (level == 0 || w.block == nullptr) return;
  uint32_t linkIndex = (w.code >> (depth - levelBits)) & (w.size[level - 1] - 1);
  DecodeEntry& link = w.block[w.start[level - 1] + linkIndex];
  link.op = static_cast<uint8_t>(OP_LINK_BASE + width);
  link.bits = static_cast<uint8_t>(levelBits);
  link.value = static_cast<uint16_t>(w.start[level]);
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

// Enters the next code into the current table: at the index its bits
// beyond the tables above give, and again for every value of the bits
// beyond the code, to the table's end.
static void EnterCode(const CodeWalk& c, WalkPlace& w, uint32_t length) {
  if (w.block != nullptr) {
    uint32_t depth = static_cast<uint32_t>(w.depth);
    uint32_t codeBits = length - depth;   // the code's bits at this level
    DecodeEntry entry = SymbolEntry(c, w.placed, codeBits);
    DecodeEntry* table = w.block + w.start[w.level];
    uint32_t size = w.size[w.level];
    for (uint32_t i = (w.code >> depth) & (size - 1); i < size; i += 1u << codeBits) table[i] = entry;
  }
  ++w.placed;
}

// The next code of the same length in canonical order, bit-reversed: add
// one at the code's last bit (the highest here), carrying downwards.
static uint32_t NextReversedCode(uint32_t code, uint32_t length) {
  uint32_t step = 1u << (length - 1);
  while (code & step) step >>= 1;
  if (step == 0) return 0;
  return (code & (step - 1)) + step;
}

// Steps to the code after this one in canonical order and leaves the
// tables whose prefix it no longer has. The first level has the empty
// prefix and is never left. (Reversed, the first code of the next length
// has the bits of the step after the last code of this one: the canonical
// rule's shift only adds a zero at the top.)
static void StepCode(const CodeWalk& c, WalkPlace& w, uint32_t length) {
  w.code = NextReversedCode(w.code, length);
  while ((w.code & ((1u << w.depth) - 1)) != w.prefix[w.level]) {
    --w.level;
    w.depth -= static_cast<int32_t>(c.levelBits);
  }
}

// Walks the codes in canonical order, opening the tables they need one
// after another; fills the entries into block, or with a null block only
// counts them. Returns the entries of all the tables. (For at most 288
// codes of at most 15 bits the count stays below 65536 for every width:
// a link's start fits in the entry's 16-bit value.)
static uint32_t WalkCodes(const CodeWalk& c, DecodeEntry* block) {
  WalkPlace w;
  w.block = block;
  w.code = 0;
  w.placed = 0;
  w.used = 0;
  w.level = -1;
  w.depth = -static_cast<int32_t>(c.levelBits);
  for (uint32_t length = c.shortest; length <= c.longest; ++length) {
    for (uint32_t left = c.lengthCount[length]; left > 0; --left) {
      while (NeedsDeeperTable(c, w, length)) OpenTable(c, w, length, left);
      EnterCode(c, w, length);
      StepCode(c, w, length);
    }
  }
  return w.used;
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

  int32_t unused = UnusedCodes(lengthCount, shortest, longest);
  if (unused < 0) return TABLE_OVERSUBSCRIBED;

  uint16_t sorted[MAX_CODE_SYMBOLS];
  SortSymbols(lengths, count, lengthCount, sorted);
  uint32_t realCodes = count - lengthCount[0];
  lengthCount[longest] += static_cast<uint32_t>(unused);   // the invalid padding codes

  CodeWalk walk = {sorted,    lengthCount, realCodes, shortest, longest,
                   levelBits, simpleCount, bases,     extraBits};
  uint32_t entries = WalkCodes(walk, nullptr);
  DecodeEntry* block = static_cast<DecodeEntry*>(PlatformLocalAlloc(entries * sizeof(DecodeEntry)));
  if (block == nullptr) FatalError(NotEnoughMemoryText);
  WalkCodes(walk, block);
  *table = block;
  return (unused > 0 && longest != 1) ? TABLE_INCOMPLETE : TABLE_COMPLETE;
}

void FreeDecodeTables(DecodeEntry* table) {
  if (table != nullptr) PlatformLocalFree(table);
}
