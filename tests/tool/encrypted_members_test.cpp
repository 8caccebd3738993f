// The encrypted-member scan that decides whether extract and test ask for a
// password: it follows the local headers from the ZIP start through its
// read windows (a header inside one, across its end, a little after it,
// far beyond it), passes over spanning markers and data descriptors, and
// looks no further than the first record of another kind or a header the
// file cuts short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/zip_format.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/encrypted_members.h"

namespace {

constexpr uint32_t LOCAL_RECORD_FIXED = 30;   // a local header without its name

ZipMember Sized(const std::string& name, size_t size) {
  ZipMember m;
  m.name = name;
  m.content = Pattern(static_cast<uint32_t>(size));
  return m;
}

ZipMember Encrypted(const std::string& name) {
  ZipMember m = PlainMember(name, "secret text");
  m.password = "pw";
  return m;
}

// Members of varied small sizes over many windows; the one at index
// encrypted (if any) is encrypted.
std::vector<ZipMember> Many(size_t count, size_t encrypted) {
  std::vector<ZipMember> members;
  for (size_t i = 0; i < count; ++i) {
    members.push_back(i == encrypted ? Encrypted("m" + std::to_string(i))
                                     : Sized("m" + std::to_string(i), (i * 37) % 700 + 1));
  }
  return members;
}

// A stored member whose record ends where the next header is to start,
// counted from the file's start; the ZIP data starts after the stand-in.
ZipMember EndingAt(uint64_t nextHeader) {
  const std::string name = "a.bin";
  return Sized(name, nextHeader - STUB_STAND_IN_SIZE - LOCAL_RECORD_FIXED - name.size());
}

std::vector<uint8_t> AfterStandIn(const std::vector<uint8_t>& zip) {
  std::vector<uint8_t> file(STUB_STAND_IN_SIZE, 0xCC);
  Append(file, zip);
  return file;
}

TEST(EncryptedMembers, ScanFollowsTheLocalHeaders) {
  const size_t NONE = SIZE_MAX;
  ZipMember described = Sized("described", 3000);
  described.flags = ZIP_FLAG_DATA_DESCRIPTOR;
  ZipMember overlong = Sized("overlong", 100);
  overlong.compressedSize = 0x7FFFFFFF;
  std::vector<uint8_t> cutShort = LocalRecord(Encrypted("cut"));
  cutShort.resize(LOCAL_RECORD_FIXED - 1);

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint32_t zipStart;
    bool encrypted;
  };
  const std::vector<Case> cases = {
      {"none among many windows", AfterStandIn(BuildZip(Many(2000, NONE))), STUB_STAND_IN_SIZE, false},
      {"the first member", AfterStandIn(BuildZip(Many(2000, 0))), STUB_STAND_IN_SIZE, true},
      {"a member in the middle", AfterStandIn(BuildZip(Many(2000, 1000))), STUB_STAND_IN_SIZE, true},
      {"the last member", AfterStandIn(BuildZip(Many(2000, 1999))), STUB_STAND_IN_SIZE, true},
      {"ZIP data at the file's start", BuildZip(Many(300, 299)), 0, true},
      {"a header across the window's end",
       AfterStandIn(BuildZip({EndingAt(SCAN_WINDOW_SIZE - 10), Encrypted("x")})), STUB_STAND_IN_SIZE, true},
      {"a header just after the window",
       AfterStandIn(BuildZip({EndingAt(SCAN_WINDOW_SIZE + 100), Encrypted("x")})), STUB_STAND_IN_SIZE, true},
      {"a header almost a window after it",
       AfterStandIn(BuildZip({EndingAt(2 * SCAN_WINDOW_SIZE - 2), Encrypted("x")})), STUB_STAND_IN_SIZE, true},
      {"a header far beyond the window",
       AfterStandIn(BuildZip({Sized("big", 5 * SCAN_WINDOW_SIZE), Encrypted("x")})), STUB_STAND_IN_SIZE, true},
      {"after a data descriptor", AfterStandIn(BuildZip({described, Encrypted("x")})), STUB_STAND_IN_SIZE, true},
      {"after a spanning marker", AfterStandIn(Concat({Bytes("PK00"), BuildZip({Encrypted("x")})})),
       STUB_STAND_IN_SIZE, true},
      {"only after the central directory",
       AfterStandIn(Concat({BuildZip({Sized("plain", 10)}), LocalRecord(Encrypted("x"))})), STUB_STAND_IN_SIZE,
       false},
      {"data running past the file's end",
       AfterStandIn(Concat({LocalRecord(overlong), LocalRecord(Encrypted("x"))})), STUB_STAND_IN_SIZE, false},
      {"a header cut short", AfterStandIn(Concat({LocalRecord(Sized("plain", 10)), cutShort})),
       STUB_STAND_IN_SIZE, false},
      {"ZIP start past the file's end", AfterStandIn(BuildZip({Encrypted("x")})), 1000000, false},
  };
  std::string folder = MakeTempFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = folder + "/built.exe";
    WriteFile(path, c.file);
    EXPECT_EQ(HasEncryptedMembers(path, c.zipStart), c.encrypted);
  }
  EXPECT_FALSE(HasEncryptedMembers(folder + "/missing.exe", 0));
}

}  // namespace
