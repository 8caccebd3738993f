// The envelope's rules (see envelope_rules.h): what the file layout
// requires of the covered region, the trailer and the end record.
#include "startup/envelope_rules.h"

#include <string.h>

#include "common/process_state.h"
#include "common/zip_format.h"

// Capacities of the trailer's texts, in characters without the zero: the
// buffers they are copied into.
constexpr uint32_t TRAILER_TEXT_MAX[TRAILER_TEXT_COUNT] = {
    FOLDER_CAPACITY - 1, TRAILER_MAX_SIZE, STARTUP_MESSAGE_SIZE - 1, CUSTOM_TITLE_SIZE - 1, INFO_TEXT_SIZE - 1};

EnvelopeFault CheckCoveredLength(uint32_t length, bool fileReachesEnd) {
  if (length == 0) return ENVELOPE_NO_COVERED_BYTES;
  return fileReachesEnd ? ENVELOPE_SOUND : ENVELOPE_COVERED_PAST_END;
}

uint32_t SectionTableOffset(const uint8_t* image) {
  uint32_t peHeader;
  memcpy(&peHeader, image + PE_HEADER_OFFSET_FIELD, sizeof(peHeader));
  return peHeader + PE_SECTION_TABLE_DISTANCE;
}

// The sum is taken in 64 bits, so that an offset field near 4 GiB cannot
// wrap round into the covered bytes.
EnvelopeFault FindCoveredStart(uint32_t flags, const uint8_t* image, uint32_t length, uint64_t* start) {
  *start = 0;
  if (!(flags & SFX_FLAG_CRC_FROM_SECTIONS)) return ENVELOPE_SOUND;
  if (length < PE_HEADER_OFFSET_FIELD + sizeof(uint32_t)) return ENVELOPE_PE_OFFSET_UNCOVERED;
  uint32_t peHeader;
  memcpy(&peHeader, image + PE_HEADER_OFFSET_FIELD, sizeof(peHeader));
  *start = static_cast<uint64_t>(peHeader) + PE_SECTION_TABLE_DISTANCE;
  return *start <= length ? ENVELOPE_SOUND : ENVELOPE_SECTIONS_UNCOVERED;
}

// Offsets stay below 4 GiB: the covered region ends at ZipStart.
void ClearCrcField(uint8_t* block, uint32_t blockOffset, uint32_t blockLength, uint32_t fieldOffset) {
  for (uint32_t i = 0; i < sizeof(uint32_t); ++i) {
    uint32_t at = fieldOffset + i - blockOffset;
    if (fieldOffset + i >= blockOffset && at < blockLength) block[at] = 0;
  }
}

EnvelopeFault CompareEnvelopeCrc(uint32_t computed, uint32_t expected) {
  return computed == expected ? ENVELOPE_SOUND : ENVELOPE_CRC_MISMATCH;
}

EnvelopeFault CheckTrailerBounds(uint32_t trailerStart, uint32_t zipStart) {
  if (zipStart < trailerStart) return ENVELOPE_TRAILER_PAST_ZIP;
  return zipStart - trailerStart > TRAILER_MAX_SIZE ? ENVELOPE_TRAILER_TOO_LONG : ENVELOPE_SOUND;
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

bool EndRecordChecked(uint32_t flags, uint32_t endRecordOffset) {
  return !(flags & SFX_FLAG_SPANNED) && endRecordOffset != 0;
}

EnvelopeFault CheckEndRecordSignature(const uint8_t* bytes) {
  return memcmp(bytes, EndRecordSignature, ZIP_SIGNATURE_SIZE) == 0 ? ENVELOPE_SOUND : ENVELOPE_END_RECORD_MISSING;
}

bool StubFinished(uint16_t completeMark) { return completeMark != 0; }
