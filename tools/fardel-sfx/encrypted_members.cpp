// The encrypted-member scan (see encrypted_members.h). It follows local
// headers and their data from the ZIP start, passing over spanning
// markers, and stops at the first record of another kind or at a read
// that comes up short; only bit 0 of each header's flags is looked at.
//
// The headers are read through a window of SCAN_WINDOW_SIZE bytes, which
// reads move forward along the file, so that an archive of many small
// members costs one system call per window rather than a seek and a read
// per member; a header beyond the window moves it there with one seek.
#include "tools/fardel-sfx/encrypted_members.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/zip_format.h"
#include "tools/fardel-sfx/byte_order.h"

namespace {

struct ScanWindow {
  std::FILE* file;
  std::vector<uint8_t> bytes;   // SCAN_WINDOW_SIZE; the first filled hold the file from start
  uint64_t start;
  size_t filled;                // the file's position is start + filled
};

// The count bytes at offset, or null when the file ends before them. The
// window moves forward without a seek when offset lies in it (what it
// holds from there on is kept) or a little after it (the gap is read
// over); any other offset is sought.
const uint8_t* BytesAt(ScanWindow& window, uint64_t offset, size_t count) {
  uint64_t end = window.start + window.filled;
  if (offset >= window.start && offset - window.start + count <= window.filled) {
    return window.bytes.data() + (offset - window.start);
  }
  size_t kept = 0;
  uint64_t from = offset;
  if (offset >= window.start && offset <= end) {
    kept = static_cast<size_t>(end - offset);
    std::memmove(window.bytes.data(), window.bytes.data() + (offset - window.start), kept);
  } else if (offset > end && offset - end <= SCAN_WINDOW_SIZE - LOCAL_HEADER_SIZE) {
    from = end;
  } else if (fseeko(window.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    return nullptr;
  }
  window.start = from;
  window.filled = kept + std::fread(window.bytes.data() + kept, 1, window.bytes.size() - kept, window.file);
  return offset - from + count <= window.filled ? window.bytes.data() + (offset - from) : nullptr;
}

// Passes over the member whose header is at offset; false when its flags
// say it is encrypted or the file ends in its header.
bool PassMember(ScanWindow& window, uint64_t* offset, bool* encrypted) {
  const uint8_t* header = BytesAt(window, *offset, LOCAL_HEADER_SIZE);
  if (header == nullptr) return false;
  uint16_t flags = GetLe16(header + LOCAL_FLAGS);
  if (flags & ZIP_FLAG_ENCRYPTED) {
    *encrypted = true;
    return false;
  }
  *offset += uint64_t(LOCAL_HEADER_SIZE) + GetLe16(header + LOCAL_NAME_LENGTH) + GetLe16(header + LOCAL_EXTRA_LENGTH) +
             GetLe32(header + LOCAL_COMPRESSED_SIZE);
  if (flags & ZIP_FLAG_DATA_DESCRIPTOR) *offset += DATA_DESCRIPTOR_SIZE;
  return true;
}

}  // namespace

bool HasEncryptedMembers(const std::string& path, uint32_t zipStart) {
  ScanWindow window = {std::fopen(path.c_str(), "rb"), std::vector<uint8_t>(SCAN_WINDOW_SIZE), 0, 0};
  if (window.file == nullptr) return false;
  std::setvbuf(window.file, nullptr, _IONBF, 0);   // the window is the only buffer
  bool encrypted = false;
  uint64_t offset = zipStart;
  bool going = true;
  while (going) {
    const uint8_t* signature = BytesAt(window, offset, ZIP_SIGNATURE_SIZE);
    if (signature == nullptr) break;
    uint32_t value = GetLe32(signature);
    if (value == ZIP_LOCAL_HEADER_SIGNATURE) {
      going = PassMember(window, &offset, &encrypted);
    } else {
      offset += ZIP_SIGNATURE_SIZE;
      going = value == ZIP_SPANNING_MARKER_SIGNATURE || value == ZIP_DATA_DESCRIPTOR_SIGNATURE;
    }
  }
  std::fclose(window.file);
  return encrypted;
}
