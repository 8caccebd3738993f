// The envelope's header record and the file layout it describes.
//
// A self-extracting file is the stub image, a short settings trailer and a
// ZIP archive, back to back. The builder fills in SfxHeader, which lies in
// the stub's initialised data, so the running program reads it as a global
// and never searches its own file for it. In the host build the same record
// is copied out of the file being inspected (see tools/fardel-sfx).
//
// The file, with the offsets the header holds (all from the file's start):
//
//   0            +-----------------------------+  <- covered region starts here,
//                | stub image ("MZ", PE)       |     or at the section table
//   0x3C         |   e_lfanew (PE header)      |     (e_lfanew + 248) with
//                |   ...                       |     SFX_FLAG_CRC_FROM_SECTIONS
//   (in .data)   |   SfxHeader, 44 bytes:      |
//                |     +0  Marker  (8)         |
//                |     +8  EnvelopeCrc (4)     |  <- counted as zeros
//                |     +12 ZipStart            |
//                |     +16 TrailerStart        |
//                |     +20 EndRecordOffset     |
//                |     +24 TotalSize           |
//                |     +28 Flags               |
//                |     +32 Reserved (10)       |
//                |     +42 CompleteMark (2)    |
//   TrailerStart +-----------------------------+
//                | trailer: five texts, each   |  at most TRAILER_MAX_SIZE bytes
//                | zero-terminated (folder,    |
//                | reserved, message, title,   |
//                | info)                       |
//   ZipStart     +-----------------------------+  <- covered region ends here
//                | ZIP data: local headers and |  (a spanned set: volume files,
//                | member data, then the       |   and no ZIP data here)
//                | central directory           |
//   EndRecordOffset ------------------------+
//                | end of central directory    |  22 bytes and its comment
//                | record                      |
//                +-----------------------------+  end of file
#pragma once

#include <stdint.h>

// The header record, 44 bytes, little-endian, in the order of the file.
struct SfxHeaderRecord {
  uint8_t Marker[8];         // "XQT" 0x01 "sfx" 0x02: finds the header in the file
  uint32_t EnvelopeCrc;      // CRC-32 of the covered region, this field as zeros; 0 = no check
  uint32_t ZipStart;         // offset of the first ZIP byte; end of the covered region
  uint32_t TrailerStart;     // offset of the trailer; 0 = none
  uint32_t EndRecordOffset;  // offset of the end of central directory record; 0 = unchecked
  uint32_t TotalSize;        // sum of the members' uncompressed sizes
  uint32_t Flags;            // SFX_FLAG_ bits
  uint8_t Reserved[10];      // zero, not read
  uint16_t CompleteMark;     // 0 until the builder has finished the stub
};
static_assert(sizeof(SfxHeaderRecord) == 44, "the header record is 44 bytes");

constexpr uint32_t SFX_HEADER_SIZE = 44;
constexpr uint32_t SFX_MARKER_SIZE = 8;
constexpr uint32_t SFX_CRC_FIELD_OFFSET = 8;   // EnvelopeCrc within the record
constexpr uint16_t SFX_COMPLETE = 0xFFFF;      // what the builder writes into CompleteMark

// The marker, for the builder and the inspector. The stub holds its only
// copy inside SfxHeader itself.
#define SFX_MARKER_BYTES 'X', 'Q', 'T', 0x01, 's', 'f', 'x', 0x02

// Flags bits (a set bit switches the behaviour on; others have no effect).
constexpr uint32_t SFX_FLAG_OVERWRITE = 0x00000002;
constexpr uint32_t SFX_FLAG_CUSTOM_TITLE = 0x00000010;
constexpr uint32_t SFX_FLAG_PASSWORD = 0x00000100;
constexpr uint32_t SFX_FLAG_AUTO = 0x00000200;
constexpr uint32_t SFX_FLAG_CRC_FROM_SECTIONS = 0x00000800;
constexpr uint32_t SFX_FLAG_SPANNED = 0x00001000;
constexpr uint32_t SFX_FLAG_EXE_VOLUMES = 0x00008000;
constexpr uint32_t SFX_FLAG_SETUP_TITLE = 0x00040000;
constexpr uint32_t SFX_FLAG_STARTUP_QUESTION = 0x00080000;
constexpr uint32_t SFX_FLAG_STARTUP_OKCANCEL = 0x00100000;
// The trailer's texts are UTF-8. Without it they are in the ANSI code page
// of the system the file runs on, as files made before the flag are; the
// builder sets it only when a text is UTF-8 and not plain ASCII.
constexpr uint32_t SFX_FLAG_UTF8_TEXTS = 0x00200000;

// The trailer: five zero-terminated texts filling TrailerStart..ZipStart.
constexpr uint32_t TRAILER_MAX_SIZE = 1256;
constexpr uint32_t TRAILER_TEXT_COUNT = 5;

// A PE32 image's section table follows the 4-byte signature, the 20-byte
// file header and the 224-byte optional header at e_lfanew (offset 0x3C).
constexpr uint32_t PE_HEADER_OFFSET_FIELD = 0x3C;
constexpr uint32_t PE_SECTION_TABLE_DISTANCE = 4 + 20 + 224;

// The header the program runs with: the stub's own (read only), or the
// inspected file's.
#if defined(_WIN32)
extern const volatile SfxHeaderRecord SfxHeader;
#else
extern volatile SfxHeaderRecord SfxHeader;
#endif
