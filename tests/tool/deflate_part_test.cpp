// A chunk's deflate stream made a part that another stream can follow:
// the final mark of its last block cleared, wherever that block starts,
// and an empty stored block appended, which takes the unused bits of the
// last byte or a byte of its own. Exact bytes for hand-made streams; then
// parts of real chunks, compressed at several levels, one after the other
// and closed by a final stream, read back by the program's own inflater
// and by zlib; and the stored blocks of a chunk that does not shrink.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "inflate/inflate_state.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/inflate_support.h"
#include "tools/fardel-sfx/build/deflate_part.h"

namespace {

// "4B 04 00" as bytes.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at < text.size(); at += 3) bytes.push_back(uint8_t(std::stoi(text.substr(at, 2), nullptr, 16)));
  return bytes;
}

struct PartCase {
  const char* label;
  const char* stream;   // hex
  std::string data;     // what it must decode to
  const char* part;     // hex; nullptr: refused, the stream left as it was
};

const PartCase PartCases[] = {
    // One fixed block of "a": 18 bits, 6 unused in the last byte.
    {"one fixed block, six bits left", "4B 04 00", "a", "4A 04 00 00 00 FF FF"},
    {"padding bits that are not zero", "4B 04 FC", "a", "4A 04 00 00 00 FF FF"},
    // Nine-bit literals: 4, 5 and 6 of them end 2, 1 and 0 bits short of a
    // byte's end, too few for the stored block's header.
    {"two bits left", "9B B0 60 C3 01 00", "\x90\xA0\xB0\xC0", "9A B0 60 C3 01 00 00 00 00 FF FF"},
    {"one bit left", "9B B0 60 C3 81 0B 00", "\x90\xA0\xB0\xC0\xD0", "9A B0 60 C3 81 0B 00 00 00 00 FF FF"},
    {"ends on a byte boundary", "9B B0 60 C3 81 0B 0F 00", "\x90\xA0\xB0\xC0\xD0\xE0",
     "9A B0 60 C3 81 0B 0F 00 00 00 00 FF FF"},
    // "a" in a block that is not final, then "b" in the final one, whose
    // header starts at bit 18: inside a byte inflate has already taken.
    {"the final block starts inside a byte", "4A 04 2C 09 00", "ab", "4A 04 28 09 00 00 00 FF FF"},
    {"a final stored block", "01 01 00 FE FF 78", "x", "00 01 00 FE FF 78 00 00 00 FF FF"},
    {"data that differs from the stream's", "4B 04 00", "b", nullptr},
    {"a stream cut short", "4B 04", "a", nullptr},
    {"bytes after the final block", "4B 04 00 00", "a", nullptr},
};

TEST(DeflatePart, TheFinalBlockIsOpenedAndAnEmptyStoredBlockEndsThePart) {
  for (const PartCase& c : PartCases) {
    std::vector<uint8_t> stream = Hex(c.stream);
    bool made = MakeFollowablePart(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size(), stream);
    EXPECT_EQ(made, c.part != nullptr) << c.label;
    EXPECT_EQ(stream, Hex(c.part != nullptr ? c.part : c.stream)) << c.label;
  }
}

// zlib's raw inflate of the whole stream, which must end on its last byte.
std::vector<uint8_t> ZlibInflateRaw(const std::vector<uint8_t>& stream, size_t expected) {
  std::vector<uint8_t> out(expected + 1);
  z_stream z = {};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = uInt(stream.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

struct ChunkSpec {
  size_t size;
  int level;   // 0: stored blocks
};

TEST(DeflatePart, PartsOfRealChunksReadBackAsOneStream) {
  const std::vector<std::vector<ChunkSpec>> members = {
      {{300000, 12}, {250001, 12}, {77777, 12}},
      {{1 << 20, 1}, {65536, 6}, {123457, 0}, {40000, 9}},
      {{70000, 0}, {99999, 10}, {1, 12}},
  };
  std::vector<uint8_t> source = MixedData(2u << 20);
  for (size_t member = 0; member < members.size(); ++member) {
    std::vector<uint8_t> stream, expected;
    size_t at = 0;
    for (size_t index = 0; index < members[member].size(); ++index) {
      const ChunkSpec& chunk = members[member][index];
      std::vector<uint8_t> data(source.begin() + at, source.begin() + at + chunk.size);
      at += chunk.size;
      bool last = index + 1 == members[member].size();
      std::vector<uint8_t> part;
      if (chunk.level == 0) {
        AppendStoredBlocks(data.data(), data.size(), last, part);
      } else {
        part = LibdeflateDeflateRaw(data, chunk.level);
        if (!last) {
          ASSERT_TRUE(MakeFollowablePart(data.data(), data.size(), part)) << member << "/" << index;
        }
      }
      stream.insert(stream.end(), part.begin(), part.end());
      expected.insert(expected.end(), data.begin(), data.end());
    }
    PrepareInflaterState(true);
    InflateRun run = InflateThroughFiles(stream);
    EXPECT_EQ(run.result, INFLATE_OK) << member;
    EXPECT_TRUE(run.output == expected) << member;
    EXPECT_TRUE(ZlibInflateRaw(stream, expected.size()) == expected) << member;
  }
}

TEST(DeflatePart, StoredBlocksHoldAtMost65535BytesEach) {
  struct Case {
    const char* label;
    size_t size;
    bool final;
    std::vector<std::pair<size_t, std::string>> headers;   // where each block's header lies, and its bytes
  };
  const Case cases[] = {
      {"three bytes, final", 3, true, {{0, "01 03 00 FC FF"}}},
      {"nothing, final", 0, true, {{0, "01 00 00 FF FF"}}},
      {"one block full, not final", 65535, false, {{0, "00 FF FF 00 00"}}},
      {"two blocks, the second final", 70000, true, {{0, "00 FF FF 00 00"}, {65540, "01 71 11 8E EE"}}},
  };
  std::vector<uint8_t> source = MixedData(70000);
  for (const Case& c : cases) {
    std::vector<uint8_t> out = {0xAA};   // blocks are appended behind what is there
    AppendStoredBlocks(source.data(), c.size, c.final, out);
    ASSERT_EQ(out.size(), 1 + c.size + 5 * c.headers.size()) << c.label;
    std::vector<uint8_t> data;
    size_t at = 1;
    for (size_t index = 0; index < c.headers.size(); ++index) {
      EXPECT_EQ(c.headers[index].first + 1, at) << c.label;
      std::vector<uint8_t> header(out.begin() + at, out.begin() + at + 5);
      EXPECT_EQ(header, Hex(c.headers[index].second)) << c.label;
      size_t length = header[1] | header[2] << 8;
      data.insert(data.end(), out.begin() + at + 5, out.begin() + at + 5 + length);
      at += 5 + length;
    }
    EXPECT_TRUE(std::equal(data.begin(), data.end(), source.begin())) << c.label;
  }
}

}  // namespace
