// The inflater against zlib and libdeflate as compressors: every kind of
// data at every zlib level and strategy, and libdeflate's fastest and
// strongest levels, decoded through the real member input and output
// staging (stream file in, output file out) and compared byte for byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "inflate/inflate_state.h"
#include "support/inflate_support.h"

namespace {

// Pseudo-English: words from a small vocabulary with punctuation and line
// breaks, the kind of data most members hold.
std::vector<uint8_t> TextData(size_t size, uint32_t seed) {
  static const char* words[] = {"the",   "archive", "member", "window", "of",     "and",
                                "deflate", "table", "a",      "folder", "extract", "to",
                                "code",  "length",  "in",     "stream", "byte",    "is"};
  std::mt19937 random(seed);
  std::vector<uint8_t> data;
  while (data.size() < size) {
    std::string word = words[random() % (sizeof(words) / sizeof(words[0]))];
    data.insert(data.end(), word.begin(), word.end());
    uint32_t r = random() % 16;
    data.push_back(r == 0 ? '\n' : r == 1 ? ',' : ' ');
  }
  data.resize(size);
  return data;
}

// Structured binary: little-endian records with slowly changing fields.
std::vector<uint8_t> BinaryData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data;
  uint32_t counter = 0;
  while (data.size() < size) {
    counter += random() % 5;
    uint32_t fields[4] = {counter, counter * 3, static_cast<uint32_t>(random() % 256), 0xFEEDu};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(fields);
    data.insert(data.end(), p, p + sizeof(fields));
  }
  data.resize(size);
  return data;
}

std::vector<uint8_t> RandomData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data(size);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  return data;
}

// Runs of one byte, long and short, which make matches of distance 1.
std::vector<uint8_t> RunData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data;
  while (data.size() < size) {
    uint8_t byte = static_cast<uint8_t>(random() % 4);
    data.insert(data.end(), 1 + random() % 3000, byte);
  }
  data.resize(size);
  return data;
}

struct DataKind {
  const char* name;
  std::vector<uint8_t> (*make)(size_t, uint32_t);
  size_t size;
};

// Parameters print as their names, so that test names and CTest's list
// are short and the same from build to build.
void PrintTo(const DataKind& kind, std::ostream* out) { *out << kind.name; }

const DataKind Kinds[] = {
    {"Empty", TextData, 0},
    {"OneByte", TextData, 1},
    {"TinyText", TextData, 17},
    {"Text", TextData, 100000},
    {"Binary", BinaryData, 90000},
    {"Random", RandomData, 40000},
    {"LongRuns", RunData, 120000},
    {"OneLongRun", [](size_t size, uint32_t) { return std::vector<uint8_t>(size, 'z'); }, 70000},
    {"Text32767", TextData, 32767},
    {"Text32768", TextData, 32768},
    {"Text32769", TextData, 32769},
    {"Text65535", TextData, 65535},
    {"Text65536", TextData, 65536},
    {"Text65537", TextData, 65537},
};

struct Compressor {
  std::string name;
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> compress;
};

void PrintTo(const Compressor& compressor, std::ostream* out) { *out << compressor.name; }

std::vector<Compressor> AllCompressors() {
  std::vector<Compressor> all;
  const struct {
    const char* name;
    int strategy;
  } strategies[] = {{"Default", Z_DEFAULT_STRATEGY},
                    {"Filtered", Z_FILTERED},
                    {"HuffmanOnly", Z_HUFFMAN_ONLY},
                    {"Rle", Z_RLE},
                    {"Fixed", Z_FIXED}};
  for (const auto& s : strategies) {
    for (int level = 0; level <= 9; ++level) {
      int strategy = s.strategy;
      all.push_back({std::string("Zlib") + s.name + "Level" + std::to_string(level),
                     [level, strategy](const std::vector<uint8_t>& d) { return ZlibDeflateRaw(d, level, strategy); }});
    }
  }
  for (int level : {1, 12}) {
    all.push_back({"LibdeflateLevel" + std::to_string(level),
                   [level](const std::vector<uint8_t>& d) { return LibdeflateDeflateRaw(d, level); }});
  }
  return all;
}

class InflateDifferential
    : public ::testing::TestWithParam<std::tuple<DataKind, Compressor>> {};

TEST_P(InflateDifferential, DecodesExactlyTheOriginalBytes) {
  const DataKind& kind = std::get<0>(GetParam());
  const Compressor& compressor = std::get<1>(GetParam());
  std::vector<uint8_t> data = kind.make(kind.size, 1234);
  std::vector<uint8_t> stream = compressor.compress(data);

  PrepareInflaterState(true);
  InflateRun run = InflateThroughFiles(stream);
  EXPECT_EQ(run.unwound, 0);
  EXPECT_EQ(run.result, INFLATE_OK);
  EXPECT_EQ(run.remainingCompressed, 0u);
  ASSERT_EQ(run.output.size(), data.size());
  EXPECT_TRUE(run.output == data);
  // Only whole staging blocks are handed on by the flushes.
  EXPECT_EQ(run.bytesDone, data.size() / 2048 * 2048);
  EXPECT_EQ(run.stagedAtEnd, static_cast<int32_t>(data.size() % 2048));
}

INSTANTIATE_TEST_SUITE_P(
    AllKindsAllCompressors, InflateDifferential,
    ::testing::Combine(::testing::ValuesIn(Kinds), ::testing::ValuesIn(AllCompressors())),
    [](const ::testing::TestParamInfo<InflateDifferential::ParamType>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
