// The same-file key of a path (archive/same_file.h): its components as
// Windows takes them (trailing dots and blanks dropped, empty components
// and those of dots and blanks only passed over), joined by "\", each
// character upper-cased by its simple mapping, nothing normalised or
// expanded. Two paths are one file on Windows when their keys are equal.
// A key is cut between characters at its capacity, never overrun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "archive/same_file.h"
#include "support/host_fixture.h"

namespace {

std::string KeyOf(const std::string& path, uint32_t capacity = SameFileKeyCapacity(OUTPUT_PATH_SIZE)) {
  std::vector<char> key(capacity + 16, '#');
  SameFileKey(path.c_str(), key.data(), capacity);
  for (uint32_t i = capacity; i < key.size(); ++i) EXPECT_EQ(key[i], '#') << path;
  return key.data();
}

}  // namespace

TEST(SameFileKey, PathsBecomeTheirKeys) {
  struct Case {
    std::string path;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"C:\\OUT\\readme.txt", "C:\\OUT\\README.TXT"},
      {"C:/OUT/readme.txt", "C:\\OUT\\README.TXT"},
      {"C:\\OUT\\readme.txt.", "C:\\OUT\\README.TXT"},
      {"C:\\OUT\\readme.txt ", "C:\\OUT\\README.TXT"},
      {"C:\\OUT\\readme.txt. . ..", "C:\\OUT\\README.TXT"},
      {"C:\\OUT\\a.\\readme.txt", "C:\\OUT\\A\\README.TXT"},
      {"C:\\OUT\\a \\readme.txt", "C:\\OUT\\A\\README.TXT"},
      {"C:\\OUT\\.\\x.txt", "C:\\OUT\\X.TXT"},
      {"C:\\OUT\\. .\\x.txt", "C:\\OUT\\X.TXT"},
      {"C:\\OUT\\\\\\x.txt", "C:\\OUT\\X.TXT"},
      {"C:\\OUT\\x.txt\\", "C:\\OUT\\X.TXT"},
      {"\\\\srv\\share\\x", "SRV\\SHARE\\X"},
      {" x\\ y", " X\\ Y"},                        // leading blanks stay
      {".profile", ".PROFILE"},                    // and leading dots
      {"a.b.c", "A.B.C"},
      {"", ""},
      {"...", ""},
      // Characters outside ASCII: simple upper case, one for one.
      {"\xC3\xA9.txt", "\xC3\x89.TXT"},
      {"\xC3\x89.TXT", "\xC3\x89.TXT"},
      {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E"},      // sharp s has no simple upper case
      {"\xCF\x83\xCF\x82", "\xCE\xA3\xCE\xA3"},      // both sigmas
      {"\xC7\x86", "\xC7\x84"},                      // dz with caron: its capital, not its title case
      {"\xC5\xBF", "S"},                             // long s
      {"\xC4\xB1", "I"},                             // dotless i
      {"\xD1\x80\xD1\x83\xD1\x81", "\xD0\xA0\xD0\xA3\xD0\xA1"},
      {"\xEF\xBD\x86\xEF\xBD\x95", "\xEF\xBC\xA6\xEF\xBC\xB5"},   // full-width letters
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},   // no case
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},      // Deseret, outside the Basic Multilingual Plane
      {"\xC9\x90", "\xE2\xB1\xAF"},                  // turned a: two bytes upper-case to three
      {"caf\xFF.txt", "CAF\xFF.TXT"},                // a byte that is no character stands for itself
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOf(c.path), c.key) << c.path;
}

TEST(SameFileKey, KeysFitTheirCapacity) {
  // A path of the longest output length, every character one that grows
  // by half when upper-cased, fills the capacity exactly.
  const std::string turned = "\xC9\x90";
  const std::string path = Repeat(turned, (OUTPUT_PATH_SIZE - 1) / 2);
  EXPECT_EQ(KeyOf(path), Repeat("\xE2\xB1\xAF", (OUTPUT_PATH_SIZE - 1) / 2));
  struct Case {
    std::string path;
    uint32_t capacity;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"abc", 4, "ABC"},
      {"abc", 3, "AB"},
      {"\xC3\xA9\xC3\xA9", 5, "\xC3\x89\xC3\x89"},
      // The path is cut to the capacity before it is upper-cased: a
      // character cut there stays a stray byte of the key.
      {"\xC3\xA9\xC3\xA9", 4, "\xC3\x89\xC3"},
      {turned + turned, 7, "\xE2\xB1\xAF\xE2\xB1\xAF"},
      {turned + turned, 6, "\xE2\xB1\xAF"},
      {"a\\b", 2, "A"},
      {"x", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOf(c.path, c.capacity), c.key) << c.path << " in " << c.capacity;
}
