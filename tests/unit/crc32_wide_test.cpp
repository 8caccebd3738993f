// CRC-32 updates long enough for the 16-byte fold give the register of a
// bit-by-bit computation, for every length around the fold's thresholds,
// at every alignment, and when split into pieces.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/crc32.h"
#include "inflate/inflate_state.h"

namespace {

// Works on the bare register, with neither preset nor final inversion, so its result compares
// directly with RunningCrc and can start from any value.
uint32_t BitByBit(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ CRC32_POLYNOMIAL : crc >> 1;
  }
  return crc;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  // With a fixed seed the generator gives the same bytes on every run, so a failing offset and
  // length can be reproduced.
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Passes the register in and out as a value, which lets a caller chain pieces although the update
// itself works on the global.
uint32_t Update(uint32_t crc, const uint8_t* data, size_t length) {
  RunningCrc = crc;
  Crc32Update(data, static_cast<uint32_t>(length));
  return RunningCrc;
}

}  // namespace

TEST(Crc32Wide, EveryLengthAndAlignmentMatchesBitByBit) {
  BuildCrc32Table();
  std::vector<uint8_t> data = RandomBytes(400, 1);
  for (size_t offset = 0; offset < 16; ++offset) {
    // The step grows with the length: 0 to 64 are all tried, then 66, 68 and so on to 128, then
    // 131. Short lengths are covered densely without running every long one.
    for (size_t length = 0; length + offset <= data.size(); length += 1 + length / 64) {
      EXPECT_EQ(Update(0x9E3779B9u, data.data() + offset, length),
                BitByBit(0x9E3779B9u, data.data() + offset, length))
          << "offset " << offset << " length " << length;
    }
  }
}

TEST(Crc32Wide, StagingBlocksInPiecesMatchOnePass) {
  BuildCrc32Table();
  // 6221 bytes make three full blocks and a last piece of 77, so the end is not a multiple of 16.
  std::vector<uint8_t> data = RandomBytes(3 * 2048 + 77, 2);
  uint32_t pieces = CRC32_PRESET;
  for (size_t at = 0; at < data.size(); at += 2048) {
    size_t length = std::min<size_t>(2048, data.size() - at);
    pieces = Update(pieces, data.data() + at, length);
  }
  EXPECT_EQ(pieces, BitByBit(CRC32_PRESET, data.data(), data.size()));
}

TEST(Crc32Wide, ZerosAndOnesMatchBitByBit) {
  BuildCrc32Table();
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
    std::vector<uint8_t> data(2048, fill);
    EXPECT_EQ(Update(CRC32_PRESET, data.data(), data.size()),
              BitByBit(CRC32_PRESET, data.data(), data.size()));
    // From a zero register, zero bytes must leave zero.
    EXPECT_EQ(Update(0, data.data(), data.size()), BitByBit(0, data.data(), data.size()));
  }
}
