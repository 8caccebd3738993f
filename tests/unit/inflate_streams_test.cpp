// Hand-built deflate streams for the edges of the format: stored-block
// lengths, block types, the limits of dynamic headers, code-length
// repeats, single-code and invalid codes, the longest match, window
// boundaries and distances that reach before the stream. Each has its
// exact result code and output, decoded through the real file path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "inflate/inflate_state.h"
#include "support/inflate_support.h"

namespace {

// Length and distance codes of RFC 1951 section 3.2.5, worked out here
// from the rule (extra bits grow by one every four codes after the first
// eight lengths and every two after the first four distances).
struct CodeWithExtra {
  uint32_t symbol;
  uint32_t extraBits;
  uint32_t extra;
};

CodeWithExtra LengthCode(uint32_t length) {
  if (length == 258) return {285, 0, 0};
  uint32_t base = 3;
  for (uint32_t symbol = 257; symbol < 285; ++symbol) {
    uint32_t extraBits = symbol < 265 ? 0 : (symbol - 261) / 4;
    if (length < base + (1u << extraBits)) return {symbol, extraBits, length - base};
    base += 1u << extraBits;
  }
  ADD_FAILURE() << "no length code for " << length;
  return {0, 0, 0};
}

CodeWithExtra DistanceCode(uint32_t distance) {
  uint32_t base = 1;
  for (uint32_t code = 0; code < 30; ++code) {
    uint32_t extraBits = code < 4 ? 0 : (code - 2) / 2;
    if (distance < base + (1u << extraBits)) return {code, extraBits, distance - base};
    base += 1u << extraBits;
  }
  ADD_FAILURE() << "no distance code for " << distance;
  return {0, 0, 0};
}

// A fixed-code block writer.
struct FixedBlock {
  BitWriter& out;
  HuffmanCode lit = FixedLitLenCode();
  HuffmanCode dist = FixedDistCode();

