// The start-up checks of a built file (see envelope_check.h). The covered
// region is read in blocks, so that a ZipStart near 4 GiB costs no more
// memory than a small one; every offset from the header is checked
// against the file's size before anything is read there.
#include "tools/fardel-sfx/envelope_check.h"

#include <zlib.h>

#include <algorithm>

#include "common/zip_format.h"
#include "tools/fardel-sfx/byte_order.h"
#include "tools/fardel-sfx/trailer_writer.h"

namespace {

// Makes the start-up checks on a located header and gathers results, trailer texts and problem
// messages in one EnvelopeCheck. CheckEnvelope runs the CRC, trailer and end record checks in
// turn, and a failure in one does not stop the next. A zero in the header field a check depends on
// turns it off and leaves NotMade. The CRC and trailer checks set Failed before they examine
// anything, so their early exits need only add a problem.
constexpr size_t CRC_BLOCK_SIZE = 1 << 16;
// In the order of the texts in the trailer: SplitTrailer uses one index for this table and for
// TRAILER_TEXT_NAMES.
constexpr uint32_t TRAILER_CAPACITIES[] = {TRAILER_FOLDER_CAPACITY, TRAILER_MAX_SIZE, TRAILER_MESSAGE_CAPACITY,
                                           TRAILER_TITLE_CAPACITY, TRAILER_INFO_CAPACITY};
constexpr uint32_t TRAILER_TITLE_INDEX = 3;

std::string Number(uint64_t value) { return std::to_string(value); }

std::string Hex32(uint32_t value) {
  // The prefix, eight digits and the terminator take 11 of these 16 characters.
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08x", value);
  return text;
}

// The CRC-32 of [start, end) with the four bytes at crcField as zeros.
bool CoveredCrc(const BoundedFile& file, uint64_t start, uint64_t end, uint64_t crcField, uint32_t* crc) {
  std::vector<uint8_t> block(CRC_BLOCK_SIZE);
  uLong value = crc32(0L, Z_NULL, 0);
  for (uint64_t at = start; at < end;) {
    size_t size = size_t(std::min<uint64_t>(CRC_BLOCK_SIZE, end - at));
    if (!ReadAt(file, at, block.data(), size)) return false;
    // Clears the overlap of this block and the CRC field, which may straddle two blocks: with
    // start 0 and the field at 65534, the first block clears its last two bytes and the second its
    // bytes 0 and 1. Without an overlap the loop does not run.
    for (uint64_t byte = std::max(at, crcField); byte < std::min(at + size, crcField + 4); ++byte) block[byte - at] = 0;
    value = crc32(value, block.data(), uInt(size));
    at += size;
  }
  *crc = uint32_t(value);
  return true;
}

// Where the covered region starts: 0, or the PE section table, whose
// offset the program takes from its own copy of the covered bytes.
bool CoveredStart(const BoundedFile& file, const SfxHeaderRecord& header, uint64_t* start, EnvelopeCheck* check) {
  *start = 0;
  if (!(header.Flags & SFX_FLAG_CRC_FROM_SECTIONS)) return true;
  uint8_t field[4];
  // The offset field itself must lie within the covered bytes; the comparison comes first, so a
  // shorter region is not read.
  if (header.ZipStart < PE_HEADER_OFFSET_FIELD + 4 || !ReadAt(file, PE_HEADER_OFFSET_FIELD, field, 4)) {
    check->problems.push_back("the covered bytes end before the PE header offset at " + Number(PE_HEADER_OFFSET_FIELD));
    return false;
  }
  *start = uint64_t(GetLe32(field)) + PE_SECTION_TABLE_DISTANCE;
  // The sum was made in 64 bits, so an offset near 4 GiB does not wrap to a small value that would
  // pass here.
  if (*start > header.ZipStart) {
    check->problems.push_back("the PE section table at " + Number(*start) + " lies past ZipStart " +
                              Number(header.ZipStart));
    return false;
  }
  return true;
}

void CheckCrc(const BoundedFile& file, const LocatedHeader& located, EnvelopeCheck* check) {
  const SfxHeaderRecord& header = located.record;
  check->crc = CheckResult::NotMade;
  if (header.EnvelopeCrc == 0) return;
  check->crc = CheckResult::Failed;
  // The order matters: a zero ZipStart is sorted out before ZipStart - 1 is used in a message
  // below, and one past the end of the file before the region is read.
  if (header.ZipStart == 0) {
    check->problems.push_back("ZipStart is 0, so there are no covered bytes to check");
  } else if (header.ZipStart > file.size) {
    check->problems.push_back("ZipStart " + Number(header.ZipStart) + " lies past the end of the file (" +
                              Number(file.size) + " bytes)");
  } else if (located.offset + SFX_MARKER_SIZE > header.ZipStart) {
    check->problems.push_back("the header marker at " + Number(located.offset) + " lies outside the covered bytes");
  } else if (CoveredStart(file, header, &check->crcStart, check) &&
             CoveredCrc(file, check->crcStart, header.ZipStart, located.offset + SFX_CRC_FIELD_OFFSET,
                        &check->computedCrc)) {
    // Reached only after the whole region was read; computedCrc has a meaning only when this is
    // set.
    check->crcComputed = true;
    check->crc = check->computedCrc == header.EnvelopeCrc ? CheckResult::Passed : CheckResult::Failed;
    if (check->crc == CheckResult::Failed) {
      check->problems.push_back("EnvelopeCrc " + Hex32(header.EnvelopeCrc) + " differs from the CRC-32 " +
                                Hex32(check->computedCrc) + " of bytes " + Number(check->crcStart) + " to " +
                                Number(header.ZipStart - 1));
    }
  }
}

// Splits the trailer's bytes into its texts; false, with a problem, when
// a text runs past the end or past its capacity, or bytes are left over.
// The title has a capacity only when it is taken (SFX_FLAG_CUSTOM_TITLE).
bool SplitTrailer(const std::vector<uint8_t>& bytes, uint32_t flags, EnvelopeCheck* check) {
  size_t at = 0;
  for (uint32_t index = 0; index < TRAILER_TEXT_COUNT; ++index) {
    // An untaken title gets TRAILER_MAX_SIZE as its limit, which CheckTrailer has already imposed
    // on the whole trailer, so its length cannot fail.
    bool skipped = index == TRAILER_TITLE_INDEX && !(flags & SFX_FLAG_CUSTOM_TITLE);
    uint32_t capacity = skipped ? TRAILER_MAX_SIZE : TRAILER_CAPACITIES[index];
    auto zero = std::find(bytes.begin() + at, bytes.end(), 0);
    // Also the case when the previous text's zero was the last byte, as the search range is then
    // empty.
    if (zero == bytes.end()) {
      check->problems.push_back("the trailer ends inside its " + std::string(TRAILER_TEXT_NAMES[index]) + " text");
      return false;
    }
    // Stored before the length test, so after a failure texts may hold a partial list or an
    // overlong text.
    check->texts.emplace_back(bytes.begin() + at, zero);
    at = size_t(zero - bytes.begin()) + 1;
    if (check->texts.back().size() > capacity) {
      check->problems.push_back("the trailer's " + std::string(TRAILER_TEXT_NAMES[index]) + " text is over " +
                                Number(capacity) + " characters");
      return false;
    }
  }
  // Five empty texts take five bytes, so a trailer of seven zeros has two left over.
  if (at != bytes.size()) {
    check->problems.push_back("the trailer has " + Number(bytes.size() - at) + " bytes after its five texts");
    return false;
  }
  return true;
}

void CheckTrailer(const BoundedFile& file, const SfxHeaderRecord& header, EnvelopeCheck* check) {
  check->trailer = CheckResult::NotMade;
  if (header.TrailerStart == 0) return;
  check->trailer = CheckResult::Failed;
  // Has to come before the unsigned subtraction: TrailerStart 100 with ZipStart 90 would give a
  // length of 4294967286.
  if (header.ZipStart < header.TrailerStart) {
    check->problems.push_back("TrailerStart " + Number(header.TrailerStart) + " lies past ZipStart " +
                              Number(header.ZipStart));
    return;
  }
  uint32_t length = header.ZipStart - header.TrailerStart;
  // Bounds the allocation below, whatever the header holds.
  if (length > TRAILER_MAX_SIZE) {
    check->problems.push_back("the trailer is " + Number(length) + " bytes, over " + Number(TRAILER_MAX_SIZE));
    return;
  }
  std::vector<uint8_t> bytes(length);
  if (!ReadAt(file, header.TrailerStart, bytes.data(), length)) {
    check->problems.push_back("the file ends inside the trailer");
    return;
  }
  if (SplitTrailer(bytes, header.Flags, check)) check->trailer = CheckResult::Passed;
}

void CheckEndRecord(const BoundedFile& file, const SfxHeaderRecord& header, EnvelopeCheck* check) {
  check->endRecord = CheckResult::NotMade;
  if ((header.Flags & SFX_FLAG_SPANNED) || header.EndRecordOffset == 0) return;
  uint8_t signature[ZIP_SIGNATURE_SIZE];
  // A failed read counts as a missing record.
  bool found = ReadAt(file, header.EndRecordOffset, signature, sizeof(signature)) &&
               GetLe32(signature) == ZIP_END_RECORD_SIGNATURE;
  check->endRecord = found ? CheckResult::Passed : CheckResult::Failed;
  if (!found) check->problems.push_back("no end of central directory record at EndRecordOffset " +
                                        Number(header.EndRecordOffset));
}

}  // namespace

EnvelopeCheck CheckEnvelope(const BoundedFile& file, const LocatedHeader& header) {
  EnvelopeCheck check{};
  CheckCrc(file, header, &check);
  CheckTrailer(file, header.record, &check);
  CheckEndRecord(file, header.record, &check);
  // Has no CheckResult of its own and shows only in problems, which InfoExitCode tests for being
  // empty.
  if (header.record.CompleteMark == 0) check.problems.push_back("CompleteMark is 0: the stub was never finished");
  return check;
}
