// ZIP record layout as the tool writes and checks it: signatures, fixed
// part sizes, field offsets within the records, and the limits beyond
// which an archive would need ZIP64.
//
// Field constants shared with the stub (flags, methods, record sizes after
// the signature) come from archive/archive_state.h; what only the tool
// needs is named here once.
#pragma once

#include <stdint.h>

#include "archive/archive_state.h"
#include "startup/sfx_header.h"

constexpr uint32_t ZIP_LOCAL_HEADER_SIGNATURE = 0x04034b50;
constexpr uint32_t ZIP_CENTRAL_HEADER_SIGNATURE = 0x02014b50;
constexpr uint32_t ZIP_END_RECORD_SIGNATURE = 0x06054b50;
constexpr uint32_t ZIP_DATA_DESCRIPTOR_SIGNATURE = 0x08074b50;
constexpr uint32_t ZIP64_END_LOCATOR_SIGNATURE = 0x07064b50;
constexpr uint32_t ZIP64_END_LOCATOR_SIZE = 20;   // the whole locator, signature included

// Whole record sizes, signature included.
constexpr uint32_t LOCAL_HEADER_SIZE = ZIP_SIGNATURE_SIZE + sizeof(LocalHeaderRecord);
constexpr uint32_t CENTRAL_RECORD_SIZE = ZIP_SIGNATURE_SIZE + CENTRAL_HEADER_SIZE;
constexpr uint32_t END_RECORD_TOTAL_SIZE = ZIP_SIGNATURE_SIZE + END_RECORD_SIZE;

// Local file header fields, from the signature.
constexpr uint32_t LOCAL_VERSION = 4;
constexpr uint32_t LOCAL_FLAGS = 6;
constexpr uint32_t LOCAL_METHOD = 8;
constexpr uint32_t LOCAL_TIME = 10;
constexpr uint32_t LOCAL_DATE = 12;
constexpr uint32_t LOCAL_CRC = 14;
constexpr uint32_t LOCAL_COMPRESSED_SIZE = 18;
constexpr uint32_t LOCAL_UNCOMPRESSED_SIZE = 22;
constexpr uint32_t LOCAL_NAME_LENGTH = 26;
constexpr uint32_t LOCAL_EXTRA_LENGTH = 28;

// Central directory file header fields, from the signature.
constexpr uint32_t CENTRAL_VERSION_MADE_BY = 4;
constexpr uint32_t CENTRAL_VERSION = 6;
constexpr uint32_t CENTRAL_FLAGS = 8;
constexpr uint32_t CENTRAL_METHOD = 10;
constexpr uint32_t CENTRAL_TIME = 12;
constexpr uint32_t CENTRAL_DATE = 14;
constexpr uint32_t CENTRAL_CRC = 16;
constexpr uint32_t CENTRAL_COMPRESSED_SIZE = 20;
constexpr uint32_t CENTRAL_UNCOMPRESSED_SIZE = 24;
constexpr uint32_t CENTRAL_NAME_LENGTH = 28;
constexpr uint32_t CENTRAL_EXTRA_LENGTH = 30;
constexpr uint32_t CENTRAL_COMMENT_LENGTH = 32;
constexpr uint32_t CENTRAL_DISK_START = 34;
constexpr uint32_t CENTRAL_INTERNAL_ATTRIBUTES = 36;
constexpr uint32_t CENTRAL_EXTERNAL_ATTRIBUTES = 38;
constexpr uint32_t CENTRAL_LOCAL_OFFSET = 42;

// End of central directory record fields, from the signature.
constexpr uint32_t END_DISK_NUMBER = 4;
constexpr uint32_t END_CENTRAL_DISK = 6;
constexpr uint32_t END_ENTRIES_ON_DISK = 8;
constexpr uint32_t END_ENTRIES_TOTAL = 10;
constexpr uint32_t END_CENTRAL_SIZE = 12;
constexpr uint32_t END_CENTRAL_OFFSET = 16;
constexpr uint32_t END_COMMENT_LENGTH = 20;

// Extra field blocks: a 2-byte id and a 2-byte length, then the data
// (the block head size and the ZIP64 block id are in archive/archive_state.h).
// Info-ZIP's Unicode Path field: a version byte (1), the CRC-32 of the name
// as stored in the header, then the name in UTF-8 up to the block's end.
constexpr uint16_t EXTRA_ID_UNICODE_PATH = 0x7075;
constexpr uint8_t UNICODE_PATH_VERSION = 1;
constexpr uint32_t UNICODE_PATH_CRC = 1;           // offsets in the block's data
constexpr uint32_t UNICODE_PATH_NAME = 5;

// Values that stand for "see the ZIP64 records" (the size mark and the
// extra field's ZIP64 block id are in archive/archive_state.h).
constexpr uint16_t ZIP64_COUNT_MARK = 0xFFFF;
constexpr uint64_t ZIP_OFFSET_LIMIT = 0xFFFFFFFF;   // last offset a 32-bit field holds

// What the tool writes into version fields: 2.0 (deflate, folders), made
// on a Unix host so that the external attributes carry the file mode.
constexpr uint16_t ZIP_VERSION_NEEDED = 20;
constexpr uint16_t ZIP_VERSION_MADE_BY = (3 << 8) | ZIP_VERSION_NEEDED;
constexpr uint32_t ZIP_UNIX_MODE_SHIFT = 16;
constexpr uint32_t ZIP_DOS_DIRECTORY_ATTRIBUTE = 0x10;

// Disk-spanned sets: the first four bytes of the ZIP data, the names of the
// volume files (the self-extractor's name with this extension, in capitals
// as the stub writes it), and the disk labels ("PKBACK#", a separator, the
// volume number).
constexpr uint32_t ZIP_SPANNING_SIGNATURE = 0x08074b50;
constexpr uint32_t ZIP_SPANNING_MARKER_SIGNATURE = 0x30304b50;   // temporary, passed over
constexpr char VOLUME_EXE_EXTENSION[] = ".EXE";
constexpr char VOLUME_ZIP_EXTENSION[] = ".ZIP";
constexpr char DISK_LABEL_PREFIX[] = "PKBACK#";
