// Traditional ZIP decryption: the three-key cipher state, its set-up from
// the password, the key stream, and the test of an encrypted member's
// 12-byte encryption header against the password.
//
// Only decryption is needed. The key update feeds each plain byte through
// the CRC-32 table; the running CRC of the member is left alone.
#include "common/crc32.h"
#include "common/message_numbers.h"
#include "common/recovery.h"
#include "stream/stream_state.h"

void UpdateKeys(uint8_t plain) {
  Key0 = Crc32Table[(Key0 ^ plain) & 0xFF] ^ (Key0 >> 8);
  Key1 = (Key1 + (Key0 & 0xFF)) * KEY1_MULTIPLIER + 1;
  Key2 = Crc32Table[(Key2 ^ (Key1 >> 24)) & 0xFF] ^ (Key2 >> 8);
}

// Bits 8 to 15 of the 16-bit product; the product is taken in 32 unsigned
// bits, as two 16-bit values promoted to int could overflow it.
uint8_t DecryptByte() {
  uint32_t temp = (Key2 & 0xFFFF) | 2;
  return static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
}

// Kept out of line: the encryption header and the member data decrypt
// through this one step.
__attribute__((noinline)) uint8_t DecryptNext(uint8_t cipher) {
  uint8_t plain = static_cast<uint8_t>(cipher ^ DecryptByte());
  UpdateKeys(plain);
  return plain;
}

void InitKeys(const char* password) {
  Key0 = KEY0_START;
  Key1 = KEY1_START;
  Key2 = KEY2_START;
  for (const char* p = password; *p != 0; ++p) UpdateKeys(static_cast<uint8_t>(*p));
}

// The byte the last decrypted header byte must equal: the high byte of the
// modification time when a data descriptor follows the data (the CRC is not
// known when the header is written), else the high byte of the CRC-32.
static uint8_t ExpectedCheckByte() {
  if (DataDescriptorFlag) return static_cast<uint8_t>(CurrentLocalHeader.ModTime >> 8);
  return static_cast<uint8_t>(CurrentLocalHeader.Crc32 >> 24);
}

int DecryptEncryptionHeader(const uint8_t* header) {
  InitKeys(Password);
  uint8_t plain = 0;
  for (uint32_t i = 0; i < ENCRYPTION_HEADER_SIZE; ++i) plain = DecryptNext(header[i]);
  return plain == ExpectedCheckByte() ? 0 : -1;
}

bool CheckEncryptionHeader() {
  if (Password == nullptr) return false;
  // The header is part of the member's data; a member too short to hold
  // one is damaged.
  if (CurrentLocalHeader.CompressedSize < ENCRYPTION_HEADER_SIZE) FatalMessage(MSG_INVALID_HEADER);
  uint8_t header[ENCRYPTION_HEADER_SIZE];
  ReadArchiveOrReport(header, ENCRYPTION_HEADER_SIZE, READ_ERROR_ENCRYPTION_HEADER);
  CurrentLocalHeader.CompressedSize -= ENCRYPTION_HEADER_SIZE;
  return DecryptEncryptionHeader(header) == 0;
}
