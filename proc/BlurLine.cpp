/*
 * Holds the inner loops of the blur in a portable form and processor-specific ones: float
 * multiply-adds on AVX2 with FMA and on AVX-512F, and 16-bit pair dot products on AVX-512 VNNI.
 * Each vector variant fills its widest blocks, then passes the rest to narrower blocks or variants
 * and finally to the portable loop. All of them add 32768, shift right by 16 and cap at 255.
 * SelectBlurLine and SelectBlurPairLine check the processor at run time and return the function
 * pointer Blur keeps in its job.
 */
#include "proc/BlurLine.h"

#include <immintrin.h>

#include <algorithm>

#include "image/GccFalsePositive.h"

namespace murolux {

namespace {

// acc already holds the 32768 half, so the shift rounds to nearest: a sum of 100.5 * 65536 gives
// 101. The cap covers rounded weights whose total exceeds 65536.
inline uint8_t ToByte(float acc) { return uint8_t(std::min<uint32_t>(uint32_t(acc) >> 16, 255)); }

// Eight independent sums hide the latency of the multiply-adds.
constexpr int kSums = 8;

// Turns 16 sums into 16 bytes in order. packus_epi32 leaves a0-3, b0-3, a4-7, b4-7, and the 0xD8
// permute restores a0-7, b0-7 before the final narrowing.
__attribute__((target("avx2,fma"))) inline __m128i PackBytesAVX2(__m256 a, __m256 b) {
  const __m256i ia = _mm256_srli_epi32(_mm256_cvttps_epi32(a), 16);
  const __m256i ib = _mm256_srli_epi32(_mm256_cvttps_epi32(b), 16);
  // packus saturates at 255, like the portable loop; the permute undoes the lane interleave.
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(ia, ib), 0xD8);
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// The unsigned narrowing saturates at 255, like the portable loop.
__attribute__((target("avx512f"))) inline void StoreBytesAVX512(__m512 acc, uint8_t* out) {
  // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
  MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm512_cvtusepi32_epi8(_mm512_srli_epi32(_mm512_cvttps_epi32(acc), 16)));
  MUROLUX_GCC_FALSE_POSITIVE_END
}

}  // namespace

void BlurLinePortable(const float* in, int n, int stride, const float* w, int taps, uint8_t* out) {
  for (int i = 0; i < n; ++i) {
    float acc = 32768.0f;
    for (int t = 0; t < taps; ++t) acc += w[t] * in[i + t * stride];
    out[i] = ToByte(acc);
  }
}

__attribute__((target("avx2,fma"))) void BlurLineAVX2(const float* in, int n, int stride, const float* w, int taps,
                                                      uint8_t* out) {
  const __m256 half = _mm256_set1_ps(32768.0f);
  int i = 0;
  // Blocks of 64 outputs in eight accumulators; each tap broadcasts one weight and steps p by
  // stride to that tap's samples.
  for (; i + 8 * kSums <= n; i += 8 * kSums) {
    __m256 a[kSums];
    for (__m256& v : a) v = half;
    const float* p = in + i;
    for (int t = 0; t < taps; ++t, p += stride) {
      const __m256 wt = _mm256_broadcast_ss(w + t);
      for (int k = 0; k < kSums; ++k) a[k] = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p + 8 * k), a[k]);
    }
    for (int k = 0; k < kSums; k += 2)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8 * k), PackBytesAVX2(a[k], a[k + 1]));
  }
  // Then 16 at a time, with fewer than 16 left to the portable loop.
  for (; i + 16 <= n; i += 16) {
    __m256 a0 = half, a1 = half;
    const float* p = in + i;
    for (int t = 0; t < taps; ++t, p += stride) {
      const __m256 wt = _mm256_broadcast_ss(w + t);
      a0 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p), a0);
      a1 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p + 8), a1);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), PackBytesAVX2(a0, a1));
  }
  BlurLinePortable(in + i, n - i, stride, w, taps, out + i);
}

__attribute__((target("avx512f"))) void BlurLineAVX512(const float* in, int n, int stride, const float* w,
                                                       int taps, uint8_t* out) {
  const __m512 half = _mm512_set1_ps(32768.0f);
  int i = 0;
  // Blocks of 128 outputs; the remainder goes to the AVX2 variant, which in turn leaves fewer than
  // 16 to the portable loop.
  for (; i + 16 * kSums <= n; i += 16 * kSums) {
    __m512 a[kSums];
    for (__m512& v : a) v = half;
    const float* p = in + i;
    for (int t = 0; t < taps; ++t, p += stride) {
      const __m512 wt = _mm512_set1_ps(w[t]);
      for (int k = 0; k < kSums; ++k) a[k] = _mm512_fmadd_ps(wt, _mm512_loadu_ps(p + 16 * k), a[k]);
    }
    for (int k = 0; k < kSums; ++k) StoreBytesAVX512(a[k], out + i + 16 * k);
  }
  BlurLineAVX2(in + i, n - i, stride, w, taps, out + i);
}

