// Damaged archives by the hundred: a good archive with bytes flipped or cut
// short at random (a fixed seed, so every run is the same). Whatever the
// damage, the run completes or stops with a stop box, closes its output
// file, and writes nothing outside the target folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "support/unzip_support.h"

namespace {

std::vector<std::string> EntriesBelow(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    entries.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<uint8_t> BaseArchive() {
  std::vector<ZipMember> members(5);
  members[0].name = "docs/";
  members[1].name = "docs/read.me";
  members[1].content = Bytes("stored text\n");
  members[2].name = "docs/deep/packed.txt";
  members[2].content = Pattern(6000);
  members[2].method = ZIP_METHOD_DEFLATED;
  members[3].name = "secret.bin";
  members[3].content = Pattern(300);
  members[3].password = "pw";
  members[3].method = ZIP_METHOD_DEFLATED;
  members[4].name = "later.txt";
  members[4].content = Bytes("after the secret\n");
  members[4].flags = ZIP_FLAG_DATA_DESCRIPTOR;
  return BuildZip(members, "comment");
}

}  // namespace

TEST(WalkerMutations, DamageNeverLeadsOutOfTheTarget) {
  const std::vector<uint8_t> base = BaseArchive();
  uint32_t state = 20240506;
  auto next = [&state](uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  constexpr int ROUNDS = 400;
  for (int round = 0; round < ROUNDS; ++round) {
    std::vector<uint8_t> damaged = base;
    if (round % 4 == 3) {
      damaged.resize(next(static_cast<uint32_t>(base.size())));
    } else {
      for (uint32_t flips = 1 + next(3); flips > 0; --flips) {
        damaged[next(static_cast<uint32_t>(damaged.size()))] ^= static_cast<uint8_t>(1 + next(255));
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    std::string drive = PrepareUnzip();
    UsePassword("pw");
    std::string parent = std::filesystem::path(drive).parent_path().string();
    size_t besideBefore = std::distance(std::filesystem::directory_iterator(parent), {});
    UnzipRun run = RunUnzip(damaged);
    // Unanswered overwrite questions count as No, so nothing cancels: the
    // run completes, or ends with a stop box.
    if (run.code != RUN_COMPLETED) {
      EXPECT_EQ(run.code, UNWIND_FAILED);
      ASSERT_FALSE(run.boxes.empty());
      EXPECT_EQ(run.boxes.back().type, MB_STOP_ICON);
    }
    EXPECT_EQ(OutputFile, 0);
    EXPECT_EQ(UnzipRunning, 0u);
    for (const std::string& entry : EntriesBelow(drive)) {
      EXPECT_TRUE(entry == "SETUP.EXE" || entry == "OUT" || entry.rfind("OUT/", 0) == 0) << entry;
    }
    EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(parent), {})), besideBefore);
  }
}
