// The envelope at start-up, on files laid out as the builder lays them out
// and then damaged: the integrity check in both covered-region modes, the
// trailer's texts, hostile trailers, and the end-record check.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "inflate/inflate_state.h"
#include "startup/envelope.h"
#include "startup/envelope_rules.h"
#include "support/host_fixture.h"

namespace {

constexpr uint32_t IMAGE_SIZE = 0x400;
// The header lies behind the section table, which is at 0x80 + 248 = 0x178, so the covered region
// includes it in both modes.
constexpr uint32_t HEADER_OFFSET = 0x200;          // inside the image's "data"
constexpr uint32_t PE_OFFSET = 0x80;               // e_lfanew of the fake image
constexpr uint32_t SECTION_TABLE = PE_OFFSET + PE_SECTION_TABLE_DISTANCE;
const std::string HEADER_CORRUPT =
    "Fardel Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
const std::string ARCHIVE_DAMAGED =
    "Zip file is damaged, truncated, or has been changed since it was created.   "
    "If you downloaded this file, try downloading again.";

// An empty ZIP: the end of central directory record alone.
std::vector<uint8_t> EmptyZip() {
  std::vector<uint8_t> zip = {0x50, 0x4B, 0x05, 0x06};
  // END_RECORD_SIZE does not count the four signature bytes, hence the 4 added here. The zeros
  // stand for no entries and no comment.
  zip.resize(4 + END_RECORD_SIZE, 0);
  return zip;
}

// Each text is followed by one zero byte, the last one too, so an empty text still takes up a byte
// and keeps its place in the order.
std::vector<uint8_t> TrailerOf(const std::vector<std::string>& texts) {
  std::vector<uint8_t> trailer;
  for (const std::string& text : texts) {
    trailer.insert(trailer.end(), text.begin(), text.end());
    trailer.push_back(0);
  }
  return trailer;
}

// Covers the bytes from "from" up to but not including "to", and returns the finished CRC rather
// than the register.
uint32_t Crc(const std::vector<uint8_t>& bytes, uint32_t from, uint32_t to) {
  BuildCrc32Table();
  RunningCrc = CRC32_PRESET;
  Crc32Update(bytes.data() + from, to - from);
  return CRC32_PRESET - RunningCrc;
}

// The header is held twice, in the file's bytes and as the record that Open puts in force. Tests
// change one or both, depending on which side the check should notice.
struct Envelope {
  std::vector<uint8_t> bytes;
  SfxHeaderRecord header;
};

// Lays out image, trailer and ZIP, fills in the header and computes the CRC
// last, over the finished image and trailer with the CRC field zero.
Envelope Build(uint32_t flags, const std::vector<uint8_t>& trailer, bool withTrailer = true) {
  Envelope e;
  e.bytes.assign(IMAGE_SIZE, 0);
  // A varying fill rather than zeros, so that a region with a wrong start or end gives a different
  // CRC.
  for (uint32_t i = 0; i < IMAGE_SIZE; ++i) e.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  memcpy(&e.bytes[PE_HEADER_OFFSET_FIELD], &PE_OFFSET, sizeof(PE_OFFSET));
  SfxHeaderRecord& h = e.header;
  memset(&h, 0, sizeof(h));
  const uint8_t marker[] = {SFX_MARKER_BYTES};
  memcpy(h.Marker, marker, sizeof(marker));
  // A start of 0 says that there is no trailer; the ZIP then follows the image directly.
  h.TrailerStart = withTrailer ? IMAGE_SIZE : 0;
  if (withTrailer) e.bytes.insert(e.bytes.end(), trailer.begin(), trailer.end());
  // Taken after the trailer is appended, because this offset is also the end of the covered
  // region.
  h.ZipStart = static_cast<uint32_t>(e.bytes.size());
  std::vector<uint8_t> zip = EmptyZip();
  h.EndRecordOffset = h.ZipStart;
  e.bytes.insert(e.bytes.end(), zip.begin(), zip.end());
  h.Flags = flags;
  h.CompleteMark = SFX_COMPLETE;
  memcpy(&e.bytes[HEADER_OFFSET], &h, sizeof(h));
  // In sections mode the headers in front of the section table are left out of the CRC, otherwise
  // it starts at the first byte.
  uint32_t start = (flags & SFX_FLAG_CRC_FROM_SECTIONS) ? SECTION_TABLE : 0;
  h.EnvelopeCrc = Crc(e.bytes, start, h.ZipStart);
  // The second copy brings the CRC into the file. It was computed while the field was zero, so a
  // reader must count the field as zeros to get the same value.
  memcpy(&e.bytes[HEADER_OFFSET], &h, sizeof(h));
  return e;
}

class EnvelopeOpen : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }

  // Writes the file, puts its header in force and opens the envelope;
  // returns the unwinding code (0 when it opened).
  int Open(const Envelope& e) {
    std::string path = MakeTempFolder() + "/setup.exe";
    WriteFile(path, e.bytes);
    // The program declares this record const, so the test casts that away to put the case's header
    // in force.
    memcpy(const_cast<SfxHeaderRecord*>(&SfxHeader), &e.header, sizeof(e.header));
    strcpy(ArchivePath, path.c_str());
    RecoveryContext context;
    // A failure inside OpenEnvelope comes back to this point with its unwinding code. The call is
    // then not repeated, and the recovery point is left on both paths.
    int code = ESTABLISH_RECOVERY_POINT(context);
    if (code == RUN_COMPLETED) OpenEnvelope();
    LeaveRecoveryPoint(&context);
    return code;
  }

  // Resets the state itself, so it can be called in a loop and still expect exactly one box. The
  // ASSERT ends only this helper, not the test that called it.
  void ExpectHeaderCorrupt(const Envelope& e, const char* what) {
    ResetProgramState();
    EXPECT_EQ(Open(e), UNWIND_FAILED) << what;
    ASSERT_EQ(RecordedBoxes.size(), 1u) << what;
    EXPECT_EQ(RecordedBoxes[0].text, HEADER_CORRUPT) << what;
    EXPECT_EQ(RecordedBoxes[0].caption, "Fardel Self-Extractor");
    EXPECT_EQ(RecordedBoxes[0].type, MB_STOP_ICON);
  }
};

