// The envelope at start-up, on files laid out as the builder lays them out
// and then damaged: the integrity check in both covered-region modes, the
// trailer's texts (UTF-8 as stored when the header says so, else read in
// the system's ANSI code page; limits counted in stored bytes), hostile
// trailers, and the end-record check.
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
#include "platform/posix/posix_hooks.h"
#include "startup/envelope.h"
#include "startup/envelope_rules.h"
#include "support/host_fixture.h"

namespace {

// Layout of the fake image: 0x400 bytes with the PE headers at 0x80 and the Fardel header at
// 0x200. The header must lie behind the section table, so that both covered-region modes take it
// in, and wholly inside the image, because Build copies it over the pattern bytes.
constexpr uint32_t IMAGE_SIZE = 0x400;
constexpr uint32_t HEADER_OFFSET = 0x200;          // inside the image's "data"
constexpr uint32_t PE_OFFSET = 0x80;               // e_lfanew of the fake image
constexpr uint32_t SECTION_TABLE = PE_OFFSET + PE_SECTION_TABLE_DISTANCE;
// Text for a failed marker, CRC or trailer check; ARCHIVE_DAMAGED below is the one for a failed
// end-record check. Comparing the exact text tells the tests which of the two stages refused a
// file.
const std::string HEADER_CORRUPT =
    "Fardel Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
const std::string ARCHIVE_DAMAGED =
    "Zip file is damaged, truncated, or has been changed since it was created.   "
    "If you downloaded this file, try downloading again.";

// An empty ZIP: the end of central directory record alone.
std::vector<uint8_t> EmptyZip() {
  // The four signature bytes, then zeros for the rest: no entries, no directory and no archive
  // comment.
  std::vector<uint8_t> zip = {0x50, 0x4B, 0x05, 0x06};
  zip.resize(4 + END_RECORD_SIZE, 0);
  return zip;
}

// Joins the texts, each closed by a zero byte, with no count or length in front. An empty text is
// thus a lone zero byte, and five empty ones make a trailer of five bytes.
std::vector<uint8_t> TrailerOf(const std::vector<std::string>& texts) {
  std::vector<uint8_t> trailer;
  for (const std::string& text : texts) {
    trailer.insert(trailer.end(), text.begin(), text.end());
    trailer.push_back(0);
  }
  return trailer;
}

// CRC-32 of the bytes from "from" up to but not including "to". It runs the program's own table
// and RunningCrc, so it overwrites that global. Subtracting from the preset does the final
// inversion of the standard CRC-32.
uint32_t Crc(const std::vector<uint8_t>& bytes, uint32_t from, uint32_t to) {
  BuildCrc32Table();
  RunningCrc = CRC32_PRESET;
  Crc32Update(bytes.data() + from, to - from);
  return CRC32_PRESET - RunningCrc;
}

// The file's bytes and, separately, the header that Open puts in force. Build leaves both in step;
// a test that changes only one of them makes the file and the running program disagree on purpose.
struct Envelope {
  std::vector<uint8_t> bytes;
  SfxHeaderRecord header;
};

// Lays out image, trailer and ZIP, fills in the header and computes the CRC
// last, over the finished image and trailer with the CRC field zero.
Envelope Build(uint32_t flags, const std::vector<uint8_t>& trailer, bool withTrailer = true) {
  Envelope e;
  e.bytes.assign(IMAGE_SIZE, 0);
  // A pattern in which neighbouring bytes differ. The PE offset has to be written after it, or the
  // section table would be looked for at a place made of pattern bytes.
  for (uint32_t i = 0; i < IMAGE_SIZE; ++i) e.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  memcpy(&e.bytes[PE_HEADER_OFFSET_FIELD], &PE_OFFSET, sizeof(PE_OFFSET));
  SfxHeaderRecord& h = e.header;
  memset(&h, 0, sizeof(h));
  const uint8_t marker[] = {SFX_MARKER_BYTES};
  memcpy(h.Marker, marker, sizeof(marker));
  h.TrailerStart = withTrailer ? IMAGE_SIZE : 0;
  if (withTrailer) e.bytes.insert(e.bytes.end(), trailer.begin(), trailer.end());
  // Taken before the ZIP is appended, so it is the end of the trailer and also the end of the
  // covered region. With FIVE_TEXTS the trailer has 39 bytes, which puts ZipStart at 0x400 + 39 =
  // 0x427.
  h.ZipStart = static_cast<uint32_t>(e.bytes.size());
  std::vector<uint8_t> zip = EmptyZip();
  // The ZIP is nothing but its end record, so the two offsets are the same.
  h.EndRecordOffset = h.ZipStart;
  e.bytes.insert(e.bytes.end(), zip.begin(), zip.end());
  h.Flags = flags;
  h.CompleteMark = SFX_COMPLETE;
  // The header goes in twice. This first copy has a zero EnvelopeCrc from the memset, which is how
  // the field counts in the checksum; the second copy, after the computation, stores the result.
  // Flags and offsets must be final by now, since the CRC covers them.
  memcpy(&e.bytes[HEADER_OFFSET], &h, sizeof(h));
  uint32_t start = (flags & SFX_FLAG_CRC_FROM_SECTIONS) ? SECTION_TABLE : 0;
  h.EnvelopeCrc = Crc(e.bytes, start, h.ZipStart);
  memcpy(&e.bytes[HEADER_OFFSET], &h, sizeof(h));
  return e;
}

class EnvelopeOpen : public ::testing::Test {
 protected:
  // Covers the first open of a test only. A test that opens several files has to reset again
  // before each, or texts and recorded boxes of the last one remain.
  void SetUp() override { ResetProgramState(); }

