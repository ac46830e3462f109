#include "proc/EnhanceCompress.h"

#include <immintrin.h>

#include "image/GccFalsePositive.h"
#include "proc/EnhanceLuma.h"

namespace murolux {

namespace {

inline float Compressed(double v, double a) { return v + a > 0 ? float(v * (a + 1) / (v + a)) : 0.0f; }

// The scalar steps in their order: the level rounded to float and back, then
// a multiply and an add that are not fused, and the divide only where the
// denominator is above 0 (a NaN one compares false, as in the scalar test).
__attribute__((target("avx512f"))) inline __m256 CompressedAVX512(__m512d v, const double* adaptation,
                                                                  __m512d offset) {
  // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
  MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
  const __m512d a = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_add_pd(_mm512_loadu_pd(adaptation), offset)));
  MUROLUX_GCC_FALSE_POSITIVE_END
  const __m512d den = _mm512_add_pd(v, a);
  const __mmask8 positive = _mm512_cmp_pd_mask(den, _mm512_setzero_pd(), _CMP_GT_OQ);
  const __m512d num = _mm512_mul_pd(v, _mm512_add_pd(a, _mm512_set1_pd(1)));
  return _mm512_maskz_cvtpd_ps(positive, _mm512_maskz_div_pd(positive, num, den));
}

}  // namespace

void CompressLevelsRowPortable(float* out, const uint8_t* levels, const double* adaptation, double offset, int n) {
  for (int j = 0; j < n; ++j) out[j] = Compressed(double(LumaOf(levels[j])), float(adaptation[j] + offset));
}

void CompressFloatsRowPortable(float* out, const float* values, const double* adaptation, double offset, int n) {
  for (int j = 0; j < n; ++j) out[j] = Compressed(double(values[j]), float(adaptation[j] + offset));
}

__attribute__((target("avx512f"))) void CompressLevelsRowAVX512(float* out, const uint8_t* levels,
                                                                const double* adaptation, double offset, int n) {
  const __m512d off = _mm512_set1_pd(offset);
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels + j)));
    // LumaOf: divided in double, rounded to float (a divide costs less than a gather here).
    // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
    MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
    const __m512d quotient = _mm512_div_pd(_mm512_cvtepi32_pd(index), _mm512_set1_pd(255));
    const __m512d luma = _mm512_cvtps_pd(_mm512_cvtpd_ps(quotient));
    MUROLUX_GCC_FALSE_POSITIVE_END
    _mm256_storeu_ps(out + j, CompressedAVX512(luma, adaptation + j, off));
  }
  CompressLevelsRowPortable(out + j, levels + j, adaptation + j, offset, n - j);
}

__attribute__((target("avx512f"))) void CompressFloatsRowAVX512(float* out, const float* values,
                                                                const double* adaptation, double offset, int n) {
  const __m512d off = _mm512_set1_pd(offset);
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
    MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
    _mm256_storeu_ps(out + j, CompressedAVX512(_mm512_cvtps_pd(_mm256_loadu_ps(values + j)), adaptation + j, off));
    MUROLUX_GCC_FALSE_POSITIVE_END
  }
  CompressFloatsRowPortable(out + j, values + j, adaptation + j, offset, n - j);
}

TCompressLevelsRowFn SelectCompressLevelsRow() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") ? CompressLevelsRowAVX512 : CompressLevelsRowPortable;
}

TCompressFloatsRowFn SelectCompressFloatsRow() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") ? CompressFloatsRowAVX512 : CompressFloatsRowPortable;
}

}  // namespace murolux
