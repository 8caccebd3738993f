// The ZIP record layouts, named once for the stub and the tool: the
// signatures, the local header as the stub reads it, fixed part sizes,
// field offsets within the records, the flag bits and methods, the extra
// field blocks, and the limits beyond which an archive would need ZIP64.
//
// The stub reads a record's fixed part after its 4-byte signature; the tool
// reads and writes whole records. Offsets "from the signature" count the
// signature, offsets "after the signature" do not.
#pragma once

#include <stdint.h>

constexpr uint32_t ZIP_SIGNATURE_SIZE = 4;

// The 26 bytes after a local file header's signature, as in the file.
struct __attribute__((packed)) LocalHeaderRecord {
  uint16_t VersionNeeded;
  uint16_t Flags;              // bit 0 encrypted, bit 3 data descriptor follows, bit 11 UTF-8 name
  uint16_t Method;             // 0 stored, 8 deflated
  uint16_t ModTime;            // DOS time
  uint16_t ModDate;            // DOS date
  uint32_t Crc32;
  uint32_t CompressedSize;     // counts down as data is read: the remaining compressed size
  uint32_t UncompressedSize;
  uint16_t NameLength;
  uint16_t ExtraLength;
};
static_assert(sizeof(LocalHeaderRecord) == 26, "a local header is 26 bytes after its signature");

constexpr uint16_t ZIP_FLAG_ENCRYPTED = 0x0001;
constexpr uint16_t ZIP_FLAG_DATA_DESCRIPTOR = 0x0008;
constexpr uint16_t ZIP_FLAG_UTF8_NAME = 0x0800;      // bit 11: the name is UTF-8, not OEM
constexpr uint16_t ZIP_METHOD_STORED = 0;
constexpr uint16_t ZIP_METHOD_DEFLATED = 8;
constexpr uint32_t CENTRAL_HEADER_SIZE = 42;       // after the signature
constexpr uint32_t END_RECORD_SIZE = 18;           // after the signature
constexpr uint32_t DATA_DESCRIPTOR_SIZE = 16;
// Extra field blocks: a 16-bit id and a 16-bit length, then the data. A
// ZIP64 member has a size field of 0xFFFFFFFF and its real sizes, 64-bit,
// in the block with id 0x0001.
constexpr uint32_t EXTRA_BLOCK_HEADER_SIZE = 4;
constexpr uint16_t EXTRA_ID_ZIP64 = 0x0001;
constexpr uint32_t ZIP64_SIZE_MARK = 0xFFFFFFFF;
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

// The fields the stub's walk reads from a central directory file header
// and from the end record, as offsets after the signature.
constexpr uint32_t CENTRAL_NAME_LENGTH_OFFSET = CENTRAL_NAME_LENGTH - ZIP_SIGNATURE_SIZE;
constexpr uint32_t CENTRAL_EXTRA_LENGTH_OFFSET = CENTRAL_EXTRA_LENGTH - ZIP_SIGNATURE_SIZE;
constexpr uint32_t CENTRAL_COMMENT_LENGTH_OFFSET = CENTRAL_COMMENT_LENGTH - ZIP_SIGNATURE_SIZE;
constexpr uint32_t END_COMMENT_LENGTH_OFFSET = END_COMMENT_LENGTH - ZIP_SIGNATURE_SIZE;

// Info-ZIP's Unicode Path field: a version byte (1), the CRC-32 of the name
// as stored in the header, then the name in UTF-8 up to the block's end.
constexpr uint16_t EXTRA_ID_UNICODE_PATH = 0x7075;
constexpr uint8_t UNICODE_PATH_VERSION = 1;
constexpr uint32_t UNICODE_PATH_CRC = 1;           // offsets in the block's data
constexpr uint32_t UNICODE_PATH_NAME = 5;

// Values that stand for "see the ZIP64 records" (besides ZIP64_SIZE_MARK).
constexpr uint16_t ZIP64_COUNT_MARK = 0xFFFF;
constexpr uint64_t ZIP_OFFSET_LIMIT = 0xFFFFFFFF;   // last offset a 32-bit field holds

// What the tool writes into version fields: 2.0 (deflate, folders), made
// on a Unix host so that the external attributes carry the file mode.
constexpr uint16_t ZIP_VERSION_NEEDED = 20;
constexpr uint16_t ZIP_VERSION_MADE_BY = (3 << 8) | ZIP_VERSION_NEEDED;
constexpr uint32_t ZIP_UNIX_MODE_SHIFT = 16;
constexpr uint32_t ZIP_DOS_DIRECTORY_ATTRIBUTE = 0x10;

// Disk-spanned sets: the first four bytes of the ZIP data (volume names
// and disk labels are in volume_names.h).
constexpr uint32_t ZIP_SPANNING_SIGNATURE = 0x08074b50;
constexpr uint32_t ZIP_SPANNING_MARKER_SIGNATURE = 0x30304b50;   // temporary, passed over

// The five signatures as the stub compares them (zip_format.cpp), completed
// at start-up. The program stores, for each, the two distinguishing bytes
// and writes them behind "PK" into these slots (with a zero after them), so
// that the stub image holds none of them whole.
enum ZipSignatureIndex {
  SIGNATURE_LOCAL_HEADER,
  SIGNATURE_SPANNING,
  SIGNATURE_CENTRAL_HEADER,
  SIGNATURE_END_RECORD,
  SIGNATURE_SPANNING_MARKER,
  ZIP_SIGNATURE_COUNT
};
extern uint8_t ZipSignatures[ZIP_SIGNATURE_COUNT][ZIP_SIGNATURE_SIZE + 1];
void CompleteZipSignatures();
