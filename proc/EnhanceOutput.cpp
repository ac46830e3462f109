#include "proc/EnhanceOutput.h"

#include <immintrin.h>

namespace murolux {

namespace {

struct TDoubleTables {
  alignas(32) double In[256];
  alignas(32) double Out[256];
};

__attribute__((target("avx2"))) inline __m256d Gather(const double* table, __m128i index) {
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, index, all, 8);
}

// MAXPD gives its second operand when the first is NaN, so NaN becomes 0 as in ClampToByteRange.
__attribute__((target("avx2"))) inline __m256d ClampToByteRangeAVX2(__m256d v) {
  return _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255));
}

__attribute__((target("avx2"))) inline __m256d Lit(const TDoubleTables& d, __m128i channel, __m256d k) {
  const __m256d scaled = _mm256_mul_pd(Gather(d.In, channel), k);
  return Gather(d.Out, _mm256_cvttpd_epi32(ClampToByteRangeAVX2(scaled)));
}

__attribute__((target("avx2"))) inline __m128i Saturated(__m256d c, __m256d gray, __m256d s) {
  const __m256d v = _mm256_add_pd(gray, _mm256_mul_pd(s, _mm256_sub_pd(c, gray)));
  return _mm256_cvtpd_epi32(
      _mm256_round_pd(ClampToByteRangeAVX2(v), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

}  // namespace

void EnhanceOutputRowPortable(TRGB* row, const uint8_t* levels, const float* compressed, int w,
                              const TEnhanceTables& t, double s) {
  for (int x = 0; x < w; ++x) {
    const double k = double(compressed[x]) * 255 / t.In[t.LumaIndex[levels[x]]];
    const double r = t.Out[size_t(TruncByte(t.In[row[x].r] * k))];
    const double g = t.Out[size_t(TruncByte(t.In[row[x].g] * k))];
    const double b = t.Out[size_t(TruncByte(t.In[row[x].b] * k))];
    const double gray = 0.3 * r + 0.59 * g + 0.11 * b;
    row[x].r = uint8_t(RoundByte(gray + s * (r - gray)));
    row[x].g = uint8_t(RoundByte(gray + s * (g - gray)));
    row[x].b = uint8_t(RoundByte(gray + s * (b - gray)));
  }
}

// Separate multiplies and adds in the scalar order: no fused multiply-add, so
// every rounding is the portable loop's.
__attribute__((target("avx2"))) void EnhanceOutputRowAVX2(TRGB* row, const uint8_t* levels, const float* compressed,
                                                           int w, const TEnhanceTables& t, double s) {
  TDoubleTables d;
  for (int i = 0; i < 256; ++i) {
    d.In[i] = t.In[size_t(i)];
    d.Out[i] = t.Out[size_t(i)];
  }
  const __m256d sv = _mm256_set1_pd(s);
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const TRGB* p = row + x;
    const __m128i luma = _mm_setr_epi32(t.LumaIndex[levels[x]], t.LumaIndex[levels[x + 1]],
                                        t.LumaIndex[levels[x + 2]], t.LumaIndex[levels[x + 3]]);
    const __m256d own = Gather(d.In, luma);
    const __m256d k =
        _mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(compressed + x)), _mm256_set1_pd(255)), own);
    const __m256d r = Lit(d, _mm_setr_epi32(p[0].r, p[1].r, p[2].r, p[3].r), k);
    const __m256d g = Lit(d, _mm_setr_epi32(p[0].g, p[1].g, p[2].g, p[3].g), k);
    const __m256d b = Lit(d, _mm_setr_epi32(p[0].b, p[1].b, p[2].b, p[3].b), k);
    const __m256d gray = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.3), r),
                                                     _mm256_mul_pd(_mm256_set1_pd(0.59), g)),
                                       _mm256_mul_pd(_mm256_set1_pd(0.11), b));
    alignas(16) int32_t rs[4], gs[4], bs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rs), Saturated(r, gray, sv));
    _mm_store_si128(reinterpret_cast<__m128i*>(gs), Saturated(g, gray, sv));
    _mm_store_si128(reinterpret_cast<__m128i*>(bs), Saturated(b, gray, sv));
    for (int i = 0; i < 4; ++i) row[x + i] = TRGB{uint8_t(bs[i]), uint8_t(gs[i]), uint8_t(rs[i])};
  }
  EnhanceOutputRowPortable(row + x, levels + x, compressed + x, w - x, t, s);
}

TEnhanceOutputRowFn SelectEnhanceOutputRow() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? EnhanceOutputRowAVX2 : EnhanceOutputRowPortable;
}

}  // namespace murolux
