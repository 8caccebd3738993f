// Traditional ZIP encryption of one member's stored data: a 12-byte
// encryption header (11 random bytes and the check byte), then the data,
// all run through the three-key stream cipher that the self-extractor
// decrypts with. The data may come in any number of pieces.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"

// The byte the self-extractor compares the decrypted header's last byte
// with, for members without a data descriptor: the CRC-32's high byte.
inline uint8_t CheckByteOf(uint32_t crc) { return uint8_t(crc >> 24); }

// Starts a member: the encryption header, ENCRYPTION_HEADER_SIZE bytes
// encrypted with password, after which the keys are ready for its data.
std::vector<uint8_t> StartMemberEncryption(const std::string& password, uint8_t checkByte);

// Encrypts the next size bytes of the member's data in place.
void EncryptMemberData(uint8_t* bytes, size_t size);