  // Writes the file, puts its header in force and opens the envelope;
  // returns the unwinding code (0 when it opened).
  int Open(const Envelope& e) {
    std::string path = MakeTempFolder() + "/setup.exe";
    WriteFile(path, e.bytes);
    // The header in force comes from e.header and not from the bytes just written, so a test can
    // alter an offset or the CRC here without touching the covered bytes of the file.
    memcpy(const_cast<SfxHeaderRecord*>(&SfxHeader), &e.header, sizeof(e.header));
    strcpy(ArchivePath, path.c_str());
    RecoveryContext context;
    // Works like setjmp: the first pass gives RUN_COMPLETED and goes on to OpenEnvelope; a failure
    // in there comes back to this line with the unwinding code, and the open is not tried again.
    // Both ways pass LeaveRecoveryPoint, as the context lives in this stack frame.
    int code = ESTABLISH_RECOVERY_POINT(context);
    if (code == RUN_COMPLETED) OpenEnvelope();
    LeaveRecoveryPoint(&context);
    return code;
  }

  // Resets the state itself, so callers can use it in a loop. The ASSERT keeps RecordedBoxes[0]
  // from being read when no box was shown; it leaves only this helper, and the caller's loop goes
  // on.
  void ExpectHeaderCorrupt(const Envelope& e, const char* what) {
    ResetProgramState();
    EXPECT_EQ(Open(e), UNWIND_FAILED) << what;
    ASSERT_EQ(RecordedBoxes.size(), 1u) << what;
    EXPECT_EQ(RecordedBoxes[0].text, HEADER_CORRUPT) << what;
    EXPECT_EQ(RecordedBoxes[0].caption, "Fardel Self-Extractor");
    EXPECT_EQ(RecordedBoxes[0].type, MB_STOP_ICON);
  }
};

// In trailer order: folder, a second text that none of the tests looks for afterwards, message,
// title, info.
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
  // The unflagged title still takes up its place in the trailer; leaving it out would make four
  // texts, which are refused.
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
    // In the trailer this turns the T of "C:\Target" into U. The texts stay well formed, so only
    // the checksum can notice.
    bad.bytes[d.offset] ^= 0x01;
    // The CRC field counts as zeros in the checksum, so a flipped bit in the file's copy alone
    // would not change the result. The header in force gets the same flip, which makes the
    // expected value wrong.
    if (d.offset == HEADER_OFFSET + SFX_CRC_FIELD_OFFSET) bad.header.EnvelopeCrc ^= 0x01;
    ExpectHeaderCorrupt(bad, d.what);
  }
}

