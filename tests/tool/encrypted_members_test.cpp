// The encrypted-member scan that decides whether extract and test ask for a
// password: it follows the local headers from the ZIP start as the run
// meets them (a header inside a read window, across its end, a little
// after it, far beyond it), passes over spanning markers, data
// descriptors and central directory headers, and looks no further than
// the end record, a record the run stops at or a header the file cuts
// short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sfx_header.h"
#include "common/zip_format.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/bounded_file.h"
#include "tools/fardel-sfx/unpack/encrypted_members.h"

namespace {

constexpr uint32_t LOCAL_RECORD_FIXED = 30;   // a local header without its name
// Positions near which a header is put: the bounded reads' windows.
constexpr uint64_t BLOCK_SIZE = BOUNDED_READ_WINDOW;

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

// Members of varied small sizes over many blocks; the one at index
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

SfxHeaderRecord HeaderAt(uint32_t zipStart, uint32_t flags) {
  SfxHeaderRecord header{};
  header.ZipStart = zipStart;
  header.Flags = flags;
  return header;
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
  // The run's own rules: central directory headers before the end record
  // are passed over, a spanning signature passes only in a spanned
  // archive, and a member the run stops at ends the scan.
  ZipMember plain = Sized("plain", 10);
  ZipMember unknownMethod = Sized("odd.bin", 10);
  unknownMethod.method = 99;
  std::vector<uint8_t> local = LocalRecord(plain);
  std::vector<uint8_t> central = CentralRecord(plain, 0);
  std::vector<uint8_t> spanning = {'P', 'K', 7, 8};
  const uint32_t spannedProgram = SFX_FLAG_SPANNED | SFX_FLAG_EXE_VOLUMES;

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint32_t zipStart;
    bool encrypted;
    uint32_t flags = 0;
  };
  const std::vector<Case> cases = {
      {"none among many blocks", AfterStandIn(BuildZip(Many(2000, NONE))), STUB_STAND_IN_SIZE, false},
      {"the first member", AfterStandIn(BuildZip(Many(2000, 0))), STUB_STAND_IN_SIZE, true},
      {"a member in the middle", AfterStandIn(BuildZip(Many(2000, 1000))), STUB_STAND_IN_SIZE, true},
      {"the last member", AfterStandIn(BuildZip(Many(2000, 1999))), STUB_STAND_IN_SIZE, true},
      {"ZIP data at the file's start", BuildZip(Many(300, 299)), 0, true},
      {"a header across a block's end",
       AfterStandIn(BuildZip({EndingAt(BLOCK_SIZE - 10), Encrypted("x")})), STUB_STAND_IN_SIZE, true},
      {"a header just after a block",
       AfterStandIn(BuildZip({EndingAt(BLOCK_SIZE + 100), Encrypted("x")})), STUB_STAND_IN_SIZE, true},
      {"a header almost a block after it",
       AfterStandIn(BuildZip({EndingAt(2 * BLOCK_SIZE - 2), Encrypted("x")})), STUB_STAND_IN_SIZE, true},
      {"a header far beyond a block",
       AfterStandIn(BuildZip({Sized("big", 5 * BLOCK_SIZE), Encrypted("x")})), STUB_STAND_IN_SIZE, true},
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
      {"after a central directory header, before the end record",
       AfterStandIn(Concat({local, central, LocalRecord(Encrypted("x")),
                            EndRecord(1, uint32_t(central.size()), uint32_t(local.size()))})),
       STUB_STAND_IN_SIZE, true},
      {"after a spanning signature in an archive not spanned",
       AfterStandIn(Concat({spanning, BuildZip({Encrypted("x")})})), STUB_STAND_IN_SIZE, false},
      {"after a spanning signature in a spanned archive", AfterStandIn(Concat({spanning, BuildZip({Encrypted("x")})})),
       STUB_STAND_IN_SIZE, true, spannedProgram},
      {"after a member of a method the run does not unpack",
       AfterStandIn(BuildZip({unknownMethod, Encrypted("x")})), STUB_STAND_IN_SIZE, false},
  };
  std::string folder = MakeTempFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = folder + "/built.exe";
    WriteFile(path, c.file);
    EXPECT_EQ(HasEncryptedMembers(path, HeaderAt(c.zipStart, c.flags), nullptr), c.encrypted);
  }
  EXPECT_FALSE(HasEncryptedMembers(folder + "/missing.exe", HeaderAt(0, 0), nullptr));
}

}  // namespace