namespace {

// Signed 16-bit products summed into 32 bits, as dpwssd does per lane; samples up to 255 times
// weights up to 32767 stay in range.
inline int32_t PairProduct(uint32_t samples, uint32_t weights) {
  return int32_t(int16_t(samples & 0xFFFF)) * int16_t(weights & 0xFFFF) +
         int32_t(int16_t(samples >> 16)) * int16_t(weights >> 16);
}

}  // namespace

void BlurPairLinePortable(const uint32_t* pairs, int n, int stride, const uint32_t* weightPairs, int pairTaps,
                          uint8_t* out) {
  for (int i = 0; i < n; ++i) {
    int32_t acc = 32768;
    // Each pair spans two taps, hence the step of 2 * stride.
    for (int k = 0; k < pairTaps; ++k) acc += PairProduct(pairs[i + 2 * k * stride], weightPairs[k]);
    out[i] = uint8_t(std::min<uint32_t>(uint32_t(acc) >> 16, 255));
  }
}

namespace {

// Sums blocks of Sums x 16 outputs from i on; returns where it stopped.
template <int Sums>
__attribute__((target("avx512f,avx512bw,avx512vnni"))) inline int BlurPairBlocksVNNI(const uint32_t* pairs, int i,
                                                                                     int n, int stride,
                                                                                     const uint32_t* weightPairs,
                                                                                     int pairTaps, uint8_t* out) {
  // Each weight pair is broadcast to all 16 lanes and multiplied with 16 consecutive sample pairs
  // per accumulator.
  for (; i + 16 * Sums <= n; i += 16 * Sums) {
    __m512i a[Sums];
    for (__m512i& v : a) v = _mm512_set1_epi32(32768);
    const uint32_t* p = pairs + i;
    for (int k = 0; k < pairTaps; ++k, p += 2 * stride) {
      const __m512i wk = _mm512_set1_epi32(int(weightPairs[k]));
      for (int j = 0; j < Sums; ++j) a[j] = _mm512_dpwssd_epi32(a[j], _mm512_loadu_si512(p + 16 * j), wk);
    }
    // The unsigned narrowing saturates at 255, like the portable loop.
    // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
    MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
    for (int j = 0; j < Sums; ++j)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16 * j),
                       _mm512_cvtusepi32_epi8(_mm512_srli_epi32(a[j], 16)));
    MUROLUX_GCC_FALSE_POSITIVE_END
  }
  return i;
}

}  // namespace

__attribute__((target("avx512f,avx512bw,avx512vnni"))) void BlurPairLineVNNI(const uint32_t* pairs, int n,
                                                                             int stride,
                                                                             const uint32_t* weightPairs,
                                                                             int pairTaps, uint8_t* out) {
  // Several independent sums hide the latency of the multiply-adds; a
  // column strip of 64 samples takes four.
  int i = BlurPairBlocksVNNI<kSums>(pairs, 0, n, stride, weightPairs, pairTaps, out);
  // Tiers of 128, 64 and 16 outputs: a 90-sample row takes one block of 64 and one of 16, leaving
  // 10 for the portable loop.
  i = BlurPairBlocksVNNI<4>(pairs, i, n, stride, weightPairs, pairTaps, out);
  i = BlurPairBlocksVNNI<1>(pairs, i, n, stride, weightPairs, pairTaps, out);
  BlurPairLinePortable(pairs + i, n - i, stride, weightPairs, pairTaps, out + i);
}

TBlurPairLineFn SelectBlurPairLine() {
  // __builtin_cpu_init fills in the feature data that __builtin_cpu_supports reads.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vnni"))
    return BlurPairLineVNNI;
  // Without a pair variant, Blur keeps the float path.
  return nullptr;
}

TBlurLineFn SelectBlurLine() {
  __builtin_cpu_init();
  // The tail of the AVX-512 variant runs the AVX2 code, which these processors also support.
  if (__builtin_cpu_supports("avx512f")) return BlurLineAVX512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return BlurLineAVX2;
  return BlurLinePortable;
}

}  // namespace murolux
