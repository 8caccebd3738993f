// The table of the files a run has written (archive/written_files.h): every
// key remembered is found again, among tens of thousands that share its
// table's chains (there are far more keys than chains), and no other is:
// keys are compared whole and exactly, so a prefix, a longer key, another
// case or another key of the same hash is not found. The keys live in a
// few large blocks, not one block each, and forgetting them gives back
// every byte and starts the table afresh.
#include <gtest/gtest.h>

#include <malloc.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "archive/same_file.h"
#include "archive/written_files.h"
#include "platform/posix/posix_hooks.h"

namespace {

constexpr uint32_t MANY_KEYS = 70000;

// The key of file number n, as SameFileKey makes keys; a stack buffer, so
// that making keys takes nothing from the heap.
struct NumberedKey {
  explicit NumberedKey(uint32_t n, const char* extension = "TXT") {
    snprintf(text, sizeof(text), "C:\\OUT\\DIR%u\\FILE%u.%s", n / 100, n, extension);
  }
  char text[64];
};

// Bytes the C library's heap has handed out and not yet taken back.
size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace

TEST(WrittenFiles, EveryKeyRememberedIsFoundAndNoOther) {
  ForgetWrittenFiles();
  EXPECT_FALSE(WrittenBefore(NumberedKey(0).text));
  uint64_t allocations = PosixLocalAllocations();
  for (uint32_t n = 0; n < MANY_KEYS; ++n) RememberWritten(NumberedKey(n).text);
  allocations = PosixLocalAllocations() - allocations;
  uint32_t missing = 0;
  uint32_t found = 0;
  for (uint32_t n = 0; n < MANY_KEYS; ++n) {
    if (!WrittenBefore(NumberedKey(n).text)) ++missing;
    if (WrittenBefore(NumberedKey(n, "TX").text) || WrittenBefore(NumberedKey(n + MANY_KEYS).text)) ++found;
  }
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(found, 0u);
  // The table and blocks of many keys each: a key of 25 to 30 bytes and
  // its header take well under a hundredth of a 32 KB block.
  EXPECT_GE(allocations, 2u);
  EXPECT_LT(allocations, MANY_KEYS / 100);
  ForgetWrittenFiles();
}

TEST(WrittenFiles, KeysAreComparedWholeAndExactly) {
  const std::string longest(SameFileKeyCapacity(OUTPUT_PATH_SIZE) - 1, 'K');
  struct Case {
    const char* what;
    std::vector<std::string> remembered;
    std::string probe;
    bool found;
  };
  const std::vector<Case> cases = {
      {"the key itself", {"C:\\OUT\\A"}, "C:\\OUT\\A", true},
      {"a key it is a prefix of", {"C:\\OUT\\A"}, "C:\\OUT\\AB", false},
      {"a prefix of it", {"C:\\OUT\\AB"}, "C:\\OUT\\A", false},
      {"its folder", {"C:\\OUT\\A"}, "C:\\OUT", false},
      {"another case: the key's own concern, not the table's", {"C:\\OUT\\A"}, "C:\\OUT\\a", false},
      {"the empty key", {""}, "", true},
      {"not the empty key", {"C:\\OUT\\A"}, "", false},
      {"nor after it", {""}, "C:\\OUT\\A", false},
      {"the longest key", {longest}, longest, true},
      {"one byte short of the longest", {longest}, longest.substr(1), false},
      // Two texts of one FNV-1a hash, the table's (written_files.cpp): one
      // chain, one stored hash, and still two keys.
      {"another key of its hash", {"costarring"}, "liquid", false},
      {"both keys of one hash", {"costarring", "liquid"}, "liquid", true},
      {"both keys of one hash, the first", {"liquid", "costarring"}, "liquid", true},
      {"non-ASCII bytes", {"C:\\OUT\\\xC3\x89.TXT"}, "C:\\OUT\\\xC3\x89.TXT", true},
      {"non-ASCII bytes that differ in the last", {"C:\\OUT\\\xC3\x89.TXT"}, "C:\\OUT\\\xC3\x88.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetWrittenFiles();
    for (const std::string& key : c.remembered) RememberWritten(key.c_str());
    EXPECT_EQ(WrittenBefore(c.probe.c_str()), c.found);
    for (const std::string& key : c.remembered) EXPECT_TRUE(WrittenBefore(key.c_str())) << key;
  }
  ForgetWrittenFiles();
}

// Keys of the longest length fill block after block; each is found.
TEST(WrittenFiles, LongestKeysFillBlockAfterBlock) {
  ForgetWrittenFiles();
  std::vector<std::string> keys;
  for (char c = 'A'; c <= 'Z'; ++c) {
    for (char d = 'A'; d <= 'Z'; ++d) keys.push_back(std::string(SameFileKeyCapacity(OUTPUT_PATH_SIZE) - 3, c) + d + c);
  }
  for (const std::string& key : keys) RememberWritten(key.c_str());
  for (const std::string& key : keys) EXPECT_TRUE(WrittenBefore(key.c_str())) << key.substr(key.size() - 2);
  EXPECT_FALSE(WrittenBefore((std::string(SameFileKeyCapacity(OUTPUT_PATH_SIZE) - 2, 'A') + "B").c_str()));
  ForgetWrittenFiles();
}

// Every byte the keys took is given back, and the next key starts a fresh
// table: its chains and its first block.
TEST(WrittenFiles, ForgettingGivesEverythingBack) {
  ForgetWrittenFiles();
  const size_t before = HeapInUse();
  for (uint32_t n = 0; n < MANY_KEYS; ++n) RememberWritten(NumberedKey(n).text);
  const size_t full = HeapInUse();
  ForgetWrittenFiles();
  const size_t after = HeapInUse();
  bool anyFound = false;
  for (uint32_t n = 0; n < MANY_KEYS; ++n) anyFound = anyFound || WrittenBefore(NumberedKey(n).text);
  EXPECT_FALSE(anyFound);
  // Under the sanitizers the C library's heap is not the one in use, and
  // both figures stay as they were; the count of blocks below holds there.
  EXPECT_GE(full, before);
  EXPECT_EQ(after, before);

  uint64_t allocations = PosixLocalAllocations();
  RememberWritten(NumberedKey(1).text);
  EXPECT_EQ(PosixLocalAllocations() - allocations, 2u);
  EXPECT_TRUE(WrittenBefore(NumberedKey(1).text));
  ForgetWrittenFiles();
  ForgetWrittenFiles();   // twice is harmless
  EXPECT_FALSE(WrittenBefore(NumberedKey(1).text));
}
