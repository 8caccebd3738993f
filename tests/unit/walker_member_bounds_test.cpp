// Members that reach beyond what their records say: a local header hidden
// inside another member's data (behind a deflate stream that ends early,
// or as the data of a folder entry) is never unpacked, because the walk
// goes on exactly at the end of each member's compressed size. Each row
// lists every file the run leaves below C:\OUT.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "support/unzip_support.h"

namespace {

// The member's data as given, with sizes that cover all of it.
ZipMember WithData(ZipMember m, std::vector<uint8_t> data) {
  m.compressedSize = static_cast<uint32_t>(data.size());
  m.data = std::move(data);
  return m;
}

// data padded with zeros to size bytes, then more behind it.
std::vector<uint8_t> PaddedTo(std::vector<uint8_t> data, size_t size, const std::vector<uint8_t>& more) {
  data.resize(size, 0);
  Append(data, more);
  return data;
}

// An archive whose central directory lists only listed: the local records
// as given, then the directory and the end record.
std::vector<uint8_t> ZipOf(const std::vector<ZipMember>& members, const std::vector<ZipMember>& listed) {
  std::vector<uint8_t> zip;
  for (const ZipMember& m : members) Append(zip, LocalRecord(m));
  uint32_t directoryAt = static_cast<uint32_t>(zip.size());
  for (const ZipMember& m : listed) Append(zip, CentralRecord(m, STUB_STAND_IN_SIZE));
  Append(zip, EndRecord(static_cast<uint16_t>(listed.size()), static_cast<uint32_t>(zip.size()) - directoryAt,
                        STUB_STAND_IN_SIZE + directoryAt));
  return zip;
}

// Every file and folder below C:\OUT, relative to it, folders with "/".
std::set<std::string> TreeBelowOut() {
  std::set<std::string> found;
  std::string out = OnDriveC("OUT");
  if (!std::filesystem::exists(out)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
    std::string relative = std::filesystem::relative(entry.path(), out).string();
    found.insert(entry.is_directory() ? relative + "/" : relative);
  }
  return found;
}

}  // namespace

TEST(WalkerMemberBounds, NoMemberHidesInsideAnother) {
  const std::string realText = "the real content\n";
  const std::vector<uint8_t> stream = DeflateRaw(Bytes(realText));
  const std::vector<uint8_t> hidden = LocalRecord(PlainMember("hidden.txt", "smuggled in\n"));
  const std::vector<uint8_t> evilSetup = LocalRecord(PlainMember("setup.bat", "del /q *.*\n"));
  const ZipMember after = PlainMember("after.txt", "listed after\n");

  // The first input block ends at 2048 bytes of data: there the file
  // position stood once the short stream had been decoded.
  ZipMember real = WithData(PlainMember("real.txt", realText), PaddedTo(stream, IO_BLOCK_SIZE, hidden));
  real.method = ZIP_METHOD_DEFLATED;
  ZipMember farther = WithData(PlainMember("real.txt", realText), PaddedTo(stream, 3 * IO_BLOCK_SIZE + 5, hidden));
  farther.method = ZIP_METHOD_DEFLATED;
  ZipMember setup = WithData(PlainMember("setup.bat", "echo real\n"), {});
  setup.method = ZIP_METHOD_DEFLATED;
  setup = WithData(setup, PaddedTo(DeflateRaw(setup.content), IO_BLOCK_SIZE, evilSetup));
  // Block type 3: the stream stops at once, writes nothing, and nothing
  // has the CRC-32 0 the header claims.
  ZipMember broken = WithData(PlainMember("empty.bin", ""), PaddedTo({0x07, 0x00}, IO_BLOCK_SIZE, hidden));
  broken.method = ZIP_METHOD_DEFLATED;
  broken.crc = 0;
  ZipMember folder = WithData(PlainMember("docs/", ""), hidden);
  folder.uncompressedSize = 8;
  ZipMember encrypted = PlainMember("secret.txt", realText);
  encrypted.method = ZIP_METHOD_DEFLATED;
  encrypted.password = "pw";
  encrypted = WithData(encrypted, Concat({EncryptTraditional("pw", PaddedTo(stream, IO_BLOCK_SIZE, {}),
                                                          static_cast<uint8_t>(Crc32Of(Bytes(realText)) >> 24)),
                                       hidden}));

  struct Case {
    const char* what;
    std::vector<uint8_t> zip;
    std::set<std::string> tree;   // everything below C:\OUT afterwards
    const char* password = nullptr;
    std::string box = "";         // the stop box; empty for none
  };
  const std::vector<Case> cases = {
      {"a local header where the first input block of a short stream ends",
       ZipOf({real, after}, {real, after}), {"real.txt", "after.txt"}},
      {"a local header blocks behind a short stream", ZipOf({farther, after}, {farther, after}),
       {"real.txt", "after.txt"}},
      {"a second setup.bat with other content", ZipOf({setup}, {setup}), {"setup.bat"}},
      {"a damaged stream that writes nothing and matches CRC-32 0", ZipOf({broken, after}, {broken, after}),
       {"empty.bin", "after.txt"}},
      {"a folder entry that claims unpacked bytes, with a local header as its data",
       ZipOf({folder, after}, {folder, after}), {}, nullptr,
       "Invalid ZIP header.  Possible cause: file transfer error."},
      {"an encrypted member: the rest after its short stream", ZipOf({encrypted, after}, {encrypted, after}),
       {"secret.txt", "after.txt"}, "pw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    OverwriteDefault = 1;   // a second setup.bat would replace the first without a question
    if (c.password != nullptr) UsePassword(c.password);
    UnzipRun run = RunUnzip(c.zip);
    EXPECT_EQ(run.code, c.box.empty() ? RUN_COMPLETED : UNWIND_FAILED);
    std::vector<std::string> boxes;
    for (const RecordedBox& box : run.boxes) boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(run.fileCount, c.tree.size());
    EXPECT_EQ(TreeBelowOut(), c.tree);
    for (const std::string& name : c.tree) {
      if (name == "real.txt" || name == "secret.txt") { EXPECT_EQ(ReadFile(OnDriveC("OUT/" + name)), Bytes(realText)); }
    }
    if (c.tree.count("setup.bat")) { EXPECT_EQ(ReadFile(OnDriveC("OUT/setup.bat")), Bytes("echo real\n")); }
    if (c.tree.count("after.txt")) { EXPECT_EQ(ReadFile(OnDriveC("OUT/after.txt")), Bytes("listed after\n")); }
  }
}

namespace {

// An extra field block: its id, its length, its data.
std::vector<uint8_t> ExtraBlock(uint16_t id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> block = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8)};
  Append(block, data);
  return block;
}

