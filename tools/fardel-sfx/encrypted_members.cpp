// The encrypted-member scan (see encrypted_members.h). It follows local
// headers and their data from the ZIP start, passing over spanning
// markers, and stops at the first record of another kind or at a read
// that comes up short; only bit 0 of each header's flags is looked at.
#include "tools/fardel-sfx/encrypted_members.h"

#include <cstdio>

#include "common/zip_format.h"
#include "tools/fardel-sfx/byte_order.h"

namespace {

constexpr uint32_t SPANNING_MARKER_SIGNATURE = 0x30304b50;

bool ReadExactly(std::FILE* file, uint8_t* buffer, size_t size) { return std::fread(buffer, 1, size, file) == size; }

// Passes over one member after its signature; false when its flags say
// it is encrypted or the file ends.
bool PassMember(std::FILE* file, bool* encrypted) {
  uint8_t header[LOCAL_HEADER_SIZE];   // the signature's place left as it is
  if (!ReadExactly(file, header + ZIP_SIGNATURE_SIZE, LOCAL_HEADER_SIZE - ZIP_SIGNATURE_SIZE)) return false;
  uint16_t flags = GetLe16(header + LOCAL_FLAGS);
  if (flags & ZIP_FLAG_ENCRYPTED) {
    *encrypted = true;
    return false;
  }
  uint64_t skip = uint64_t(GetLe16(header + LOCAL_NAME_LENGTH)) + GetLe16(header + LOCAL_EXTRA_LENGTH) +
                  GetLe32(header + LOCAL_COMPRESSED_SIZE);
  if (flags & ZIP_FLAG_DATA_DESCRIPTOR) skip += DATA_DESCRIPTOR_SIZE;
  return fseeko(file, static_cast<off_t>(skip), SEEK_CUR) == 0;
}

}  // namespace

bool HasEncryptedMembers(const std::string& path, uint32_t zipStart) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool encrypted = false;
  bool going = fseeko(file, zipStart, SEEK_SET) == 0;
  while (going) {
    uint8_t signature[ZIP_SIGNATURE_SIZE];
    if (!ReadExactly(file, signature, sizeof(signature))) break;
    uint32_t value = GetLe32(signature);
    if (value == ZIP_LOCAL_HEADER_SIGNATURE) {
      going = PassMember(file, &encrypted);
    } else {
      going = value == SPANNING_MARKER_SIGNATURE || value == ZIP_DATA_DESCRIPTOR_SIGNATURE;
    }
  }
  std::fclose(file);
  return encrypted;
}
