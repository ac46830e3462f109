#include "proc/BlurLine.h"

#include <immintrin.h>

#include <algorithm>

namespace murolux {

namespace {
inline uint8_t ToByte(float acc) { return uint8_t(std::min<uint32_t>(uint32_t(acc) >> 16, 255)); }
}  // namespace

void BlurLinePortable(const float* in, int n, int stride, const float* w, int taps, uint8_t* out) {
  for (int i = 0; i < n; ++i) {
    float acc = 32768.0f;
    for (int t = 0; t < taps; ++t) acc += w[t] * in[i + t * stride];
    out[i] = ToByte(acc);
  }
}

__attribute__((target("avx2,fma"))) void BlurLineAVX2(const float* in, int n, int stride,
                                                       const float* w, int taps, uint8_t* out) {
  const __m256 half = _mm256_set1_ps(32768.0f);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256 a0 = half, a1 = half, a2 = half, a3 = half;
    const float* p = in + i;
    for (int t = 0; t < taps; ++t, p += stride) {
      const __m256 wt = _mm256_broadcast_ss(w + t);
      a0 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p), a0);
      a1 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p + 8), a1);
      a2 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p + 16), a2);
      a3 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p + 24), a3);
    }
    const __m256i i0 = _mm256_srli_epi32(_mm256_cvttps_epi32(a0), 16);
    const __m256i i1 = _mm256_srli_epi32(_mm256_cvttps_epi32(a1), 16);
    const __m256i i2 = _mm256_srli_epi32(_mm256_cvttps_epi32(a2), 16);
    const __m256i i3 = _mm256_srli_epi32(_mm256_cvttps_epi32(a3), 16);
    // packus saturates at 255, like the portable loop.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(i0, i1), _mm256_packus_epi32(i2, i3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(bytes, order));
  }
  for (; i + 8 <= n; i += 8) {
    __m256 acc = half;
    const float* p = in + i;
    for (int t = 0; t < taps; ++t, p += stride) acc = _mm256_fmadd_ps(_mm256_broadcast_ss(w + t), _mm256_loadu_ps(p), acc);
    alignas(32) int32_t v[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), _mm256_srli_epi32(_mm256_cvttps_epi32(acc), 16));
    for (int j = 0; j < 8; ++j) out[i + j] = uint8_t(std::min(v[j], 255));
  }
  BlurLinePortable(in + i, n - i, stride, w, taps, out + i);
}

TBlurLineFn SelectBlurLine() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return BlurLineAVX2;
  return BlurLinePortable;
}

}  // namespace murolux