// The order is fixed: the folder is first, the message third, the title fourth and the info text
// fifth.
const std::vector<std::string> FIVE_TEXTS = {"C:\\Target", "", "Welcome", "My Title", "About this"};

TEST_F(EnvelopeOpen, GoodFileOpensAndFillsTheTrailerTexts) {
  EXPECT_EQ(Open(Build(SFX_FLAG_CUSTOM_TITLE, TrailerOf(FIVE_TEXTS))), RUN_COMPLETED);
  EXPECT_TRUE(RecordedBoxes.empty());
  EXPECT_STREQ(UnzipFolder, "C:\\Target");
  ASSERT_NE(StartupMessage, nullptr);
  EXPECT_STREQ(StartupMessage, "Welcome");
  EXPECT_STREQ(CustomTitle, "My Title");
  EXPECT_STREQ(InfoText, "About this");
}

TEST_F(EnvelopeOpen, TitleIsSkippedWithoutItsFlagAndEmptyMessageMeansNone) {
  // The title is present but its flag is not set, so it must be stepped over without shifting the
  // text behind it.
  EXPECT_EQ(Open(Build(0, TrailerOf({"", "", "", "Ignored", ""}))), RUN_COMPLETED);
  EXPECT_EQ(StartupMessage, nullptr);
  EXPECT_STREQ(CustomTitle, "");
  EXPECT_STREQ(UnzipFolder, "");
}

TEST_F(EnvelopeOpen, NoTrailerLeavesEverythingEmpty) {
  EXPECT_EQ(Open(Build(0, {}, false)), RUN_COMPLETED);
  EXPECT_EQ(StartupMessage, nullptr);
  EXPECT_STREQ(UnzipFolder, "");
  EXPECT_STREQ(InfoText, "");
}

TEST_F(EnvelopeOpen, DamageInTheCoveredRegionIsRefused) {
  const Envelope good = Build(0, TrailerOf(FIVE_TEXTS));
  struct Damage {
    const char* what;
    uint32_t offset;
  } damages[] = {
      {"DOS header", 2},
      {"PE headers", PE_OFFSET + 4},
      {"section data", SECTION_TABLE + 16},
      {"CRC field", HEADER_OFFSET + SFX_CRC_FIELD_OFFSET},
      {"trailer", IMAGE_SIZE + 3},
  };
  for (const Damage& d : damages) {
    Envelope bad = good;
    bad.bytes[d.offset] ^= 0x01;
    // The check counts the field as zeros, so a flip in the file alone would not change the
    // computed CRC. The header in force gets the same flip, which changes the value that is
    // expected.
    if (d.offset == HEADER_OFFSET + SFX_CRC_FIELD_OFFSET) bad.header.EnvelopeCrc ^= 0x01;
    ExpectHeaderCorrupt(bad, d.what);
  }
}