// The ZIP64 block with both sizes as 64-bit values.
std::vector<uint8_t> Zip64Block(uint64_t unpacked, uint64_t packed) {
  std::vector<uint8_t> data;
  for (uint64_t value : {unpacked, packed}) {
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  return ExtraBlock(EXTRA_ID_ZIP64, data);
}

ZipMember Marked(ZipMember m, bool packed, bool unpacked, std::vector<uint8_t> extra) {
  uint32_t storedSize = static_cast<uint32_t>(StoredData(m).size());
  uint32_t size = static_cast<uint32_t>(m.content.size());
  if (packed) m.compressedSize = ZIP64_SIZE_MARK;
  if (unpacked) m.uncompressedSize = ZIP64_SIZE_MARK;
  m.extra = extra.empty() ? Zip64Block(size, storedSize) : std::move(extra);
  return m;
}

}  // namespace

// A ZIP64 member ends the run with message 41 before anything is made for
// it; what came before stays. A ZIP64 block with sizes that need none, or
// a size of 0xFFFFFFFF with no ZIP64 block, is no ZIP64 member.
TEST(WalkerMemberBounds, Zip64MembersAreRefusedBeforeTheirFileExists) {
  const std::string zip64 =
      "This Zip file uses ZIP64 extensions, which this self-extractor does not support.  Use another Zip utility.";
  const ZipMember first = PlainMember("first.txt", "kept on disk\n");
  ZipMember big = PlainMember("big.bin", std::string(300, 'b'));
  big.method = ZIP_METHOD_DEFLATED;
  const std::vector<uint8_t> timestamp = ExtraBlock(0x5455, {0x01, 0x00, 0x00, 0x00, 0x00});
  ZipMember plainBlock = big;
  plainBlock.extra = Zip64Block(big.content.size(), StoredData(big).size());
  ZipMember noBlock = big;
  noBlock.uncompressedSize = ZIP64_SIZE_MARK;
  noBlock.extra = timestamp;
  ZipMember cutBlock = big;   // a block head that claims more than the field: no ZIP64 block in it
  cutBlock.uncompressedSize = ZIP64_SIZE_MARK;
  cutBlock.extra = {0x99, 0x99, 0x40, 0x00, 0x01, 0x00, 0x10, 0x00};
  ZipMember folder = PlainMember("docs/", "");

  struct Case {
    const char* what;
    ZipMember member;
    std::set<std::string> tree;   // everything below C:\OUT afterwards
    bool refused;
  };
  const std::vector<Case> cases = {
      {"compressed size 0xFFFFFFFF", Marked(big, true, false, {}), {"first.txt"}, true},
      {"uncompressed size 0xFFFFFFFF", Marked(big, false, true, {}), {"first.txt"}, true},
      {"both sizes 0xFFFFFFFF", Marked(big, true, true, {}), {"first.txt"}, true},
      {"the ZIP64 block behind another block", Marked(big, true, true, Concat({timestamp, Zip64Block(300, 0)})),
       {"first.txt"}, true},
      {"a folder entry", Marked(folder, true, true, {}), {"first.txt"}, true},
      {"a ZIP64 block with sizes that need none", plainBlock, {"first.txt", "big.bin"}, false},
      {"a size of 0xFFFFFFFF and no ZIP64 block", noBlock, {"first.txt", "big.bin"}, false},
      {"a size of 0xFFFFFFFF and a block that runs past the field", cutBlock, {"first.txt", "big.bin"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    UnzipRun run = RunUnzip(BuildZip({first, c.member}));
    EXPECT_EQ(run.code, c.refused ? UNWIND_FAILED : RUN_COMPLETED);
    std::vector<std::string> boxes;
    for (const RecordedBox& box : run.boxes) boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.refused ? std::vector<std::string>{zip64} : std::vector<std::string>{});
    if (c.refused) { EXPECT_EQ(run.boxes[0].type, MB_STOP_ICON); }
    EXPECT_EQ(TreeBelowOut(), c.tree);
    EXPECT_EQ(run.fileCount, c.tree.size());
  }
}
