// CRC-32 over 16-byte blocks by carry-less multiplication (see
// crc32_wide.h). A 128-bit lane holds the message's remainder so far with
// its first bit lowest; each step multiplies its low half by x^192 and its
// high half by x^128 (both taken modulo the polynomial, as 33-bit reflected
// constants) and adds the next block, which keeps the lane congruent to
// the whole prefix times x^128. The last lane is reduced by the byte
// tables, as a 16-byte message of its own.
#include "common/crc32_wide.h"

#ifdef FARDEL_CRC32_WIDE
#include <immintrin.h>

// x^160 and x^96 modulo the CRC-32 polynomial, bit-reflected and shifted
// left by one: the factors for the low and the high half of the lane.
constexpr long long FOLD_LOW_FACTOR = 0x1751997D0LL;
constexpr long long FOLD_HIGH_FACTOR = 0x0CCAA009ELL;
// _mm_clmulepi64_si128 selectors: low half by low factor, high by high.
constexpr int LOW_BY_LOW = 0x00;
constexpr int HIGH_BY_HIGH = 0x11;

bool Crc32WideAvailable() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2"); }

__attribute__((target("pclmul,sse2")))
void Crc32WideFold(uint32_t crc, const uint8_t* buffer, uint32_t blocks, uint8_t* folded) {
  const __m128i factors = _mm_set_epi64x(FOLD_HIGH_FACTOR, FOLD_LOW_FACTOR);
  __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer));
  lane = _mm_xor_si128(lane, _mm_cvtsi32_si128(static_cast<int>(crc)));
  for (uint32_t block = 1; block < blocks; ++block) {
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + block * CRC32_WIDE_BLOCK));
    __m128i low = _mm_clmulepi64_si128(lane, factors, LOW_BY_LOW);
    __m128i high = _mm_clmulepi64_si128(lane, factors, HIGH_BY_HIGH);
    lane = _mm_xor_si128(_mm_xor_si128(low, high), next);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), lane);
}
#endif
