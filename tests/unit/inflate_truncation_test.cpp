// Cut-short streams: every proper prefix of a few real streams, read as a
// member's data that ends early, ends with bad data and never with wrong
// bytes, and the whole stream still decodes; and the in-memory protocol,
// whose output lands contiguously in the caller's buffer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "inflate/inflate_state.h"
#include "support/inflate_support.h"

namespace {

std::vector<uint8_t> SampleData(size_t size) {
  std::mt19937 random(77);
  std::vector<uint8_t> data;
  static const char* pieces[] = {"volume ", "label ", "PKBACK# ", "member ", "0123", "\r\n", "zzzzzzzz"};
  while (data.size() < size) {
    std::string piece = pieces[random() % 7];
    data.insert(data.end(), piece.begin(), piece.end());
    data.push_back(static_cast<uint8_t>(random()));
  }
  data.resize(size);
  return data;
}

struct TruncationCase {
  const char* name;
  std::vector<uint8_t> (*compress)(const std::vector<uint8_t>&);
};

// Printed as its name (test names and CTest's list stay short and stable).
void PrintTo(const TruncationCase& c, std::ostream* out) { *out << c.name; }

const TruncationCase TruncationCases[] = {
    {"Dynamic", [](const std::vector<uint8_t>& d) { return ZlibDeflateRaw(d, 6, Z_DEFAULT_STRATEGY); }},
    {"Fixed", [](const std::vector<uint8_t>& d) { return ZlibDeflateRaw(d, 6, Z_FIXED); }},
    {"Stored", [](const std::vector<uint8_t>& d) { return ZlibDeflateRaw(d, 0, Z_DEFAULT_STRATEGY); }},
    {"HuffmanOnly", [](const std::vector<uint8_t>& d) { return ZlibDeflateRaw(d, 9, Z_HUFFMAN_ONLY); }},
    {"LibdeflateStrongest", [](const std::vector<uint8_t>& d) { return LibdeflateDeflateRaw(d, 12); }},
};

class InflateTruncation : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(InflateTruncation, EveryPrefixEndsWithBadDataAndRightBytes) {
  std::vector<uint8_t> data = SampleData(40000);
  std::vector<uint8_t> stream = GetParam().compress(data);
  PrepareInflaterState(true);
  InflateRun whole = InflateThroughFiles(stream);
  ASSERT_EQ(whole.result, INFLATE_OK);
  ASSERT_TRUE(whole.output == data);

  // Prefixes cut into every part of the stream: all of the first bytes
  // (the headers), then a stride through the rest, and all of the end.
  std::vector<size_t> cuts;
  for (size_t p = 0; p < stream.size(); ++p) {
    if (p < 400 || p + 400 > stream.size() || p % 13 == 0) cuts.push_back(p);
  }
  for (size_t cut : cuts) {
    std::vector<uint8_t> prefix(stream.begin(), stream.begin() + static_cast<long>(cut));
    InflateRun run = InflateThroughFiles(prefix);
    ASSERT_EQ(run.unwound, 0) << cut;
    ASSERT_EQ(run.result, INFLATE_BAD_DATA) << cut;
    ASSERT_LE(run.output.size(), data.size()) << cut;
    ASSERT_TRUE(std::equal(run.output.begin(), run.output.end(), data.begin())) << cut;
    ASSERT_EQ(run.remainingCompressed, 0u) << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(RealStreams, InflateTruncation, ::testing::ValuesIn(TruncationCases),
                         [](const ::testing::TestParamInfo<TruncationCase>& info) { return info.param.name; });

class InflateInMemory : public ::testing::TestWithParam<int32_t> {};

TEST_P(InflateInMemory, OutputIsContiguousWhateverWasStaged) {
  std::vector<uint8_t> data = SampleData(70000);
  std::vector<uint8_t> stream = ZlibDeflateRaw(data, 9, Z_DEFAULT_STRATEGY);
  PrepareInflaterState(true);
  const uint32_t slack = 64;
  InflateRun run = InflateInMemoryBuffer(stream, static_cast<uint32_t>(data.size()) + slack, GetParam());
  EXPECT_EQ(run.result, INFLATE_OK);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), run.output.begin()));
  EXPECT_EQ(std::vector<uint8_t>(run.output.end() - slack, run.output.end()), std::vector<uint8_t>(slack, 0));
  // Nothing is counted or written in memory mode.
  EXPECT_EQ(run.bytesDone, 0u);
  EXPECT_EQ(InputAvailable, 0);
}

INSTANTIATE_TEST_SUITE_P(StagedCounts, InflateInMemory, ::testing::Values(0, 1, 1000, 2047));

}  // namespace
