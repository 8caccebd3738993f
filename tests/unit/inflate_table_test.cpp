// The decoding-table builder: its results for empty, over-subscribed,
// incomplete and single codes, the first-level width it settles on, and,
// for random complete codes up to 15 bits, that every symbol's code leads
// through the tables to that symbol with exactly its length used, that no
// table entry is left unfilled, and that the tables lie one after another
// in the code's block.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "inflate/inflater.h"
#include "support/inflate_support.h"

namespace {

struct Built {
  int result;
  DecodeEntry* table;
  uint32_t bits;
};

Built Build(const std::vector<uint16_t>& lengths, uint32_t wanted) {
  Built b{};
  b.bits = wanted;
  b.result = BuildDecodeTable(lengths.data(), static_cast<uint32_t>(lengths.size()),
                              static_cast<uint32_t>(lengths.size()), nullptr, &b.table, &b.bits);
  return b;
}

struct ResultCase {
  const char* name;
  std::vector<uint16_t> lengths;
  uint32_t wanted;
  int result;
  bool table;
  uint32_t bits;
};

// Printed as its name (test names and CTest's list stay short and stable).
void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

const ResultCase ResultCases[] = {
    {"AllZero", {0, 0, 0, 0}, 7, TABLE_COMPLETE, false, 0},
    {"Oversubscribed", {1, 1, 1}, 7, TABLE_OVERSUBSCRIBED, false, 1},
    {"OversubscribedAtTheLongest", {2, 2, 2, 3, 3, 3}, 7, TABLE_OVERSUBSCRIBED, false, 3},
    {"Incomplete", {2, 2, 0, 2}, 7, TABLE_INCOMPLETE, true, 2},
    {"SingleCodeOfLengthOne", {0, 1, 0}, 6, TABLE_COMPLETE, true, 1},
    {"SingleCodeOfLengthTwo", {0, 2}, 6, TABLE_INCOMPLETE, true, 2},
    {"WidthLoweredToTheLongest", {1, 2, 3, 3}, 9, TABLE_COMPLETE, true, 3},
    {"WidthKeptBelowTheShortest", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 2, TABLE_COMPLETE, true, 2},
};

class TableResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(TableResult, GivesResultTableAndWidth) {
  Built b = Build(GetParam().lengths, GetParam().wanted);
  EXPECT_EQ(b.result, GetParam().result);
  EXPECT_EQ(b.table != nullptr, GetParam().table);
  EXPECT_EQ(b.bits, GetParam().bits);
  FreeDecodeTables(b.table);
}

INSTANTIATE_TEST_SUITE_P(Codes, TableResult, ::testing::ValuesIn(ResultCases),
                         [](const ::testing::TestParamInfo<ResultCase>& info) { return info.param.name; });

TEST(TableEntries, SingleCodeOfLengthOneLeavesItsOtherCodeInvalid) {
  Built b = Build({0, 0, 1}, 7);
  ASSERT_NE(b.table, nullptr);
  EXPECT_EQ(b.table[0].op, OP_LITERAL);
  EXPECT_EQ(b.table[0].value, 2);
  EXPECT_EQ(b.table[0].bits, 1);
  EXPECT_EQ(b.table[1].op, OP_INVALID);
  FreeDecodeTables(b.table);
}

TEST(TableEntries, LengthSymbolsTakeBaseAndExtraBits) {
  // Symbols 0..256 simple, 257.. by the length rule; the fixed code.
  std::vector<uint16_t> lengths(288);
  for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  DecodeEntry* table;
  uint32_t bits = FixedLitLenLookupBits;
  ASSERT_EQ(BuildDecodeTable(lengths.data(), 288, LITLEN_SIMPLE_COUNT, &LengthRule, &table, &bits),
            TABLE_COMPLETE);
  EXPECT_EQ(bits, 7u);
  // 256 has code 0000000, 257 0000001 (bit-reversed: index 64), 269 is
  // 0001101 (index 0b1011000): base 19, 2 extra bits.
  EXPECT_EQ(table[0].op, OP_END_OF_BLOCK);
  EXPECT_EQ(table[0].value, 256);
  EXPECT_EQ(table[64].op, 0);
  EXPECT_EQ(table[64].value, 3);
  EXPECT_EQ(table[0x58].op, 2);
  EXPECT_EQ(table[0x58].value, 19);
  FreeDecodeTables(table);
}

// The bases and extra bits made by rule are RFC 1951's tables, symbol 285
// (length 258, no extra bits) included; the symbols only the fixed code
// has are invalid.
TEST(SymbolBases, AreTheFormatsLengthAndDistanceTables) {
  const std::vector<uint16_t> lengthBase = {3,  4,  5,  6,  7,  8,  9,   10,  11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  const std::vector<uint8_t> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  const std::vector<uint16_t> distBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,   25,
                                          33,   49,   65,   97,   129,  193,   257,   385,   513,  769,
                                          1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  const std::vector<uint8_t> distExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  struct List {
    const SymbolRule& rule;
    uint32_t symbols;   // all the code has, the invalid ones included
    std::vector<uint16_t> base;
    std::vector<uint8_t> extra;
  };
  const List lists[] = {{LengthRule, 31, lengthBase, lengthExtra}, {DistanceRule, 32, distBase, distExtra}};
  for (const List& list : lists) {
    std::vector<uint16_t> base;
    std::vector<uint8_t> extra;
    for (uint32_t k = 0; k < list.symbols; ++k) {
      DecodeEntry entry = RuleSymbol(list.rule, k);
      if (k < list.base.size()) {
        base.push_back(entry.value);
        extra.push_back(entry.op);
      } else {
        EXPECT_EQ(entry.op, OP_INVALID) << "symbol " << k;
      }
    }
    EXPECT_EQ(base, list.base);
    EXPECT_EQ(extra, list.extra);
  }
}

// A random complete code of n symbols with lengths up to 15: leaves split
// at random, then scattered over the symbols.
std::vector<uint16_t> RandomCompleteCode(std::mt19937& random, uint32_t symbols, uint32_t codes) {
  std::vector<uint16_t> leaves = {0};
  while (leaves.size() < codes) {
    size_t pick = random() % leaves.size();
    if (leaves[pick] >= 15) continue;
    uint16_t depth = static_cast<uint16_t>(leaves[pick] + 1);
    leaves[pick] = depth;
    leaves.push_back(depth);
  }
  std::vector<uint16_t> lengths(symbols, 0);
  std::vector<uint32_t> order(symbols);
  for (uint32_t s = 0; s < symbols; ++s) order[s] = s;
  std::shuffle(order.begin(), order.end(), random);
  for (size_t i = 0; i < leaves.size(); ++i) lengths[order[i]] = leaves[i];
  return lengths;
}

uint32_t Reverse(uint32_t code, uint32_t length) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < length; ++i) r |= ((code >> i) & 1) << (length - 1 - i);
  return r;
}

