// The rules of the envelope, written once for the program that opens its
// own file (envelope.cpp) and for the tool that inspects a built one: each
// check is a function of the bytes and fields it judges, with no reading of
// its own, and names what it finds wrong as an EnvelopeFault. The stub turns
// a fault into its message box (RefuseEnvelope), the tool into a line of
// its report.
#pragma once

#include <stdint.h>

#include "common/sfx_header.h"

enum EnvelopeFault {
  ENVELOPE_SOUND,
  ENVELOPE_NO_COVERED_BYTES,       // ZipStart is 0
  ENVELOPE_COVERED_PAST_END,       // the file ends before ZipStart
  ENVELOPE_NO_MEMORY,              // the covered bytes do not fit in memory (the stub reads them whole)
  ENVELOPE_MARKER_UNCOVERED,       // the header's marker is not among the covered bytes
  ENVELOPE_PE_OFFSET_UNCOVERED,    // the covered bytes end before the PE header offset field
  ENVELOPE_SECTIONS_UNCOVERED,     // the PE section table lies past the covered bytes
  ENVELOPE_CRC_MISMATCH,           // EnvelopeCrc is not the CRC-32 of the covered bytes
  ENVELOPE_TRAILER_PAST_ZIP,       // TrailerStart lies past ZipStart
  ENVELOPE_TRAILER_TOO_LONG,       // over TRAILER_MAX_SIZE bytes
  ENVELOPE_TRAILER_CUT,            // the file ends inside the trailer
  ENVELOPE_TRAILER_TEXT_UNENDED,   // a text runs past the trailer's end
  ENVELOPE_TRAILER_TEXT_TOO_LONG,  // a text is longer than the buffer it goes to holds
  ENVELOPE_TRAILER_BYTES_LEFT,     // bytes follow the fifth text
  ENVELOPE_END_RECORD_MISSING,     // no end record signature at EndRecordOffset
};

// ---- The covered region and its CRC-32 ------------------------------------

// The covered region, [0 or the section table, ZipStart), must exist and
// lie within the file.
inline EnvelopeFault CheckCoveredLength(uint32_t length, bool fileReachesEnd) {
  if (length == 0) return ENVELOPE_NO_COVERED_BYTES;
  return fileReachesEnd ? ENVELOPE_SOUND : ENVELOPE_COVERED_PAST_END;
}
// The offset of the PE section table, from the e_lfanew field at 0x3C of
// the image.
uint32_t SectionTableOffset(const uint8_t* image);
// Where the covered region starts: 0, or with SFX_FLAG_CRC_FROM_SECTIONS
// the section table, whose offset is read from the covered bytes (image,
// length bytes from the file's start; only its first 64 are looked at). A
// section table past the covered bytes cannot be checked.
EnvelopeFault FindCoveredStart(uint32_t flags, const uint8_t* image, uint32_t length, uint32_t* start);
// The CRC field counts as zeros: clears the part of the four bytes at
// fieldOffset that lies in block, which holds blockLength bytes from
// blockOffset on. Also a covered region that ends inside the field.
void ClearCrcField(uint8_t* block, uint32_t blockOffset, uint32_t blockLength, uint32_t fieldOffset);
inline EnvelopeFault CompareEnvelopeCrc(uint32_t computed, uint32_t expected) {
  return computed == expected ? ENVELOPE_SOUND : ENVELOPE_CRC_MISMATCH;
}

// ---- The trailer -------------------------------------------------------------

// The trailer's texts in order: folder, reserved, message, title, info.
constexpr uint32_t TRAILER_TITLE_INDEX = 3;

// The trailer lies between TrailerStart and ZipStart and is at most
// TRAILER_MAX_SIZE bytes.
inline EnvelopeFault CheckTrailerBounds(uint32_t trailerStart, uint32_t zipStart) {
  if (zipStart < trailerStart) return ENVELOPE_TRAILER_PAST_ZIP;
  return zipStart - trailerStart > TRAILER_MAX_SIZE ? ENVELOPE_TRAILER_TOO_LONG : ENVELOPE_SOUND;
}
// The longest text at index, in stored bytes without its zero (the buffer
// it goes to holds it in UTF-8 however it is stored). The reserved text is not kept, nor the title without
// SFX_FLAG_CUSTOM_TITLE: their limit is the trailer's size.
uint32_t TrailerTextMax(uint32_t index, uint32_t flags);

struct TrailerSplit {
  const char* texts[TRAILER_TEXT_COUNT];   // each zero-terminated inside the trailer
  uint32_t found;                           // texts that end inside the trailer
  uint32_t leftover;                        // bytes after the fifth text
};
// Splits the trailer's bytes into its five texts. On a text fault the text
// at index found (unended) or found - 1 (too long) is the one at fault.
EnvelopeFault SplitTrailer(const char* bytes, uint32_t length, uint32_t flags, TrailerSplit* split);

// ---- The end record and the finished stub -----------------------------------

// The end record is looked for at EndRecordOffset only in an archive that
// is not spanned, and only when the header names an offset.
inline bool EndRecordChecked(uint32_t flags, uint32_t endRecordOffset) {
  return !(flags & SFX_FLAG_SPANNED) && endRecordOffset != 0;
}
// The four bytes found at EndRecordOffset (after CompleteZipSignatures).
EnvelopeFault CheckEndRecordSignature(const uint8_t* bytes);
// A stub the builder never finished has CompleteMark 0.
inline bool StubFinished(uint16_t completeMark) { return completeMark != 0; }
