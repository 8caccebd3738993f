// Locating and decoding the envelope header record in byte buffers and
// files, as the builder, the inspector and the extract command do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fardel-sfx/read/header_locator.h"

namespace {

// Checks the header code in both directions and at its limits: one hand-written 44-byte record is
// decoded field by field and encoded back, and copies of it, or of its marker alone, are planted
// among filler bytes and searched for. SampleRecord feeds the decoding, round-trip and file tests,
// so a byte changed there needs the same change in their expected values. The file tests go
// through WriteTempFile because that search takes a path, not a buffer.
const uint8_t Marker[SFX_MARKER_SIZE] = {SFX_MARKER_BYTES};

// 44 header bytes with recognisable field values.
std::vector<uint8_t> SampleRecord() {
  const uint8_t fields[] = {0x11, 0x22, 0x33, 0x44,   // EnvelopeCrc
                            0x28, 0x76, 0x00, 0x00,   // ZipStart 0x7628
                            0x00, 0x76, 0x00, 0x00,   // TrailerStart 0x7600
                            0x4D, 0x0D, 0x0A, 0x00,   // EndRecordOffset 0xA0D4D
                            0x5B, 0x48, 0x13, 0x00,   // TotalSize 0x13485B
                            0x22, 0x00, 0x00, 0x00,   // Flags
                            1, 2, 3, 4, 5, 6, 7, 8, 9, 10,   // reserved
                            0xFF, 0xFF};              // CompleteMark
  // 8 marker bytes and 36 field bytes (six 4-byte numbers, 10 reserved bytes, 2 mark bytes) make
  // 44. With another sum the copies below would overrun the vector or leave its end zero, so the
  // build stops here instead.
  static_assert(SFX_MARKER_SIZE + sizeof(fields) == SFX_HEADER_SIZE, "the whole record");
  std::vector<uint8_t> bytes(SFX_HEADER_SIZE);
  std::memcpy(bytes.data(), Marker, SFX_MARKER_SIZE);
  std::memcpy(bytes.data() + SFX_MARKER_SIZE, fields, sizeof(fields));
  return bytes;
}

TEST(HeaderLocator, DecodesEveryFieldLittleEndian) {
  std::vector<uint8_t> bytes = SampleRecord();
  ASSERT_EQ(bytes.size(), SFX_HEADER_SIZE);
  SfxHeaderRecord record = DecodeHeader(bytes.data());
  EXPECT_EQ(0, std::memcmp(record.Marker, Marker, SFX_MARKER_SIZE));
  // The lowest byte is stored first: 11 22 33 44 reads as 0x44332211 whatever the host's own byte
  // order.
  EXPECT_EQ(record.EnvelopeCrc, 0x44332211u);
  EXPECT_EQ(record.ZipStart, 0x7628u);
  EXPECT_EQ(record.TrailerStart, 0x7600u);
  EXPECT_EQ(record.EndRecordOffset, 0xA0D4Du);
  EXPECT_EQ(record.TotalSize, 0x13485Bu);
  EXPECT_EQ(record.Flags, 0x22u);
  EXPECT_EQ(record.Reserved[0], 1);
  EXPECT_EQ(record.Reserved[9], 10);
  EXPECT_EQ(record.CompleteMark, 0xFFFF);
}

TEST(HeaderLocator, EncodeGivesBackTheDecodedBytes) {
  std::vector<uint8_t> bytes = SampleRecord();
  // Starts as zeros, so a non-zero byte of the sample that the encoder skipped would show up in
  // the comparison.
  std::vector<uint8_t> again(SFX_HEADER_SIZE);
  EncodeHeader(DecodeHeader(bytes.data()), again.data());
  EXPECT_EQ(again, bytes);
}

TEST(HeaderLocator, FindsEveryMarkerIncludingAtTheEdges) {
  struct Case {
    std::vector<size_t> places;
    size_t size;
  };
  // No marker at all, a buffer that is nothing but a marker, one ending on the last byte (92 + 8 =
  // 100), and two that touch (3 + 8 = 11).
  const Case cases[] = {
      {{}, 100}, {{0}, 8}, {{92}, 100}, {{0, 50}, 100}, {{3, 11, 40}, 48},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data(c.size, 'X');
    for (size_t at : c.places) std::memcpy(data.data() + at, Marker, SFX_MARKER_SIZE);
    EXPECT_EQ(FindMarkers(data.data(), data.size()), c.places) << "size " << c.size;
  }
  // Seven of the eight bytes are no marker.
  EXPECT_TRUE(FindMarkers(Marker, SFX_MARKER_SIZE - 1).empty());
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = ::testing::TempDir() + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

TEST(HeaderLocator, LocatesTheFirstHeaderInAFileAcrossBlockBoundaries) {
  std::vector<uint8_t> record = SampleRecord();
  // Offsets around the 64 KiB read block: before it, across it, after it.
  for (size_t at : {size_t(0), size_t(1000), size_t(65536 - 3), size_t(65536), size_t(200000)}) {
    // At 65533 the first block holds three marker bytes and the second the other five, so a search
    // that looked at each block alone would miss it.
    std::vector<uint8_t> file(at, 'M');
    file.insert(file.end(), record.begin(), record.end());
    file.insert(file.end(), record.begin(), record.end());   // a second copy further on
    LocatedHeader located;
    ASSERT_TRUE(LocateHeaderInFile(WriteTempFile("locate.bin", file), &located));
    EXPECT_TRUE(located.found) << at;
    EXPECT_EQ(located.offset, at);
    EXPECT_EQ(located.record.ZipStart, 0x7628u);
  }
}

TEST(HeaderLocator, ReportsMissingAndCutShortHeaders) {
  LocatedHeader located;
  ASSERT_TRUE(LocateHeaderInFile(WriteTempFile("none.bin", std::vector<uint8_t>(5000, 'Q')), &located));
  EXPECT_FALSE(located.found);

  std::vector<uint8_t> cut = SampleRecord();
  cut.resize(SFX_HEADER_SIZE - 1);
  // The marker is whole but the record is one byte short. That counts as not found, while the call
  // still returns true; false is kept for a file that cannot be opened, as below.
  ASSERT_TRUE(LocateHeaderInFile(WriteTempFile("cut.bin", cut), &located));
  EXPECT_FALSE(located.found);

  EXPECT_FALSE(LocateHeaderInFile(::testing::TempDir() + "no-such-file.bin", &located));
}

}  // namespace
