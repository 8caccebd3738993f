// Encryption of members with the key schedule of the program's own
// decryption code (stream/decrypt.cpp): each plain byte is XORed with the
// key stream byte and then fed into the keys, the mirror image of what
// the self-extractor does when it reads the member. The keys are the
// program's single instance, so one member is encrypted at a time.
#include "tools/fardel-sfx/build/member_encryption.h"

#include "common/crc32.h"
#include "inflate/inflate_state.h"
#include "tools/fardel-sfx/build/random_source.h"

void EncryptMemberData(uint8_t* bytes, size_t size) {
  for (size_t index = 0; index < size; ++index) {
    uint8_t plain = bytes[index];
    bytes[index] = uint8_t(plain ^ DecryptByte());
    UpdateKeys(plain);
  }
}

std::vector<uint8_t> StartMemberEncryption(const std::string& password, uint8_t checkByte) {
  static bool tableBuilt = false;
  if (!tableBuilt) BuildCrc32Table();   // the key update runs through the CRC-32 table
  tableBuilt = true;
  std::vector<uint8_t> header(ENCRYPTION_HEADER_SIZE);
  FillRandom(header.data(), ENCRYPTION_HEADER_SIZE - 1);
  header[ENCRYPTION_HEADER_SIZE - 1] = checkByte;
  InitKeys(password.c_str());
  EncryptMemberData(header.data(), header.size());
  return header;
}