// Every entry of the table at start (in entries from the code's block) of
// the given width, and of its sub-tables, has a code behind it; notes the
// tables reached, by start and width.
void CheckFilled(const DecodeEntry* block, uint32_t start, uint32_t width,
                 std::map<uint32_t, uint32_t>* seen) {
  (*seen)[start] = 1u << width;
  const DecodeEntry* table = block + start;
  for (uint32_t i = 0; i < (1u << width); ++i) {
    ASSERT_NE(table[i].bits, 0) << "entry " << i << " of a table of " << width << " bits";
    if (table[i].op > OP_LINK_BASE && table[i].op != OP_INVALID && !seen->count(table[i].value))
      CheckFilled(block, table[i].value, table[i].op - OP_LINK_BASE, seen);
  }
}

TEST(TableEntries, RandomCompleteCodesDecodeEverySymbol) {
  std::mt19937 random(5);
  for (int round = 0; round < 1000; ++round) {
    uint32_t symbols = 2 + random() % 287;
    uint32_t codes = 2 + random() % (symbols - 1);
    std::vector<uint16_t> lengths = RandomCompleteCode(random, symbols, codes);
    uint32_t wanted = 1 + random() % 9;
    DecodeEntry* table;
    uint32_t bits = wanted;
    ASSERT_EQ(BuildDecodeTable(lengths.data(), symbols, symbols, nullptr, &table, &bits), TABLE_COMPLETE);
    std::map<uint32_t, uint32_t> reached;
    CheckFilled(table, 0, bits, &reached);
    // The tables lie one after another in the block, none left out between.
    uint32_t next = 0;
    for (const auto& [start, size] : reached) {
      EXPECT_EQ(start, next) << "round " << round;
      next = start + size;
    }

    std::vector<uint32_t> canonical = CanonicalCodes(lengths);
    for (uint32_t s = 0; s < symbols; ++s) {
      if (lengths[s] == 0) continue;
      uint32_t input = Reverse(canonical[s], lengths[s]) | (random() & 0xFFFF) << lengths[s];
      const DecodeEntry* entry = &table[input & BitMask(bits)];
      uint32_t used = 0;
      while (entry->op > OP_LINK_BASE) {
        ASSERT_NE(entry->op, OP_INVALID);
        used += entry->bits;
        entry = &table[entry->value + ((input >> used) & BitMask(entry->op - OP_LINK_BASE))];
      }
      used += entry->bits;
      ASSERT_EQ(entry->value, s) << "round " << round;
      ASSERT_EQ(entry->op, s < LITERAL_COUNT ? OP_LITERAL : OP_END_OF_BLOCK);
      ASSERT_EQ(used, lengths[s]);
    }
    FreeDecodeTables(table);
  }
}

}  // namespace