TEST_F(EnvelopeOpen, SectionsModeIgnoresTheHeadersBeforeTheSectionTable) {
  const Envelope good = Build(SFX_FLAG_CRC_FROM_SECTIONS, TrailerOf(FIVE_TEXTS));
  struct Damage {
    const char* what;
    uint32_t offset;
    // The border is exact: the byte at 0x177 may change unnoticed, the one at 0x178 may not. None
    // of the rows touches the field at 0x3C, which tells where the table is.
    bool noticed;
  } damages[] = {
      {"DOS header", 2, false},
      {"PE headers", PE_OFFSET + 4, false},
      {"last byte before the section table", SECTION_TABLE - 1, false},
      {"section table", SECTION_TABLE, true},
      {"trailer", IMAGE_SIZE + 3, true},
  };
  for (const Damage& d : damages) {
    Envelope bad = good;
    bad.bytes[d.offset] ^= 0x40;
    if (d.noticed) {
      ExpectHeaderCorrupt(bad, d.what);
    } else {
      ResetProgramState();
      EXPECT_EQ(Open(bad), RUN_COMPLETED) << d.what;
      EXPECT_TRUE(RecordedBoxes.empty()) << d.what;
    }
  }
}

TEST_F(EnvelopeOpen, ZeroCrcAcceptsAnyContent) {
  Envelope e = Build(0, TrailerOf(FIVE_TEXTS));
  // A zero CRC in the header in force turns the comparison off, so the changed byte goes
  // unnoticed.
  e.header.EnvelopeCrc = 0;
  e.bytes[5] ^= 0xFF;
  EXPECT_EQ(Open(e), RUN_COMPLETED);
}

TEST_F(EnvelopeOpen, HostileTrailersAreRefused) {
  // Each text is one byte over its limit: 260 for the folder, 64 for the title, 511 for the info
  // text and 513 for the message.
  const std::string tooLongFolder(261, 'f');
  const std::string tooLongTitle(65, 't');
  const std::string tooLongInfo(512, 'i');
  const std::string tooLongMessage(514, 'm');
  struct Hostile {
    const char* what;
    std::vector<uint8_t> trailer;
    uint32_t flags;
  } cases[] = {
      {"four texts", TrailerOf({"a", "", "", ""}), 0},
      {"last text unterminated", [] {
         std::vector<uint8_t> t = TrailerOf(FIVE_TEXTS);
         t.pop_back();
         return t;
       }(), 0},
      {"bytes after the fifth text", [] {
         std::vector<uint8_t> t = TrailerOf(FIVE_TEXTS);
         t.push_back('x');
         return t;
       }(), 0},
      {"folder over 260", TrailerOf({tooLongFolder, "", "", "", ""}), 0},
      {"message over 513", TrailerOf({"", "", tooLongMessage, "", ""}), 0},
      {"title over 64", TrailerOf({"", "", "", tooLongTitle, ""}), SFX_FLAG_CUSTOM_TITLE},
      {"info over 511", TrailerOf({"", "", "", "", tooLongInfo}), 0},
      {"trailer over 1256", TrailerOf({"", std::string(1300, 'r'), "", "", ""}), 0},
  };
  // Build computes the CRC over the hostile trailer itself, so the integrity check passes and the
  // refusal comes from the trailer's own rules. The title row needs its flag, and the last row has
  // 1300 + 5 = 1305 bytes, over the limit for the whole trailer.
  for (const Hostile& c : cases) ExpectHeaderCorrupt(Build(c.flags, c.trailer), c.what);
}

TEST_F(EnvelopeOpen, TextsAtTheirCapacityAreTaken) {
  // With their five zero bytes these texts make 260 + 513 + 64 + 400 + 5 = 1242 bytes, within the
  // trailer's 1256. An info text of its full 511 would bring the sum to 1353, so it stays shorter
  // here.
  const std::vector<std::string> full = {std::string(260, 'f'), "", std::string(513, 'm'),
                                         std::string(64, 't'), std::string(400, 'i')};
  EXPECT_EQ(Open(Build(SFX_FLAG_CUSTOM_TITLE, TrailerOf(full))), RUN_COMPLETED);
  EXPECT_EQ(std::string(UnzipFolder), full[0]);
  EXPECT_EQ(std::string(StartupMessage), full[2]);
  EXPECT_EQ(std::string(CustomTitle), full[3]);
  EXPECT_EQ(std::string(InfoText), full[4]);
}

