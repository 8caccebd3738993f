// The envelope's rules (see envelope_rules.h): what the file layout
// requires of the covered region, the trailer and the end record.
#include "startup/envelope_rules.h"

#include <string.h>

#include "common/process_state.h"
#include "common/text.h"
#include "common/zip_format.h"

// The longest text of each kind, in stored bytes without the zero. Each
// fits 16 bits (the initialiser would not compile otherwise), which halves
// the table.
constexpr uint16_t TRAILER_TEXT_MAX[TRAILER_TEXT_COUNT] = {
    FOLDER_STORED_MAX, TRAILER_MAX_SIZE, STARTUP_MESSAGE_STORED_MAX, CUSTOM_TITLE_STORED_MAX, INFO_TEXT_STORED_MAX};

uint32_t SectionTableOffset(const uint8_t* image) {
  uint32_t peHeader;
  memcpy(&peHeader, image + PE_HEADER_OFFSET_FIELD, sizeof(peHeader));
  return peHeader + PE_SECTION_TABLE_DISTANCE;
}

// A section table past the covered bytes cannot be checked; an offset
// field near 4 GiB wraps round, and the sum is then below the distance.
EnvelopeFault FindCoveredStart(uint32_t flags, const uint8_t* image, uint32_t length, uint32_t* start) {
  *start = 0;
  if (!(flags & SFX_FLAG_CRC_FROM_SECTIONS)) return ENVELOPE_SOUND;
  if (length < PE_HEADER_OFFSET_FIELD + sizeof(uint32_t)) return ENVELOPE_PE_OFFSET_UNCOVERED;
  *start = SectionTableOffset(image);
  bool covered = *start >= PE_SECTION_TABLE_DISTANCE && *start <= length;
  return covered ? ENVELOPE_SOUND : ENVELOPE_SECTIONS_UNCOVERED;
}

// Offsets stay below 4 GiB (the covered region ends at ZipStart), so a
// field byte before the block wraps round to an index past its end.
void ClearCrcField(uint8_t* block, uint32_t blockOffset, uint32_t blockLength, uint32_t fieldOffset) {
  for (uint32_t i = 0; i < sizeof(uint32_t); ++i) {
    uint32_t at = fieldOffset + i - blockOffset;
    if (at < blockLength) block[at] = 0;
  }
}

uint32_t TrailerTextMax(uint32_t index, uint32_t flags) {
  if (index == TRAILER_TITLE_INDEX && !(flags & SFX_FLAG_CUSTOM_TITLE)) return TRAILER_MAX_SIZE;
  return TRAILER_TEXT_MAX[index];
}

EnvelopeFault SplitTrailer(const char* bytes, uint32_t length, uint32_t flags, TrailerSplit* split) {
  const char* cursor = bytes;
  const char* end = bytes + length;
  split->found = 0;
  split->leftover = 0;
  for (uint32_t index = 0; index < TRAILER_TEXT_COUNT; ++index) {
    const char* text = cursor;
    while (cursor < end && *cursor != 0) ++cursor;
    if (cursor == end) return ENVELOPE_TRAILER_TEXT_UNENDED;
    split->texts[split->found++] = text;
    if (static_cast<uint32_t>(cursor - text) > TrailerTextMax(index, flags)) return ENVELOPE_TRAILER_TEXT_TOO_LONG;
    ++cursor;
  }
  split->leftover = static_cast<uint32_t>(end - cursor);
  return split->leftover == 0 ? ENVELOPE_SOUND : ENVELOPE_TRAILER_BYTES_LEFT;
}

EnvelopeFault CheckEndRecordSignature(const uint8_t* bytes) {
  return SameBytes(bytes, ZipSignatures[SIGNATURE_END_RECORD], ZIP_SIGNATURE_SIZE) ? ENVELOPE_SOUND : ENVELOPE_END_RECORD_MISSING;
}
