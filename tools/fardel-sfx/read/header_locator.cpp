// Locating and decoding the envelope header record.
//
// The stub checks its own file for the first marker in the covered region;
// the file reader here does the same search over a whole file, block by
// block with an overlap of the marker's length, so that large built files
// are never loaded whole.
#include "tools/fardel-sfx/read/header_locator.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

const uint8_t MarkerBytes[SFX_MARKER_SIZE] = {SFX_MARKER_BYTES};
// The header lies in the stub, a few blocks in; a small block keeps the
// search from touching memory it does not need.
constexpr size_t LOCATOR_BLOCK_SIZE = 1 << 13;

// Header field offsets within the 44 bytes, in the order of the record.
constexpr size_t FIELD_ENVELOPE_CRC = SFX_CRC_FIELD_OFFSET;
constexpr size_t FIELD_ZIP_START = FIELD_ENVELOPE_CRC + 4;
constexpr size_t FIELD_TRAILER_START = FIELD_ZIP_START + 4;
constexpr size_t FIELD_END_RECORD_OFFSET = FIELD_TRAILER_START + 4;
constexpr size_t FIELD_TOTAL_SIZE = FIELD_END_RECORD_OFFSET + 4;
constexpr size_t FIELD_FLAGS = FIELD_TOTAL_SIZE + 4;
constexpr size_t FIELD_RESERVED = FIELD_FLAGS + 4;
constexpr size_t FIELD_COMPLETE_MARK = FIELD_RESERVED + sizeof(SfxHeaderRecord::Reserved);
static_assert(FIELD_COMPLETE_MARK + 2 == SFX_HEADER_SIZE, "fields fill the record");

}  // namespace

std::vector<size_t> FindMarkers(const uint8_t* data, size_t size) {
  std::vector<size_t> found;
  for (size_t at = 0; at + SFX_MARKER_SIZE <= size; ++at) {
    if (std::memcmp(data + at, MarkerBytes, SFX_MARKER_SIZE) == 0) found.push_back(at);
  }
  return found;
}

SfxHeaderRecord DecodeHeader(const uint8_t* bytes) {
  SfxHeaderRecord record;
  std::memcpy(record.Marker, bytes, SFX_MARKER_SIZE);
  record.EnvelopeCrc = GetLe32(bytes + FIELD_ENVELOPE_CRC);
  record.ZipStart = GetLe32(bytes + FIELD_ZIP_START);
  record.TrailerStart = GetLe32(bytes + FIELD_TRAILER_START);
  record.EndRecordOffset = GetLe32(bytes + FIELD_END_RECORD_OFFSET);
  record.TotalSize = GetLe32(bytes + FIELD_TOTAL_SIZE);
  record.Flags = GetLe32(bytes + FIELD_FLAGS);
  std::memcpy(record.Reserved, bytes + FIELD_RESERVED, sizeof(record.Reserved));
  record.CompleteMark = GetLe16(bytes + FIELD_COMPLETE_MARK);
  return record;
}

void EncodeHeader(const SfxHeaderRecord& record, uint8_t* bytes) {
  std::memcpy(bytes, record.Marker, SFX_MARKER_SIZE);
  PutLe32(bytes + FIELD_ENVELOPE_CRC, record.EnvelopeCrc);
  PutLe32(bytes + FIELD_ZIP_START, record.ZipStart);
  PutLe32(bytes + FIELD_TRAILER_START, record.TrailerStart);
  PutLe32(bytes + FIELD_END_RECORD_OFFSET, record.EndRecordOffset);
  PutLe32(bytes + FIELD_TOTAL_SIZE, record.TotalSize);
  PutLe32(bytes + FIELD_FLAGS, record.Flags);
  std::memcpy(bytes + FIELD_RESERVED, record.Reserved, sizeof(record.Reserved));
  PutLe16(bytes + FIELD_COMPLETE_MARK, record.CompleteMark);
}

namespace {

// Reads the 44 bytes at offset into located; found stays false when the
// file ends before the record does.
bool ReadRecordAt(std::FILE* file, uint64_t offset, LocatedHeader* located) {
  uint8_t bytes[SFX_HEADER_SIZE];
  if (std::fseek(file, long(offset), SEEK_SET) != 0) return false;
  size_t got = std::fread(bytes, 1, sizeof(bytes), file);
  if (got == sizeof(bytes)) {
    located->found = true;
    located->offset = offset;
    located->record = DecodeHeader(bytes);
  }
  return !std::ferror(file);
}

}  // namespace

bool LocateHeaderInFile(const std::string& path, LocatedHeader* located) {
  *located = LocatedHeader{};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<uint8_t> block(LOCATOR_BLOCK_SIZE + SFX_MARKER_SIZE);
  size_t kept = 0;          // bytes carried over from the previous block
  uint64_t blockStart = 0;  // file offset of block[0]
  bool readable = true;
  for (;;) {
    size_t got = std::fread(block.data() + kept, 1, LOCATOR_BLOCK_SIZE, file);
    if (std::ferror(file)) { readable = false; break; }
    size_t filled = kept + got;
    std::vector<size_t> hits = FindMarkers(block.data(), filled);
    if (!hits.empty()) {
      readable = ReadRecordAt(file, blockStart + hits.front(), located);
      break;
    }
    if (got == 0) break;
    kept = filled < SFX_MARKER_SIZE - 1 ? filled : SFX_MARKER_SIZE - 1;
    std::memmove(block.data(), block.data() + filled - kept, kept);
    blockStart += filled - kept;
  }
  int reason = errno;   // a failed read's, kept for the refusal
  std::fclose(file);
  errno = reason;
  return readable;
}
