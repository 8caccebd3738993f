// The fuzz targets' findings, fixed, each kept as a unit case: the key
// stream byte at key values whose 16-bit product overflowed a promoted
// int, and the saved inputs of the findings (a failed envelope check that
// kept its block, a covered region far past the file's end, a folder
// message cut at the message buffer's end) replayed as whole runs of the
// host tool's kind, with the end each must have.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "archive/archive_state.h"
#include "support/host_fixture.h"
#include "support/malformed_outcomes.h"
#include "support/malformed_runner.h"

namespace {

// Bits 8 to 15 of the 16-bit product, in 64-bit arithmetic.
uint8_t ExpectedStreamByte(uint32_t key2) {
  uint64_t temp = (key2 & 0xFFFF) | 2;
  return static_cast<uint8_t>(((temp * (temp ^ 1)) & 0xFFFF) >> 8);
}

struct SavedInput {
  const char* file;      // below tests/fuzz/corpus
  const char* outcome;   // how the run ends
};

const SavedInput SavedInputs[] = {
    {"envelope/regress-crc-block-released.exe", "stopped: header corrupt"},
    {"envelope/regress-covered-region-past-end.exe", "stopped: header corrupt"},
    {"unpack/encrypted.exe", "stopped: 6 wrong password"},
    {"unpack/regress-cut-folder-message.exe", "stopped: 31 cannot create folder"},
};

}  // namespace

TEST(FuzzFindings, KeyStreamByteIsTheMiddleOfTheSixteenBitProduct) {
  const uint32_t keys[] = {0x00000000, 0x0000CDF6, 0x0000CDF4, 0x0000FFFF, 0x0000FFFD, 0x12348000,
                           0xFFFF7FFF, 0xDEADBEEF, 0x34567890, 0xFFFFFFFF};
  for (uint32_t key : keys) {
    Key2 = key;
    EXPECT_EQ(DecryptByte(), ExpectedStreamByte(key)) << std::hex << key;
  }
}

TEST(FuzzFindings, SavedInputsEndAsTheyShould) {
  std::string target = MakeTempFolder();
  for (const SavedInput& saved : SavedInputs) {
    std::string file = std::string(FARDEL_SOURCE_DIR) + "/tests/fuzz/corpus/" + saved.file;
    BuiltFileRun run = RunBuiltFile(file, target, "not the password");
    EXPECT_EQ(OutcomeName(run, file, target), saved.outcome) << saved.file;
  }
}
