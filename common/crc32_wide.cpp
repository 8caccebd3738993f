// CRC-32 over 16-byte blocks by carry-less multiplication (see
// crc32_wide.h). A 128-bit lane holds the message's remainder so far with
// its first bit lowest; moving it on by S bits multiplies its low half by
// x^(S+64) and its high half by x^S (both taken modulo the polynomial, as
// 33-bit reflected constants), which keeps the lane congruent to the
// prefix it stands for times x^128. Long updates run four lanes side by
// side, each over every fourth block, so that the multiplications of one
// step do not wait on each other; the lanes are then moved to the end of
// the last whole group and added into one, and the blocks left over are
// folded in one at a time. The last lane is reduced by the byte tables, as
// a 16-byte message of its own.
#include "common/crc32_wide.h"

#ifdef FARDEL_CRC32_WIDE
#include <immintrin.h>

namespace {

// x^(S+32) and x^(S-32) modulo the CRC-32 polynomial, bit-reflected and
// shifted left by one: the factors for the low and the high half of a lane
// moved on by S bits.
constexpr long long MOVE_128_LOW = 0x1751997D0LL;    // S = 128
constexpr long long MOVE_128_HIGH = 0x0CCAA009ELL;
constexpr long long MOVE_256_LOW = 0x0F1DA05AALL;    // S = 256
constexpr long long MOVE_256_HIGH = 0x15A546366LL;
constexpr long long MOVE_384_LOW = 0x03DB1ECDCLL;    // S = 384
constexpr long long MOVE_384_HIGH = 0x174359406LL;
constexpr long long MOVE_512_LOW = 0x154442BD4LL;    // S = 512
constexpr long long MOVE_512_HIGH = 0x1C6E41596LL;

constexpr uint32_t LANES = 4;
// _mm_clmulepi64_si128 selectors: low half by low factor, high by high.
constexpr int LOW_BY_LOW = 0x00;
constexpr int HIGH_BY_HIGH = 0x11;

__attribute__((target("pclmul,sse2"))) inline __m128i Factors(long long low, long long high) {
  return _mm_set_epi64x(high, low);
}

__attribute__((target("pclmul,sse2"))) inline __m128i Move(__m128i lane, __m128i factors) {
  return _mm_xor_si128(_mm_clmulepi64_si128(lane, factors, LOW_BY_LOW),
                       _mm_clmulepi64_si128(lane, factors, HIGH_BY_HIGH));
}

__attribute__((target("pclmul,sse2"))) inline __m128i Block(const uint8_t* buffer, uint32_t block) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + block * CRC32_WIDE_BLOCK));
}

}  // namespace

bool Crc32WideAvailable() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2"); }

__attribute__((target("pclmul,sse2")))
void Crc32WideFold(uint32_t crc, const uint8_t* buffer, uint32_t blocks, uint8_t* folded) {
  const __m128i start = _mm_cvtsi32_si128(static_cast<int>(crc));
  const __m128i by128 = Factors(MOVE_128_LOW, MOVE_128_HIGH);
  __m128i lane;
  uint32_t block;
  if (blocks >= 2 * LANES) {
    const __m128i by512 = Factors(MOVE_512_LOW, MOVE_512_HIGH);
    __m128i lanes[LANES];
    for (uint32_t i = 0; i < LANES; ++i) lanes[i] = Block(buffer, i);
    lanes[0] = _mm_xor_si128(lanes[0], start);
    for (block = LANES; block + LANES <= blocks; block += LANES) {
      for (uint32_t i = 0; i < LANES; ++i) lanes[i] = _mm_xor_si128(Move(lanes[i], by512), Block(buffer, block + i));
    }
    lane = _mm_xor_si128(Move(lanes[0], Factors(MOVE_384_LOW, MOVE_384_HIGH)),
                         Move(lanes[1], Factors(MOVE_256_LOW, MOVE_256_HIGH)));
    lane = _mm_xor_si128(lane, _mm_xor_si128(Move(lanes[2], by128), lanes[3]));
  } else {
    lane = _mm_xor_si128(Block(buffer, 0), start);
    block = 1;
  }
  for (; block < blocks; ++block) lane = _mm_xor_si128(Move(lane, by128), Block(buffer, block));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), lane);
}
#endif
