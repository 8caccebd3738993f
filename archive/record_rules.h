// The grammar of the ZIP records as the unpacking run walks them, written
// once for the stub's walker (walker.cpp, which reads through the program's
// own I/O) and the tool's walk (which reads a file with bounded reads and
// never unpacks): each decision is a function of a record's bytes or its
// parsed local header, with no reading of its own. What stops the run is
// named as a RecordFault; the stub turns it into its message box
// (RefuseRecord), the tool into a line of its report.
#pragma once

#include <stdint.h>

#include "common/byte_order.h"
#include "common/zip_format.h"
#include "stream/stream_state.h"

enum RecordFault {
  RECORD_SOUND,
  RECORD_NAME_TOO_LONG,          // a name over MEMBER_NAME_MAX bytes
  RECORD_ZIP64,                  // a member whose real sizes are in a ZIP64 block
  RECORD_FOLDER_WITH_DATA,       // a folder entry that claims unpacked bytes and carries data
  RECORD_UNSUPPORTED_METHOD,     // neither stored nor deflated
  RECORD_FAULT_COUNT,
};

// What the walk does at the record a signature starts; the last two stop
// the run.
enum WalkStep {
  STEP_LOCAL_HEADER,        // a member: its local header follows
  STEP_CENTRAL_HEADER,      // a central directory header, passed over
  STEP_END_RECORD,          // the end of central directory record: the walk ends after it
  STEP_PASS_SIGNATURE,      // a spanning signature or marker: the next record follows at once
  STEP_DIRECTORY_REACHED,   // spanned: the first central directory header ends the walk
  STEP_NO_SIGNATURE,        // the run stops: four bytes that start no record
  STEP_SPANNING_NOT_SPANNED,   // the run stops: a spanning signature in an archive not spanned
};

// The step at the four signature bytes (compared with the signatures of
// zip_format.h, which CompleteZipSignatures must have completed). A set of
// volumes is read only up to its central directory, which may lie on a
// disk of its own; a single file's central directory is passed over.
WalkStep WalkStepAt(const uint8_t* signature, bool spanned);

// A local or central name must fit the program's buffers.
inline RecordFault CheckNameLength(uint32_t length) {
  return length > MEMBER_NAME_MAX ? RECORD_NAME_TOO_LONG : RECORD_SOUND;
}

// A size field of 0xFFFFFFFF sends a reader to the extra field's ZIP64
// block; without the block it is a member of exactly 4 GiB - 1 bytes.
inline bool SizesMarkZip64(const LocalHeaderRecord& header) {
  return header.CompressedSize == ZIP64_SIZE_MARK || header.UncompressedSize == ZIP64_SIZE_MARK;
}
// Takes the 4-byte head of the next block of an extra field, of which left
// bytes are not yet looked at: true for the ZIP64 block; else left goes
// past the block and pass is the count of data bytes to pass over. A block
// that claims more than the field holds ends the field.
inline bool ExtraBlockIsZip64(const uint8_t* head, uint32_t* left, uint32_t* pass) {
  if (GetLe16(head) == EXTRA_ID_ZIP64) return true;
  *left -= EXTRA_BLOCK_HEADER_SIZE;
  uint32_t size = GetLe16(head + 2);
  *pass = size < *left ? size : *left;
  *left -= *pass;
  return false;
}

// A name that ends with a separator is a folder entry.
bool NameIsFolder(const char* name);
// A folder has nothing to unpack: data behind one that claims no unpacked
// bytes (an empty deflate stream) is passed over, but one that claims
// unpacked bytes and carries data is damaged.
inline RecordFault CheckFolderEntry(const LocalHeaderRecord& header) {
  bool damaged = header.UncompressedSize != 0 && header.CompressedSize != 0;
  return damaged ? RECORD_FOLDER_WITH_DATA : RECORD_SOUND;
}
// The methods the program unpacks: stored and deflated.
inline RecordFault CheckMethod(uint16_t method) {
  bool known = method == ZIP_METHOD_STORED || method == ZIP_METHOD_DEFLATED;
  return known ? RECORD_SOUND : RECORD_UNSUPPORTED_METHOD;
}

// The data descriptor that follows a member's data when bit 3 is set.
inline uint32_t DescriptorSize(const LocalHeaderRecord& header) {
  return (header.Flags & ZIP_FLAG_DATA_DESCRIPTOR) ? DATA_DESCRIPTOR_SIZE : 0;
}
// From a local header's signature to the next record: the fixed part, the
// name, the extra field, the compressed data and any data descriptor. The
// walk goes on there whatever the member's data holds.
inline uint64_t LocalRecordSize(const LocalHeaderRecord& header) {
  return static_cast<uint64_t>(LOCAL_HEADER_SIZE) + header.NameLength + header.ExtraLength +
         header.CompressedSize + DescriptorSize(header);
}
