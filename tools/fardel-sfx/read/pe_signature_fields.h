// The PE32 fields an Authenticode signature rewrites in the file it signs,
// as distances from the PE header (whose offset is at
// PE_HEADER_OFFSET_FIELD): the optional header's CheckSum, and the
// certificate table entry (data directory 4), which gives the signature's
// file offset and size. Both lie in front of the section table, so only a
// start-up check that starts there (SFX_FLAG_CRC_FROM_SECTIONS) survives
// the signing.
#pragma once

#include <stdint.h>

constexpr uint32_t PE_OPTIONAL_HEADER_DISTANCE = 4 + 20;
constexpr uint32_t PE_CHECKSUM_DISTANCE = PE_OPTIONAL_HEADER_DISTANCE + 64;
constexpr uint32_t PE_CHECKSUM_SIZE = 4;
constexpr uint32_t PE_CERTIFICATE_ENTRY_DISTANCE = PE_OPTIONAL_HEADER_DISTANCE + 96 + 4 * 8;
constexpr uint32_t PE_CERTIFICATE_ENTRY_SIZE = 8;