  FixedBlock(BitWriter& writer, bool final) : out(writer) {
    out.Put(final ? 1 : 0, 1);
    out.Put(1, 2);
  }
  void Literal(uint8_t byte) { lit.Put(out, byte); }
  void Symbol(uint32_t symbol) { lit.Put(out, symbol); }
  void Match(uint32_t length, uint32_t distance) {
    CodeWithExtra l = LengthCode(length);
    lit.Put(out, l.symbol);
    out.Put(l.extra, l.extraBits);
    CodeWithExtra d = DistanceCode(distance);
    dist.Put(out, d.symbol);
    out.Put(d.extra, d.extraBits);
  }
  void End() { lit.Put(out, 256); }
};

void PutStored(BitWriter& out, bool final, const std::string& data, uint32_t nlen) {
  out.Put(final ? 1 : 0, 1);
  out.Put(0, 2);
  out.AlignToByte();
  out.Put(static_cast<uint32_t>(data.size()), 16);
  out.Put(nlen, 16);
  for (char c : data) out.PutByte(static_cast<uint8_t>(c));
}

std::vector<uint16_t> Lengths(uint32_t count, std::initializer_list<std::pair<uint32_t, uint16_t>> set) {
  std::vector<uint16_t> lengths(count, 0);
  for (const auto& p : set) lengths[p.first] = p.second;
  return lengths;
}

// A literal/length code of 257 symbols: 'A' and end of block, one bit each.
const std::vector<uint16_t> TwoSymbolLengths = Lengths(257, {{'A', 1}, {256, 1}});

// The code-length symbols for TwoSymbolLengths: 'A' at 65, end of block at
// 256, zeros between stated with symbol 18.
std::vector<LengthSymbol> TwoSymbolSequence(bool startWith16) {
  std::vector<LengthSymbol> s;
  if (startWith16) {
    s.push_back({16, 0});        // three times the previous length: 0
    s.push_back({18, 62 - 11});  // positions 3..64
  } else {
    s.push_back({18, 65 - 11});  // positions 0..64
  }
  s.push_back({1, 0});           // 'A'
  s.push_back({18, 138 - 11});   // 66..203
  s.push_back({18, 52 - 11});    // 204..255
  s.push_back({1, 0});           // end of block
  return s;
}

// "AA" with the two-symbol code, then end of block.
void PutTwoSymbolData(BitWriter& out) {
  HuffmanCode lit = MakeCode(TwoSymbolLengths);
  lit.Put(out, 'A');
  lit.Put(out, 'A');
  lit.Put(out, 256);
}

std::vector<uint8_t> DynamicWithDistanceLengths(uint32_t nd, std::vector<LengthSymbol> distance) {
  BitWriter out;
  std::vector<LengthSymbol> symbols = TwoSymbolSequence(false);
  symbols.insert(symbols.end(), distance.begin(), distance.end());
  PutDynamicHeader(out, true, 257, nd, symbols);
  PutTwoSymbolData(out);
  return out.bytes;
}

std::vector<uint8_t> HeaderOnly(uint32_t nl, uint32_t nd) {
  BitWriter out;
  PutDynamicHeader(out, true, nl, nd, {});
  return out.bytes;
}

// "AB", then length 3 at distance 1: four codes of two bits, and a
// distance code of one code of length 1; distanceBit picks the used code
// (0) or the one left over (1).
std::vector<uint8_t> SingleDistanceCode(uint32_t distanceBit) {
  BitWriter out;
  DynamicCodes codes =
      PutDynamicCodes(out, true, Lengths(258, {{'A', 2}, {'B', 2}, {256, 2}, {257, 2}}), {1});
  codes.lit.Put(out, 'A');
  codes.lit.Put(out, 'B');
  codes.lit.Put(out, 257);
  out.PutCode(distanceBit, 1);
  codes.lit.Put(out, 256);
  return out.bytes;
}

// The largest dynamic header: 286 literal/length and 30 distance lengths,
// both complete codes; the data is "A" and a match of 3 at distance 1.
std::vector<uint8_t> LargestHeader() {
  std::vector<uint16_t> lit(286), dist(30);
  for (uint32_t s = 0; s < 286; ++s) lit[s] = s < 226 ? 8 : 9;
  for (uint32_t s = 0; s < 30; ++s) dist[s] = s < 2 ? 4 : 5;
  BitWriter out;
  DynamicCodes codes = PutDynamicCodes(out, true, lit, dist);
  codes.lit.Put(out, 'A');
  codes.lit.Put(out, 257);
  codes.dist.Put(out, 0);
  codes.lit.Put(out, 256);
  return out.bytes;
}

// A code whose end-of-block code has one bit while its longest codes have
// nine, so the last lookup asks for eight bits more than the stream has.
std::vector<uint8_t> ShortLastCode() {
  std::vector<uint16_t> lit = Lengths(257, {{256, 1}, {'A', 2}, {'B', 3}, {'C', 4}, {'D', 5},
                                            {'E', 6}, {'F', 7}, {'G', 8}, {'H', 9}, {'I', 9}});
  BitWriter out;
  DynamicCodes codes = PutDynamicCodes(out, true, lit, {0});
  codes.lit.Put(out, 'I');
  codes.lit.Put(out, 'A');
  codes.lit.Put(out, 256);
  return out.bytes;
}

// 'A', then a length in a block without distance codes, which no distance
// can follow; literalsAfter more 'A's behind it give the fast steps the
// input they need.
std::vector<uint8_t> LengthWithoutDistanceCodes(int literalsAfter) {
  BitWriter out;
  DynamicCodes codes = PutDynamicCodes(out, true, Lengths(258, {{'A', 1}, {256, 2}, {257, 2}}), {0});
  codes.lit.Put(out, 'A');
  codes.lit.Put(out, 257);
  for (int i = 0; i < literalsAfter; ++i) codes.lit.Put(out, 'A');
  codes.lit.Put(out, 256);
  return out.bytes;
}

// A header whose code-length code is given directly (all 19 lengths).
std::vector<uint8_t> CodeLengthCodeOf(uint16_t length) {
  BitWriter out;
  out.Put(1, 1);
  out.Put(2, 2);
  out.Put(0, 5);
  out.Put(0, 5);
  out.Put(19 - 4, 4);
  for (int i = 0; i < 19; ++i) out.Put(length, 3);
  out.Put(0, 8);
  return out.bytes;
}

std::vector<uint8_t> LiteralLengthCodeOf(std::vector<uint16_t> lit) {
  BitWriter out;
  PutDynamicCodes(out, true, lit, {1});
  out.Put(0, 16);
  return out.bytes;
}

std::vector<uint8_t> FixedThen(std::function<void(FixedBlock&)> body) {
  BitWriter out;
  FixedBlock block(out, true);
  body(block);
  block.End();
  return out.bytes;
}

struct StreamCase {
  const char* name;
  std::function<std::vector<uint8_t>()> build;
  int result;
  std::string output;
};

// Printed as its name (test names and CTest's list stay short and stable).
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

const StreamCase StreamCases[] = {
    {"StoredLengthZero", [] { BitWriter w; PutStored(w, true, "", 0xFFFF); return w.bytes; }, INFLATE_OK, ""},
    {"StoredThreeBytes", [] { BitWriter w; PutStored(w, true, "abc", 0xFFFC); return w.bytes; }, INFLATE_OK, "abc"},
    {"StoredNlenNotComplement", [] { BitWriter w; PutStored(w, true, "abc", 3); return w.bytes; }, INFLATE_BAD_DATA, ""},
    {"StoredCutShort",
     [] {
       BitWriter w;
       PutStored(w, true, "abc", 0xFFFC);
       w.bytes.pop_back();
       return w.bytes;
     },
     INFLATE_BAD_DATA, ""},
    {"StoredAfterFixedUsesHeldBytes",
     [] {
       BitWriter w;
       FixedBlock b(w, false);
       b.Literal('x');
       b.End();
       PutStored(w, true, "yz", 0xFFFD);
       return w.bytes;
     },
     INFLATE_OK, "xyz"},
    {"BlockTypeThree", [] { BitWriter w; w.Put(1, 1); w.Put(3, 2); w.Put(0, 13); return w.bytes; }, INFLATE_BAD_BLOCK, ""},
    {"Hlit30", [] { return HeaderOnly(287, 1); }, INFLATE_BAD_DATA, ""},
    {"Hlit31", [] { return HeaderOnly(288, 1); }, INFLATE_BAD_DATA, ""},
    {"Hdist30", [] { return HeaderOnly(257, 31); }, INFLATE_BAD_DATA, ""},
    {"Hdist31", [] { return HeaderOnly(257, 32); }, INFLATE_BAD_DATA, ""},
    {"Hlit29Hdist29Accepted", LargestHeader, INFLATE_OK, "AAAA"},
    {"RepeatEndsExactlyAtTheLastLength", [] { return DynamicWithDistanceLengths(3, {{17, 0}}); }, INFLATE_OK, "AA"},
    {"RepeatRunsOnePastTheLastLength", [] { return DynamicWithDistanceLengths(3, {{17, 1}}); }, INFLATE_BAD_DATA, ""},
    {"RepeatPreviousFirstRepeatsZero",
     [] {
       BitWriter out;
       std::vector<LengthSymbol> symbols = TwoSymbolSequence(true);
       symbols.push_back({0, 0});
       PutDynamicHeader(out, true, 257, 1, symbols);
       PutTwoSymbolData(out);
       return out.bytes;
     },
     INFLATE_OK, "AA"},
    {"NoDistanceCodesAtAll", [] { return DynamicWithDistanceLengths(1, {{0, 0}}); }, INFLATE_OK, "AA"},
    {"LengthWithoutDistanceCodes", [] { return LengthWithoutDistanceCodes(0); }, INFLATE_BAD_DATA, ""},
    {"LengthWithoutDistanceCodesInTheFastSteps", [] { return LengthWithoutDistanceCodes(400); }, INFLATE_BAD_DATA, ""},
    {"SingleDistanceCodeOfLengthOne", [] { return SingleDistanceCode(0); }, INFLATE_OK, "ABBBB"},
    {"SingleDistanceCodeUnusedCode", [] { return SingleDistanceCode(1); }, INFLATE_BAD_DATA, ""},
    {"LastLookupPeeksPastTheEnd", ShortLastCode, INFLATE_OK, "IA"},
    {"LastLookupCutShort",
     [] {
       std::vector<uint8_t> s = ShortLastCode();
       s.pop_back();
       return s;
     },
     INFLATE_BAD_DATA, ""},
    {"CodeLengthCodeOversubscribed", [] { return CodeLengthCodeOf(1); }, INFLATE_BAD_BLOCK, ""},
    {"CodeLengthCodeIncomplete", [] { return CodeLengthCodeOf(7); }, INFLATE_BAD_DATA, ""},
    {"CodeLengthCodeEmpty", [] { return CodeLengthCodeOf(0); }, INFLATE_BAD_DATA, ""},
    {"LiteralCodeEmpty", [] { return LiteralLengthCodeOf(std::vector<uint16_t>(257, 0)); }, INFLATE_BAD_DATA, ""},
    {"LiteralCodeIncomplete", [] { return LiteralLengthCodeOf(Lengths(257, {{'A', 2}, {256, 2}})); }, INFLATE_BAD_DATA, ""},
    {"LiteralCodeOversubscribed",
     [] { return LiteralLengthCodeOf(Lengths(257, {{'A', 1}, {'B', 1}, {256, 1}})); }, INFLATE_BAD_BLOCK, ""},
    {"DistanceCodeIncomplete",
     [] { return DynamicWithDistanceLengths(2, {{2, 0}, {2, 0}}); }, INFLATE_BAD_DATA, ""},
    {"DistanceCodeOversubscribed",
     [] { return DynamicWithDistanceLengths(3, {{1, 0}, {1, 0}, {1, 0}}); }, INFLATE_BAD_BLOCK, ""},
    {"Symbol285CopiesTheLongestMatch",
     [] { return FixedThen([](FixedBlock& b) { b.Literal('x'); b.Match(258, 1); }); }, INFLATE_OK, std::string(259, 'x')},
    {"FixedSymbol286", [] { return FixedThen([](FixedBlock& b) { b.Literal('x'); b.Symbol(286); }); }, INFLATE_BAD_DATA, ""},
    {"FixedSymbol287", [] { return FixedThen([](FixedBlock& b) { b.Literal('x'); b.Symbol(287); }); }, INFLATE_BAD_DATA, ""},
    {"FixedDistanceCode30",
     [] {
       return FixedThen([](FixedBlock& b) {
         b.Literal('x');
         b.Symbol(257);
         b.dist.Put(b.out, 30);
       });
     },
     INFLATE_BAD_DATA, ""},
    {"FixedDistanceCode31",
     [] {
       return FixedThen([](FixedBlock& b) {
         b.Literal('x');
         b.Symbol(257);
         b.dist.Put(b.out, 31);
       });
     },
     INFLATE_BAD_DATA, ""},
    {"OverlappingCopies",
     [] { return FixedThen([](FixedBlock& b) { b.Literal('a'); b.Literal('b'); b.Literal('c'); b.Match(10, 3); b.Match(9, 2); }); },
     INFLATE_OK, "abcabcabcabcaca" "cacacac"},
    {"DistanceBeforeTheStreamReadsTheFreshWindow",
     [] { return FixedThen([](FixedBlock& b) { b.Match(3, 3); b.Match(5, 32768); }); }, INFLATE_OK, std::string(8, '\0')},
    // With enough input behind them, the same matches go through the
    // decoder's fast steps.
    {"DistanceBeforeTheStreamInTheFastSteps",
     [] {
       return FixedThen([](FixedBlock& b) {
         b.Match(3, 3);
         b.Match(5, 32768);
         for (int i = 0; i < 40; ++i) b.Literal('z');
       });
     },
     INFLATE_OK, std::string(8, '\0') + std::string(40, 'z')},
    {"TwoBlocksShareTheWindow",
     [] {
       BitWriter w;
       PutStored(w, false, "hello ", 0xFFF9);
       FixedBlock b(w, true);
       b.Match(5, 6);
       b.End();
       return w.bytes;
     },
     INFLATE_OK, "hello hello"},
};

class InflateStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(InflateStream, GivesItsResultAndOutput) {
  PrepareInflaterState(true);
  InflateRun run = InflateThroughFiles(GetParam().build());
  EXPECT_EQ(run.unwound, 0);
  EXPECT_EQ(run.result, GetParam().result);
  EXPECT_EQ(std::string(run.output.begin(), run.output.end()), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(HandBuilt, InflateStream, ::testing::ValuesIn(StreamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// 1 + 127 * 258 + 1 bytes: the window fills exactly once.
std::vector<uint8_t> ExactWindowStream() {
  return FixedThen([](FixedBlock& b) {
    b.Literal('w');
    for (int i = 0; i < 127; ++i) b.Match(258, 1);
    b.Literal('w');
  });
}

TEST(InflateWindow, ExactlyOneWindowIsFlushedOnceAndNothingAfter) {
  PrepareInflaterState(true);
  InflateRun run = InflateThroughFiles(ExactWindowStream());
  EXPECT_EQ(run.result, INFLATE_OK);
  EXPECT_EQ(run.output, std::vector<uint8_t>(32768, 'w'));
  EXPECT_EQ(run.bytesDone, 32768u);   // sixteen full staging blocks
  EXPECT_EQ(run.stagedAtEnd, 0);
}

TEST(InflateWindow, FailureLeavesTheUnflushedWindowUnwritten) {
  // A full window, 100 more bytes, then an invalid code.
  BitWriter w;
  FixedBlock b(w, true);
  b.Literal('w');
  for (int i = 0; i < 127; ++i) b.Match(258, 1);
  b.Literal('w');
  b.Match(100, 1);
  b.Symbol(286);
  PrepareInflaterState(true);
  InflateRun run = InflateThroughFiles(w.bytes);
  EXPECT_EQ(run.result, INFLATE_BAD_DATA);
  EXPECT_EQ(run.output, std::vector<uint8_t>(32768, 'w'));
}

TEST(InflateWindow, DistanceBeforeTheStreamReadsTheEarlierStream) {
  PrepareInflaterState(true);
  BitWriter first;
  PutStored(first, true, "HELLO", 0xFFFA);
  ASSERT_EQ(InflateThroughFiles(first.bytes).result, INFLATE_OK);
  // The second stream starts at window position 0 again: 32768 back is the
  // first stream's first byte; 30000 back from there lies where the first
  // stream wrote nothing.
  InflateRun run = InflateThroughFiles(FixedThen([](FixedBlock& b) {
    b.Match(5, 32768);
    b.Match(3, 30000);
  }));
  EXPECT_EQ(run.result, INFLATE_OK);
  EXPECT_EQ(std::string(run.output.begin(), run.output.end()), std::string("HELLO") + std::string(3, '\0'));
  // Again with input enough behind the matches for the fast steps.
  ASSERT_EQ(InflateThroughFiles(first.bytes).result, INFLATE_OK);
  run = InflateThroughFiles(FixedThen([](FixedBlock& b) {
    b.Match(5, 32768);
    b.Match(3, 30000);
    for (int i = 0; i < 40; ++i) b.Literal('z');
  }));
  EXPECT_EQ(run.result, INFLATE_OK);
  EXPECT_EQ(std::string(run.output.begin(), run.output.end()),
            std::string("HELLO") + std::string(3, '\0') + std::string(40, 'z'));
}

}  // namespace
