// SHA-256 (FIPS 180-4), for naming a stub image by its digest: info
// prints it, so that a recipient can compare the program in front of an
// archive with the stub this tool ships (sha256sum gives the same figure
// for the shipped sfxstub.exe). Fed in pieces, so that a large file is
// never held whole.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

constexpr size_t SHA256_BLOCK_SIZE = 64;
constexpr size_t SHA256_STATE_WORDS = 8;

struct Sha256 {
  uint32_t state[SHA256_STATE_WORDS];
  uint64_t length;                    // bytes added so far
  uint8_t block[SHA256_BLOCK_SIZE];   // the block being filled
  size_t filled;
};

void Sha256Start(Sha256* hash);
void Sha256Add(Sha256* hash, const uint8_t* bytes, size_t size);
// The digest as 64 lowercase hexadecimal digits; hash is used up.
std::string Sha256Finish(Sha256* hash);

// The digest of bytes, as Sha256Finish gives it.
std::string Sha256Hex(const std::vector<uint8_t>& bytes);
