#pragma once
// AVX-512 VBMI helpers for loops over eight 24-bit pixels (24 bytes) at a time.

#include <immintrin.h>

#include <cstdint>

#include "image/GccFalsePositive.h"

namespace murolux {

// Contraction off: a fused multiply-add would round differently from the portable loops.
#define MUROLUX_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"), optimize("fp-contract=off")))

// The bytes of eight pixels.
constexpr __mmask64 kPixelBytes = (uint64_t(1) << 24) - 1;

// Byte i of the eight pixels' 24 (blue, green, red) gathered as the red
// bytes, then the green ones, then the blue ones, and back.
constexpr uint8_t PlanarByte(int i) {
  return uint8_t(i < 8 ? 3 * i + 2 : i < 16 ? 3 * (i - 8) + 1 : 3 * (i - 16));
}
constexpr uint8_t InterleavedByte(int i) {
  return uint8_t(i % 3 == 2 ? i / 3 : i % 3 == 1 ? 8 + i / 3 : 16 + i / 3);
}
template <uint8_t (*Byte)(int)>
MUROLUX_VBMI inline __m512i BytePermutation() {
  alignas(64) uint8_t bytes[64];
  for (int i = 0; i < 64; ++i) bytes[i] = i < 24 ? Byte(i) : 0;
  return _mm512_load_si512(bytes);
}

// GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
// Eight bytes (the low ones of v) as doubles.
MUROLUX_VBMI inline __m512d BytesToDoubles(__m128i v) { return _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(v)); }

// MAXPD gives its second operand when the first is NaN, so NaN becomes 0 as in ClampToByteRange.
MUROLUX_VBMI inline __m512d ClampToByteRangeAVX512(__m512d v) {
  return _mm512_min_pd(_mm512_max_pd(v, _mm512_setzero_pd()), _mm512_set1_pd(255));
}
MUROLUX_GCC_FALSE_POSITIVE_END

inline bool HasVBMI() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
}

}  // namespace murolux