TEST_F(EnvelopeOpen, SectionsModeIgnoresTheHeadersBeforeTheSectionTable) {
  const Envelope good = Build(SFX_FLAG_CRC_FROM_SECTIONS, TrailerOf(FIVE_TEXTS));
  struct Damage {
    const char* what;
    uint32_t offset;
    // Whether the change falls into the region from the section table to ZipStart. None of the
    // offsets touches the PE offset field, which decides where that region starts.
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
  // Zero in the header in force switches the comparison off, so the changed byte 5, inside the
  // covered region, goes unnoticed.
  e.header.EnvelopeCrc = 0;
  e.bytes[5] ^= 0xFF;
  EXPECT_EQ(Open(e), RUN_COMPLETED);
}

// Build computes the CRC over each of these trailers, so the checksum matches and the refusal
// comes from the trailer's own rules. The four long texts are one byte over their limits and far
// below 1256 in total; the last case breaks the total alone, with 1300 bytes and five terminators.
TEST_F(EnvelopeOpen, HostileTrailersAreRefused) {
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
  for (const Hostile& c : cases) ExpectHeaderCorrupt(Build(c.flags, c.trailer), c.what);
}

TEST_F(EnvelopeOpen, TextsAtTheirCapacityAreTaken) {
  // The info text stays at 400 because the whole trailer is limited too: 260 + 513 + 64 + 400 and
  // five zero bytes make 1242, within 1256, while 511 for the info would give 1353.
  const std::vector<std::string> full = {std::string(260, 'f'), "", std::string(513, 'm'),
                                         std::string(64, 't'), std::string(400, 'i')};
  EXPECT_EQ(Open(Build(SFX_FLAG_CUSTOM_TITLE, TrailerOf(full))), RUN_COMPLETED);
  EXPECT_EQ(std::string(UnzipFolder), full[0]);
  EXPECT_EQ(std::string(StartupMessage), full[2]);
  EXPECT_EQ(std::string(CustomTitle), full[3]);
  EXPECT_EQ(std::string(InfoText), full[4]);
}

// The four texts the program keeps: folder, message, title and info.
struct KeptTexts {
  std::string folder, message, title, info;
};

TEST_F(EnvelopeOpen, TrailerTextsAreUtf8WhenMarkedElseAnsi) {
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows, so \x9Fe would be read as one escape.
  const KeptTexts utf8 = {"C:\\Gr\xC3\xB6\xC3\x9F" "e", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                          "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "emoji \xF0\x9F\x98\x80"};
  // The same bytes in code page 1252, each a character of its own.
  const KeptTexts read1252 = {
      "C:\\Gr\xC3\x83\xC2\xB6\xC3\x83\xC5\xB8" "e",
      "\xC3\x90\xC5\xB8\xC3\x91\xE2\x82\xAC\xC3\x90\xC2\xB8\xC3\x90\xC2\xB2\xC3\x90\xC2\xB5\xC3\x91\xE2\x80\x9A",
      "\xC3\xA6\xE2\x80\x94\xC2\xA5\xC3\xA6\xC5\x93\xC2\xAC\xC3\xA8\xC2\xAA\xC5\xBE",
      "emoji \xC3\xB0\xC5\xB8\xCB\x9C\xE2\x82\xAC"};
  struct Case {
    const char* what;
    uint32_t codePage;
    uint32_t flags;
    KeptTexts stored;
    KeptTexts kept;
  };
  const std::vector<Case> cases = {
      {"marked, 1252", 1252, SFX_FLAG_UTF8_TEXTS, utf8, utf8},
      {"marked, 932", 932, SFX_FLAG_UTF8_TEXTS, utf8, utf8},
      {"marked, 65001", POSIX_UTF8_CODE_PAGE, SFX_FLAG_UTF8_TEXTS, utf8, utf8},
      {"unmarked, 1252", 1252, 0, utf8, read1252},
      {"unmarked, 65001", POSIX_UTF8_CODE_PAGE, 0, utf8, utf8},
      {"unmarked, 932: a trail byte 0x5C stays in its character", 932, 0,
       {"C:\\\x95\x5C\x8E\xA6", "\x83\x5C", "\xB1", "x"},
       {"C:\\\xE8\xA1\xA8\xE7\xA4\xBA", "\xE3\x82\xBD", "\xEF\xBD\xB1", "x"}},
      {"unmarked, 1251", 1251, 0, {"C:\\\xCF", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xDF", "\xE9"},
       {"C:\\\xD0\x9F", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xAF", "\xD0\xB9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedCodePage codePage(c.codePage);
    ResetProgramState();
    const KeptTexts& s = c.stored;
    // The title flag is added in each case, since the title would otherwise be skipped and stay
    // empty.
    EXPECT_EQ(Open(Build(c.flags | SFX_FLAG_CUSTOM_TITLE, TrailerOf({s.folder, "", s.message, s.title, s.info}))),
              RUN_COMPLETED);
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_EQ(std::string(UnzipFolder), c.kept.folder);
    ASSERT_NE(StartupMessage, nullptr);
    EXPECT_EQ(std::string(StartupMessage), c.kept.message);
    EXPECT_EQ(std::string(CustomTitle), c.kept.title);
    EXPECT_EQ(std::string(InfoText), c.kept.info);
  }
}

// Each text's limit is in the bytes the trailer stores, whatever they
// become: a text at its limit is taken whole, one more byte is refused,
// however few characters it has. Half-width katakana (one byte each in
// code page 932, three in UTF-8) fill each buffer to its last byte.
TEST_F(EnvelopeOpen, TextLimitsAreCountedInStoredBytes) {
  // One half-width katakana in UTF-8, three bytes, which is what the single byte 0xB1 of code page
  // 932 becomes.
  const std::string katakana = "\xEF\xBD\xB1";
  // A box-drawing character of three bytes, used to pass a byte limit with few characters: 87 of
  // them are 261 bytes, and 21 and an "x" are exactly 64.
  const std::string line = "\xE2\x94\x80";
  struct Case {
    const char* what;
    uint32_t codePage;
    uint32_t flags;
    uint32_t index;         // of the text in the trailer: 0 folder, 2 message, 3 title, 4 info
    std::string stored;
    bool taken;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"folder of 260 bytes in 932", 932, 0, 0, std::string(260, '\xB1'), true, Repeat(katakana, 260)},
      {"message of 513 bytes in 932", 932, 0, 2, std::string(513, '\xB1'), true, Repeat(katakana, 513)},
      {"title of 64 bytes in 932", 932, 0, 3, std::string(64, '\xB1'), true, Repeat(katakana, 64)},
      {"info of 511 bytes in 932", 932, 0, 4, std::string(511, '\xB1'), true, Repeat(katakana, 511)},
      {"folder of 261 bytes in 932", 932, 0, 0, std::string(261, '\xB1'), false, ""},
      {"folder of 260 bytes in 1252", 1252, 0, 0, std::string(260, '\xE9'), true, Repeat("\xC3\xA9", 260)},
      {"marked folder of 260 bytes, 130 characters", 1252, SFX_FLAG_UTF8_TEXTS, 0, Repeat("\xC3\xA9", 130), true,
       Repeat("\xC3\xA9", 130)},
      {"marked folder of 261 bytes, 87 characters", 1252, SFX_FLAG_UTF8_TEXTS, 0, Repeat(line, 87), false, ""},
      {"marked title of 64 bytes, 22 characters", 1252, SFX_FLAG_UTF8_TEXTS, 3, Repeat(line, 21) + "x", true,
       Repeat(line, 21) + "x"},
      {"marked title of 65 bytes, 23 characters", 1252, SFX_FLAG_UTF8_TEXTS, 3, Repeat(line, 21) + "xy", false, ""},
      {"marked info of 512 bytes, 128 characters", POSIX_UTF8_CODE_PAGE, SFX_FLAG_UTF8_TEXTS, 4,
       Repeat("\xF0\x9F\x98\x80", 128), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedCodePage codePage(c.codePage);
    std::vector<std::string> texts(TRAILER_TEXT_COUNT);
    // The other four texts stay empty, so the trailer's total limit cannot be what refuses a case.
    texts[c.index] = c.stored;
    Envelope e = Build(c.flags | SFX_FLAG_CUSTOM_TITLE, TrailerOf(texts));
    if (!c.taken) {
      ExpectHeaderCorrupt(e, c.what);
      continue;
    }
    ResetProgramState();
    ASSERT_EQ(Open(e), RUN_COMPLETED);
    // Gathered after the open, because StartupMessage is a pointer that opening sets. Entry 1 only
    // fills the gap of the second text, which no case uses.
    const char* kept[] = {UnzipFolder, "", StartupMessage, CustomTitle, InfoText};
    const uint32_t capacity[] = {FOLDER_CAPACITY, 0, STARTUP_MESSAGE_SIZE, CUSTOM_TITLE_SIZE, INFO_TEXT_SIZE};
    ASSERT_NE(kept[c.index], nullptr);
    EXPECT_EQ(std::string(kept[c.index]), c.kept);
    // Only here does each stored byte become three. A folder of 260 bytes gives 780 and the
    // closing zero, 781, which has to equal FOLDER_CAPACITY; smaller buffers could not hold a text
    // at its limit.
    if (c.codePage == 932) {
      EXPECT_EQ(c.kept.size() + 1, capacity[c.index]);   // the buffer is full
    }
  }
}

TEST_F(EnvelopeOpen, MissingEndRecordIsReportedWithTheDamagedText) {
  Envelope e = Build(0, TrailerOf(FIVE_TEXTS));
  // The cut lies behind ZipStart, outside the covered region, so the checksum still matches and
  // the damage is left for the end-record check to find.
  e.bytes.resize(e.bytes.size() - 20);   // cut inside the end record
  EXPECT_EQ(Open(e), UNWIND_FAILED);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, ARCHIVE_DAMAGED);
  EXPECT_EQ(RecordedBoxes[0].type, MB_STOP_ICON);

  ResetProgramState();
  Envelope unchecked = Build(0, TrailerOf(FIVE_TEXTS));
  // Changed only in the header in force. The file's copy keeps its offset, so the CRC over the
  // file's bytes stays right.
  unchecked.header.EndRecordOffset = 0;
  unchecked.bytes.resize(unchecked.bytes.size() - 20);
  EXPECT_EQ(Open(unchecked), RUN_COMPLETED) << "EndRecordOffset 0 is not checked";
}

// An offset the seek cannot reach (from 2 GiB on) fails the check, also
// 0xFFFFFFFF, whose failed seek gives -1 = 0xFFFFFFFF; the end record at
// ZipStart, where the trailer read leaves the file, must not count.
TEST_F(EnvelopeOpen, EndRecordOffsetsBeyondTheSeekAreDamage) {
  // 0x80000000 is the first offset that is negative as a signed 32-bit number. 0xFFFFFFFE is a
  // neighbour of the special value that does not equal the -1 of a failed seek.
  for (uint32_t offset : {0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
    SCOPED_TRACE(offset);
    ResetProgramState();
    Envelope e = Build(0, TrailerOf(FIVE_TEXTS));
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
  // From a region that ends just before the field (0) to one that holds all of it (4).
  for (uint32_t covered : {0u, 1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(covered);
    ResetProgramState();
    Envelope e = Build(0, {}, false);
    e.header.ZipStart = field + covered;
    // ZipStart now points into the image, where no end record stands, so that check is switched
    // off.
    e.header.EndRecordOffset = 0;
    // The changed offsets must be in the bytes before the checksum is taken, as the region
    // includes the start of the header.
    memcpy(&e.bytes[HEADER_OFFSET], &e.header, sizeof(e.header));
    std::vector<uint8_t> zeroed = e.bytes;
    // Clears all four bytes, but Crc stops at ZipStart: with 2 covered, two zeros count and the
    // other two bytes are not read.
    memset(&zeroed[field], 0, sizeof(uint32_t));
    e.header.EnvelopeCrc = Crc(zeroed, 0, e.header.ZipStart);
    memcpy(&e.bytes[HEADER_OFFSET], &e.header, sizeof(e.header));
    EXPECT_EQ(Open(e), RUN_COMPLETED);
    EXPECT_TRUE(RecordedBoxes.empty());

    Envelope changed = e;
    // The byte just before the header is covered for each of the five lengths, so its refusal
    // shows that the checksum was really compared in the good open above.
    changed.bytes[HEADER_OFFSET - 1] ^= 0x01;
    ExpectHeaderCorrupt(changed, "a covered byte changed");
  }
}

TEST_F(EnvelopeOpen, MissingFileAndMissingMarkerAreRefused) {
  Envelope e = Build(0, TrailerOf(FIVE_TEXTS));
  e.bytes[HEADER_OFFSET] = 'Y';   // the file's marker no longer matches the header's
  ExpectHeaderCorrupt(e, "marker");

  ResetProgramState();
  // The steps of Open by hand, since Open would write the file and set ArchivePath to it. Only the
  // header of e is used here.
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
  uint8_t image[0x40] = {};
  // The low byte of the little-endian PE offset; the other three are zero. The image ends right
  // after this field, so the offset must be worked out without reading the PE headers: 0x80 + 248
  // = 0x178. The 248 are the 4-byte signature, the 20-byte file header and the 224-byte optional
  // header of a 32-bit image.
  image[0x3C] = 0x80;
  EXPECT_EQ(SectionTableOffset(image), 0x80u + 248u);
}

}  // namespace
