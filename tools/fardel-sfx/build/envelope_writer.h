// Filling in the envelope header of a built file and computing its
// EnvelopeCrc over the stub image and the trailer.
#pragma once

#include <stdint.h>

#include <vector>

#include "tools/fardel-sfx/build/stub_image.h"
#include "tools/fardel-sfx/build/zip_layout.h"

struct EnvelopeSettings {
  uint32_t flags;       // SFX_FLAG_ bits for the header
  bool checkCrc;        // false: EnvelopeCrc 0, no check
  bool checkEndRecord;  // false: EndRecordOffset 0
  bool complete;        // false: CompleteMark left 0
};

// The file offset of a PE32 image's section table: the PE header offset at
// 0x3C plus the signature and the file and optional headers. Refuses
// (EXIT_BAD_STUB) an image too short to hold the field or the table.
uint32_t SectionTableOffset(const std::vector<uint8_t>& image);

// The stub image with its header filled in, followed by the trailer; an
// empty trailer means none (TrailerStart 0). SFX_FLAG_PASSWORD is set
// besides the settings' flags whenever a member is encrypted, so that the
// stub asks for the password before its first run. EnvelopeCrc is computed last,
// over [start, ZipStart) with its own four bytes counted as zero, start
// being 0 or, with SFX_FLAG_CRC_FROM_SECTIONS, the section table offset.
std::vector<uint8_t> BuildEnvelope(const StubImage& stub, const std::vector<uint8_t>& trailer,
                                   const EnvelopeSettings& settings, const ZipLayout& layout);

// The standard CRC-32 of [start, end) of covered with the four bytes at
// crcFieldOffset counted as zero.
uint32_t EnvelopeCrcOf(const std::vector<uint8_t>& covered, size_t start, size_t crcFieldOffset);
