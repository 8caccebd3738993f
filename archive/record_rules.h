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
// The extra field is walked block by block, each a 4-byte head (a 16-bit
// id, then the 16-bit size of the data that follows) and its data, with
// this one step: it takes the head of the next block of a field of which
// left bytes are not yet looked at, and gives the block's id; left goes
// past the block and pass is the count of data bytes to pass over. A block
// that claims more than the field holds ends the field.
constexpr uint32_t EXTRA_BLOCK_SIZE_FIELD = 2;   // in the head
inline uint16_t PassExtraBlock(const uint8_t* head, uint32_t* left, uint32_t* pass) {
  *left -= EXTRA_BLOCK_HEADER_SIZE;
  uint32_t size = GetLe16(head + EXTRA_BLOCK_SIZE_FIELD);
  *pass = size < *left ? size : *left;
  *left -= *pass;
  return GetLe16(head);
}
// The walk's step as the run takes it: true for the ZIP64 block, whose
// data is not passed over; else as PassExtraBlock.
inline bool ExtraBlockIsZip64(const uint8_t* head, uint32_t* left, uint32_t* pass) {
  if (GetLe16(head) == EXTRA_ID_ZIP64) return true;
  PassExtraBlock(head, left, pass);
  return false;
}
#if !defined(_WIN32)
// For the host, which holds a whole extra field (length bytes at extra) in
// memory: the data of its first block with the id, walked as the run walks
// it, with the size that block claims in *size (which may run past the
// field); null when there is none.
const uint8_t* FindExtraBlock(const uint8_t* extra, uint32_t length, uint16_t id, uint32_t* size);
// The field holds a ZIP64 block: the run would refuse the member (when a
// size field also says 0xFFFFFFFF, SizesMarkZip64).
inline bool ExtraHoldsZip64Block(const uint8_t* extra, uint32_t length) {
  uint32_t size;
  return FindExtraBlock(extra, length, EXTRA_ID_ZIP64, &size) != nullptr;
}
#endif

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

#if !defined(_WIN32)
// The rule a member's entry is judged by, for the host, which judges
// whole entries: a folder's (the run makes the folder and never decodes
// its data, so its method is not looked at), else the method's.
inline RecordFault CheckEntry(const LocalHeaderRecord& header, bool folder) {
  return folder ? CheckFolderEntry(header) : CheckMethod(header.Method);
}
#endif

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
// A central directory header's extra field and comment, which follow its
// name; fixed holds the CENTRAL_HEADER_SIZE bytes after its signature.
inline uint32_t CentralFieldsAfterName(const uint8_t* fixed) {
  return static_cast<uint32_t>(GetLe16(fixed + CENTRAL_EXTRA_LENGTH_OFFSET)) +
         GetLe16(fixed + CENTRAL_COMMENT_LENGTH_OFFSET);
}
// From a central directory header's signature to the next record: the
// fixed part, the name, the extra field and the comment.
inline uint32_t CentralRecordSize(const uint8_t* fixed) {
  return CENTRAL_RECORD_SIZE + GetLe16(fixed + CENTRAL_NAME_LENGTH_OFFSET) + CentralFieldsAfterName(fixed);
}
