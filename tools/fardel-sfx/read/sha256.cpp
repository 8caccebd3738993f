// SHA-256 as FIPS 180-4 defines it: the message padded with a 1 bit,
// zeros and its length in bits to a whole number of 64-byte blocks, each
// block expanded to 64 words and mixed into the eight state words in 64
// rounds.
#include "tools/fardel-sfx/read/sha256.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t SCHEDULE_WORDS = 64;
constexpr size_t LENGTH_FIELD_SIZE = 8;
constexpr uint8_t PADDING_FIRST_BYTE = 0x80;
constexpr unsigned BITS_PER_BYTE = 8;

// The first 32 bits of the fractional parts of the cube roots of the
// first 64 primes.
const uint32_t RoundConstants[SCHEDULE_WORDS] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The first 32 bits of the fractional parts of the square roots of the
// first 8 primes.
const uint32_t InitialState[SHA256_STATE_WORDS] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

uint32_t RotateRight(uint32_t word, unsigned count) { return (word >> count) | (word << (32 - count)); }

uint32_t BigEndianWord(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

void ExpandSchedule(const uint8_t* block, uint32_t* schedule) {
  for (size_t index = 0; index < 16; ++index) schedule[index] = BigEndianWord(block + 4 * index);
  for (size_t index = 16; index < SCHEDULE_WORDS; ++index) {
    uint32_t early = schedule[index - 15];
    uint32_t late = schedule[index - 2];
    uint32_t sigma0 = RotateRight(early, 7) ^ RotateRight(early, 18) ^ (early >> 3);
    uint32_t sigma1 = RotateRight(late, 17) ^ RotateRight(late, 19) ^ (late >> 10);
    schedule[index] = schedule[index - 16] + sigma0 + schedule[index - 7] + sigma1;
  }
}

void MixBlock(uint32_t* state, const uint8_t* block) {
  uint32_t schedule[SCHEDULE_WORDS];
  ExpandSchedule(block, schedule);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (size_t round = 0; round < SCHEDULE_WORDS; ++round) {
    uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    uint32_t choice = (e & f) ^ (~e & g);
    uint32_t first = h + sum1 + choice + RoundConstants[round] + schedule[round];
    uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    uint32_t second = sum0 + majority;
    h = g;
    g = f;
    f = e;
    e = d + first;
    d = c;
    c = b;
    b = a;
    a = first + second;
  }
  const uint32_t mixed[SHA256_STATE_WORDS] = {a, b, c, d, e, f, g, h};
  for (size_t index = 0; index < SHA256_STATE_WORDS; ++index) state[index] += mixed[index];
}

}  // namespace

void Sha256Start(Sha256* hash) {
  std::memcpy(hash->state, InitialState, sizeof(InitialState));
  hash->length = 0;
  hash->filled = 0;
}

void Sha256Add(Sha256* hash, const uint8_t* bytes, size_t size) {
  hash->length += size;
  while (size > 0) {
    size_t taken = SHA256_BLOCK_SIZE - hash->filled < size ? SHA256_BLOCK_SIZE - hash->filled : size;
    std::memcpy(hash->block + hash->filled, bytes, taken);
    hash->filled += taken;
    bytes += taken;
    size -= taken;
    if (hash->filled == SHA256_BLOCK_SIZE) {
      MixBlock(hash->state, hash->block);
      hash->filled = 0;
    }
  }
}

std::string Sha256Finish(Sha256* hash) {
  uint64_t bits = hash->length * BITS_PER_BYTE;
  uint8_t padding[SHA256_BLOCK_SIZE + LENGTH_FIELD_SIZE] = {PADDING_FIRST_BYTE};
  // The padding ends the message where a block leaves room for the length.
  size_t used = (hash->filled + 1 + LENGTH_FIELD_SIZE) % SHA256_BLOCK_SIZE;
  size_t zeros = used == 0 ? 0 : SHA256_BLOCK_SIZE - used;
  Sha256Add(hash, padding, 1 + zeros);
  uint8_t length[LENGTH_FIELD_SIZE];
  for (size_t index = 0; index < LENGTH_FIELD_SIZE; ++index) {
    length[index] = uint8_t(bits >> (BITS_PER_BYTE * (LENGTH_FIELD_SIZE - 1 - index)));
  }
  Sha256Add(hash, length, sizeof(length));
  std::string digest;
  for (uint32_t word : hash->state) {
    char hex[9];
    std::snprintf(hex, sizeof(hex), "%08x", word);
    digest += hex;
  }
  return digest;
}

std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
  Sha256 hash;
  Sha256Start(&hash);
  Sha256Add(&hash, bytes.data(), bytes.size());
  return Sha256Finish(&hash);
}
