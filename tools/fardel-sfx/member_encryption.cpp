// Encryption of members with the key schedule of the program's own
// decryption code (archive/decrypt.cpp): each plain byte is XORed with the
// key stream byte and then fed into the keys, the mirror image of what
// the self-extractor does when it reads the member.
#include "tools/fardel-sfx/member_encryption.h"

#include "inflate/inflate_state.h"
#include "tools/fardel-sfx/random_source.h"

namespace {

void EncryptInPlace(uint8_t* bytes, size_t size) {
  for (size_t index = 0; index < size; ++index) {
    uint8_t plain = bytes[index];
    bytes[index] = uint8_t(plain ^ DecryptByte());
    UpdateKeys(plain);
  }
}

}  // namespace

std::vector<uint8_t> EncryptMember(const std::string& password, const std::vector<uint8_t>& stored, uint8_t checkByte) {
  static bool tableBuilt = false;
  if (!tableBuilt) BuildCrc32Table();   // the key update runs through the CRC-32 table
  tableBuilt = true;
  std::vector<uint8_t> out(ENCRYPTION_HEADER_SIZE);
  FillRandom(out.data(), ENCRYPTION_HEADER_SIZE - 1);
  out[ENCRYPTION_HEADER_SIZE - 1] = checkByte;
  out.insert(out.end(), stored.begin(), stored.end());
  InitKeys(password.c_str());
  EncryptInPlace(out.data(), out.size());
  return out;
}
