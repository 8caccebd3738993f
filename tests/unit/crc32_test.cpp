// CRC-32: the standard check values, the table's known entries, and
// piecewise updates giving the same register as one pass.
#include <gtest/gtest.h>

#include <string>

#include "common/crc32.h"
#include "inflate/inflate_state.h"

// The register is a global, so it is preset before each text. Subtracting it from the all-ones
// preset flips every bit, the final step of CRC-32; with no data the register is still the preset
// and the result is 0.
static uint32_t CheckValue(const std::string& data) {
  RunningCrc = CRC32_PRESET;
  Crc32Update(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
  return CRC32_PRESET - RunningCrc;
}

TEST(Crc32, CheckValues) {
  BuildCrc32Table();
  struct Case {
    const char* data;
    uint32_t expected;
  } cases[] = {{"123456789", 0xCBF43926u}, {"", 0u}, {"abc", 0x352441C2u}};
  for (const Case& c : cases) EXPECT_EQ(CheckValue(c.data), c.expected) << c.data;
}

TEST(Crc32, TableEntries) {
  BuildCrc32Table();
  EXPECT_EQ(Crc32Table[0], 0u);
  EXPECT_EQ(Crc32Table[1], 0x77073096u);
  // Index 128 has only its top bit set: seven shifts bring it down to 1, and the eighth step
  // leaves just the polynomial.
  EXPECT_EQ(Crc32Table[128], 0xEDB88320u);
  EXPECT_EQ(Crc32Table[255], 0x2D02EF8Du);
}

TEST(Crc32, PiecewiseUpdateEqualsOnePass) {
  BuildCrc32Table();
  const uint8_t* digits = reinterpret_cast<const uint8_t*>("123456789");
  RunningCrc = CRC32_PRESET;
  Crc32Update(digits, 5);
  Crc32Update(digits + 5, 4);
  uint32_t piecewise = RunningCrc;
  RunningCrc = CRC32_PRESET;
  Crc32Update(digits, 9);
  EXPECT_EQ(piecewise, RunningCrc);
  // A length of zero must leave the register as it was.
  Crc32Update(digits, 0);
  EXPECT_EQ(piecewise, RunningCrc);
}
