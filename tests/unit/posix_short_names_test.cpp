// The host's stand-in for the short (8.3) names of Windows
// (PosixSetShortName): a probe of a file's alias, in any case, finds the
// file and reports it under its long name, as FindFirstFile does; an alias
// of a file that is not there, of a folder, or in another folder finds
// nothing. The aliases are kept in a fixed number of slots and forgotten
// together.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix_hooks.h"
#include "support/unzip_support.h"

namespace {

struct Probe {
  const char* path;
  int found;
  std::string name;   // reported when found
  uint32_t attributes;
};

void ExpectProbes(const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.path);
    char name[FOUND_NAME_CAPACITY] = "unchanged";
    uint32_t attributes = 0xFFFF;
    EXPECT_EQ(PlatformFindFirst(p.path, name, &attributes), p.found);
    if (p.found != 0) {
      EXPECT_EQ(std::string(name), p.name);
      EXPECT_EQ(attributes, p.attributes);
    }
  }
}

}  // namespace

TEST(PosixShortNames, AnAliasFindsItsFileUnderTheLongName) {
  PrepareUnzip();
  PlaceFile("OUT/longfilename.txt", "long");
  std::filesystem::create_directories(OnDriveC("OUT/Long Folder"));
  const std::string out = OnDriveC("OUT");
  ASSERT_TRUE(PosixSetShortName(out.c_str(), "LONGFI~1.TXT", "longfilename.txt"));
  ASSERT_TRUE(PosixSetShortName(out.c_str(), "LONGFO~1", "Long Folder"));
  ASSERT_TRUE(PosixSetShortName(out.c_str(), "MISSIN~1.TXT", "missing name.txt"));
  ExpectProbes({
      {"C:\\OUT\\LONGFI~1.TXT", 1, "longfilename.txt", 0},
      {"C:/OUT/longfi~1.txt", 1, "longfilename.txt", 0},
      {"C:\\OUT\\longfilename.txt", 1, "longfilename.txt", 0},
      {"C:\\OUT\\MISSIN~1.TXT", 0, "", 0},
      {"C:\\OUT\\LONGFO~1", 0, "", 0},
      {"C:\\OUT\\Long Folder", 1, "Long Folder", ATTRIBUTE_DIRECTORY},
      {"C:\\LONGFI~1.TXT", 0, "", 0},
      {"C:\\OUT\\sub\\LONGFI~1.TXT", 0, "", 0},
      {"C:\\OUT\\LONGFI~1.TX", 0, "", 0},
  });
  PosixForgetShortNames();
  ExpectProbes({{"C:\\OUT\\LONGFI~1.TXT", 0, "", 0}, {"C:\\OUT\\longfilename.txt", 1, "longfilename.txt", 0}});
}

TEST(PosixShortNames, SlotsAreFixedAndFreedTogether) {
  PrepareUnzip();
  PlaceFile("OUT/name 8.txt", "eight");
  const std::string out = OnDriveC("OUT");
  for (int slot = 0; slot < POSIX_SHORT_NAME_SLOTS; ++slot) {
    std::string alias = "NAME~" + std::to_string(slot) + ".TXT";
    std::string longName = "name " + std::to_string(slot) + ".txt";
    EXPECT_TRUE(PosixSetShortName(out.c_str(), alias.c_str(), longName.c_str())) << slot;
  }
  EXPECT_FALSE(PosixSetShortName(out.c_str(), "NAME~8.TXT", "name 8.txt"));
  ExpectProbes({{"C:\\OUT\\NAME~8.TXT", 0, "", 0}});
  PosixForgetShortNames();
  EXPECT_TRUE(PosixSetShortName(out.c_str(), "NAME~8.TXT", "name 8.txt"));
  ExpectProbes({{"C:\\OUT\\NAME~8.TXT", 1, "name 8.txt", 0}});
  PosixForgetShortNames();
}