TEST_F(EnvelopeOpen, MissingEndRecordIsReportedWithTheDamagedText) {
  Envelope e = Build(0, TrailerOf(FIVE_TEXTS));
  // The cut lies behind ZipStart, outside the covered region, so the CRC still matches and the
  // end-record check is what fails.
  e.bytes.resize(e.bytes.size() - 20);   // cut inside the end record
  EXPECT_EQ(Open(e), UNWIND_FAILED);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, ARCHIVE_DAMAGED);
  EXPECT_EQ(RecordedBoxes[0].type, MB_STOP_ICON);

  ResetProgramState();
  Envelope unchecked = Build(0, TrailerOf(FIVE_TEXTS));
  // An offset of 0 turns the end-record check off, so the same cut file opens.
  unchecked.header.EndRecordOffset = 0;
  unchecked.bytes.resize(unchecked.bytes.size() - 20);
  EXPECT_EQ(Open(unchecked), RUN_COMPLETED) << "EndRecordOffset 0 is not checked";
}

// An offset the seek cannot reach (from 2 GiB on) fails the check, also
// 0xFFFFFFFF, whose failed seek gives -1 = 0xFFFFFFFF; the end record at
// ZipStart, where the trailer read leaves the file, must not count.
TEST_F(EnvelopeOpen, EndRecordOffsetsBeyondTheSeekAreDamage) {
  for (uint32_t offset : {0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
    SCOPED_TRACE(offset);
    ResetProgramState();
    Envelope e = Build(0, TrailerOf(FIVE_TEXTS));
    // Only the header in force changes. The file and its CRC still agree, so the start-up gets as
    // far as the end-record check.
    e.header.EndRecordOffset = offset;
    EXPECT_EQ(Open(e), UNWIND_FAILED);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].text, ARCHIVE_DAMAGED);
  }
}

// A covered region that ends inside the header's CRC field: the part of
// the field that it covers counts as zeros, like the whole field does
// otherwise, and the bytes of the field past ZipStart are not covered.
TEST_F(EnvelopeOpen, ARegionEndingInsideTheCrcFieldCountsItsPartAsZeros) {
  const uint32_t field = HEADER_OFFSET + SFX_CRC_FIELD_OFFSET;
  // Counts how many of the field's four bytes lie in front of ZipStart, from none to the whole
  // field.
  for (uint32_t covered : {0u, 1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(covered);
    ResetProgramState();
    Envelope e = Build(0, {}, false);
    // ZipStart now points into the image, where no end record is, so that check is turned off on
    // the next line.
    e.header.ZipStart = field + covered;
    e.header.EndRecordOffset = 0;
    memcpy(&e.bytes[HEADER_OFFSET], &e.header, sizeof(e.header));
    // The file still holds the CRC that Build wrote, so it is cleared in a copy before computing.
    // With 2 covered bytes, for example, the region ends in two zeros and the other two are left
    // out.
    std::vector<uint8_t> zeroed = e.bytes;
    memset(&zeroed[field], 0, sizeof(uint32_t));
    e.header.EnvelopeCrc = Crc(zeroed, 0, e.header.ZipStart);
    memcpy(&e.bytes[HEADER_OFFSET], &e.header, sizeof(e.header));
    EXPECT_EQ(Open(e), RUN_COMPLETED);
    EXPECT_TRUE(RecordedBoxes.empty());

    Envelope changed = e;
    // The byte just in front of the header is covered whatever the loop value, so the shortened
    // region must still notice a change.
    changed.bytes[HEADER_OFFSET - 1] ^= 0x01;
    ExpectHeaderCorrupt(changed, "a covered byte changed");
  }
}

TEST_F(EnvelopeOpen, MissingFileAndMissingMarkerAreRefused) {
  Envelope e = Build(0, TrailerOf(FIVE_TEXTS));
  e.bytes[HEADER_OFFSET] = 'Y';   // the file's marker no longer matches the header's
  ExpectHeaderCorrupt(e, "marker");

  ResetProgramState();
  // Open would create the file, so the steps are done by hand here with a path that does not
  // exist.
  memcpy(const_cast<SfxHeaderRecord*>(&SfxHeader), &e.header, sizeof(e.header));
  strcpy(ArchivePath, "/nonexistent/setup.exe");
  RecoveryContext context;
  int code = ESTABLISH_RECOVERY_POINT(context);
  if (code == RUN_COMPLETED) OpenEnvelope();
  LeaveRecoveryPoint(&context);
  EXPECT_EQ(code, UNWIND_FAILED);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, HEADER_CORRUPT);
}

TEST(SectionTable, OffsetIsPeHeaderPlus248) {
  // 64 bytes are enough, since the offset comes from the four-byte field at 0x3C alone. The
  // distance of 248 is the PE signature with 4 bytes, the file header with 20 and the 32-bit
  // optional header with 224.
  uint8_t image[0x40] = {};
  image[0x3C] = 0x80;
  EXPECT_EQ(SectionTableOffset(image), 0x80u + 248u);
}

}  // namespace
