// Traditional ZIP encryption of one member's stored data: a 12-byte
// encryption header (11 random bytes and the check byte), then the data,
// all run through the three-key stream cipher that the self-extractor
// decrypts with.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"

// The byte the self-extractor compares the decrypted header's last byte
// with, for members without a data descriptor: the CRC-32's high byte.
inline uint8_t CheckByteOf(uint32_t crc) { return uint8_t(crc >> 24); }

// The encryption header followed by stored, encrypted with password; the
// result is ENCRYPTION_HEADER_SIZE bytes longer than stored.
std::vector<uint8_t> EncryptMember(const std::string& password, const std::vector<uint8_t>& stored, uint8_t checkByte);
