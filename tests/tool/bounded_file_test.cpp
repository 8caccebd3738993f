// The tool's bounded reader (tools/fardel-sfx/shared/bounded_file.h): two
// windows on one open file, read in turn as the directory match reads the
// central directory and the local headers, give the file's own bytes at
// every offset, whether a read falls inside a window, runs over its end
// (the window moves), is larger than a window or ends at the file's end;
// a read past the end fails and leaves the other window as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/shared/bounded_file.h"

namespace {

struct Read {
  const char* what;
  bool second;       // through the second window, else the first
  uint64_t offset;
  size_t count;
  bool holds;        // the file holds every byte asked for
};

}  // namespace

TEST(BoundedFile, TwoWindowsReadInTurnGiveTheFilesBytes) {
  constexpr uint64_t W = BOUNDED_READ_WINDOW;
  const std::vector<uint8_t> bytes = Noise(3 * W + 100, 7);
  const uint64_t size = bytes.size();
  const std::vector<Read> reads = {
      {"the first bytes", false, 0, 30, true},
      {"the last bytes, through the other window", true, size - 22, 22, true},
      {"inside the first window again", false, 30, 200, true},
      {"over the first window's end: it moves", false, W - 10, 46, true},
      {"the other window has stayed at the end", true, size - 40, 18, true},
      {"exactly a window's size", false, W, W, true},
      {"more than a window, read through", true, 5, W + 1, true},
      {"up to the file's end", false, size - W + 3, W - 3, true},
      {"one byte past the end", true, size - 5, 6, false},
      {"at the end, nothing", false, size, 0, true},
      {"after the failed read, the second window reads on", true, 2 * W - 1, 2, true},
      {"back before the first window", false, 1, 3, true},
  };
  std::string path = MakeTempFolder() + "/bytes.bin";
  WriteFile(path, bytes);
  BoundedFile file;
  ASSERT_TRUE(OpenBoundedFile(path, &file));
  ASSERT_EQ(file.size, size);
  BoundedFile second = SecondWindow(file);
  for (const Read& read : reads) {
    SCOPED_TRACE(read.what);
    std::vector<uint8_t> got(read.count, 0xEE);
    EXPECT_EQ(ReadAt(read.second ? second : file, read.offset, got.data(), read.count), read.holds);
    if (!read.holds) continue;
    EXPECT_EQ(got, std::vector<uint8_t>(bytes.begin() + read.offset, bytes.begin() + read.offset + read.count));
  }
  CloseBoundedFile(file);
}
