/*
 * Applies the enhancement's last step to a row in three versions giving equal results: a portable
 * loop, an AVX2 loop of four pixels and a VBMI loop of eight. Both vector loops pass their
 * leftover pixels to the portable loop. Each version scales a channel by k, the compressed
 * luminance against the pixel's own input level, maps it through Out, and moves the channels
 * towards or away from their gray by s. SelectEnhanceOutputRow picks the widest version the
 * processor supports.
 */
#include "proc/EnhanceOutput.h"

#include <immintrin.h>

#include "proc/PixelBytesVBMI.h"

namespace murolux {

namespace {

// The byte tables are widened to doubles, so the AVX2 gathers read eight-byte entries directly.
struct TDoubleTables {
  alignas(32) double In[256];
  alignas(32) double Out[256];
};

__attribute__((target("avx2"))) inline __m256d Gather(const double* table, __m128i index) {
  // An all-ones mask gathers every lane, and scale 8 is the size of a double, so lane i reads
  // table[index[i]].
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, index, all, 8);
}

// MAXPD gives its second operand when the first is NaN, so NaN becomes 0 as in ClampToByteRange.
__attribute__((target("avx2"))) inline __m256d ClampToByteRangeAVX2(__m256d v) {
  return _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255));
}

__attribute__((target("avx2"))) inline __m256d Lit(const TDoubleTables& d, __m128i channel, __m256d k) {
  // The same steps as the portable loop: In, times k, clamped, truncated, then Out.
  const __m256d scaled = _mm256_mul_pd(Gather(d.In, channel), k);
  return Gather(d.Out, _mm256_cvttpd_epi32(ClampToByteRangeAVX2(scaled)));
}

__attribute__((target("avx2"))) inline __m128i Saturated(__m256d c, __m256d gray, __m256d s) {
  const __m256d v = _mm256_add_pd(gray, _mm256_mul_pd(s, _mm256_sub_pd(c, gray)));
  // Rounding to nearest with ties to even matches nearbyint under the default rounding mode, so
  // 124.5 becomes 124; the value is then integral, so the conversion cannot round again.
  return _mm256_cvtpd_epi32(
      _mm256_round_pd(ClampToByteRangeAVX2(v), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

// A table of 256 bytes in four registers, looked up 64 indices at a time.
struct TByteTable {
  // Quarter i holds table entries 64i to 64i+63.
  __m512i Quarter[4];
};

MUROLUX_VBMI inline TByteTable LoadByteTable(const uint8_t* table) {
  TByteTable t;
  for (int i = 0; i < 4; ++i) t.Quarter[i] = _mm512_loadu_si512(table + 64 * i);
  return t;
}

// The low seven bits pick within a half; the top bit picks the half.
MUROLUX_VBMI inline __m512i LookUp(const TByteTable& t, __m512i index) {
  // Example: index 200 has its top bit set, so the high result is taken; its low seven bits, 72,
  // pick byte 8 of Quarter[3], which is table[200].
  const __m512i low = _mm512_permutex2var_epi8(t.Quarter[0], index, t.Quarter[1]);
  const __m512i high = _mm512_permutex2var_epi8(t.Quarter[2], index, t.Quarter[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

MUROLUX_VBMI inline __m512d LitAVX512(const TByteTable& out, __m512d in, __m512d k) {
  // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
  MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
  const __m256i index = _mm512_cvttpd_epi32(ClampToByteRangeAVX512(_mm512_mul_pd(in, k)));
  // After clamping, every index is 0..255, so narrowing to bytes loses nothing; only the low eight
  // lookup results are used.
  return BytesToDoubles(_mm512_castsi512_si128(LookUp(out, _mm512_castsi128_si512(_mm256_cvtepi32_epi8(index)))));
  MUROLUX_GCC_FALSE_POSITIVE_END
}

MUROLUX_VBMI inline __m128i SaturatedAVX512(__m512d c, __m512d gray, __m512d s) {
  const __m512d v = _mm512_add_pd(gray, _mm512_mul_pd(s, _mm512_sub_pd(c, gray)));
  // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
  MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
  const __m512d rounded =
      _mm512_roundscale_pd(ClampToByteRangeAVX512(v), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  return _mm256_cvtepi32_epi8(_mm512_cvtpd_epi32(rounded));
  MUROLUX_GCC_FALSE_POSITIVE_END
}

}  // namespace

void EnhanceOutputRowPortable(TRGB* row, const uint8_t* levels, const float* compressed, int w,
                              const TEnhanceTables& t, double s) {
  for (int x = 0; x < w; ++x) {
    // k relates the compressed luminance, scaled to 0..255, to the pixel's own level after In. A
    // zero own level makes k infinite or NaN, and the clamp below then gives 255 for an infinite
    // product and 0 for a NaN one.
    const double k = double(compressed[x]) * 255 / t.In[t.LumaIndex[levels[x]]];
    const double r = t.Out[size_t(TruncByte(t.In[row[x].r] * k))];
    const double g = t.Out[size_t(TruncByte(t.In[row[x].g] * k))];
    const double b = t.Out[size_t(TruncByte(t.In[row[x].b] * k))];
    // Example: r 200, g 100, b 50 give gray 124.5. s = 0 makes every channel 124, s = 1 keeps
    // them, and s = 2 pushes red to 275.5, clamped to 255.
    const double gray = 0.3 * r + 0.59 * g + 0.11 * b;
    row[x].r = uint8_t(RoundByte(gray + s * (r - gray)));
    row[x].g = uint8_t(RoundByte(gray + s * (g - gray)));
    row[x].b = uint8_t(RoundByte(gray + s * (b - gray)));
  }
}

// Separate multiplies and adds in the scalar order: no fused multiply-add, so
// every rounding is the portable loop's.
__attribute__((target("avx2"))) void EnhanceOutputRowAVX2(TRGB* row, const uint8_t* levels,
                                                          const float* compressed, int w, const TEnhanceTables& t,
                                                          double s) {
  TDoubleTables d;
  // The tables are widened on every call, that is, once per row.
  for (int i = 0; i < 256; ++i) {
    d.In[i] = t.In[size_t(i)];
    d.Out[i] = t.Out[size_t(i)];
  }
  const __m256d sv = _mm256_set1_pd(s);
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const TRGB* p = row + x;
    // LumaIndex is read scalar; only the In entry it points at is gathered.
    const __m128i luma = _mm_setr_epi32(t.LumaIndex[levels[x]], t.LumaIndex[levels[x + 1]],
                                        t.LumaIndex[levels[x + 2]], t.LumaIndex[levels[x + 3]]);
    const __m256d own = Gather(d.In, luma);
    const __m256d k =
        _mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(compressed + x)), _mm256_set1_pd(255)), own);
    const __m256d r = Lit(d, _mm_setr_epi32(p[0].r, p[1].r, p[2].r, p[3].r), k);
    const __m256d g = Lit(d, _mm_setr_epi32(p[0].g, p[1].g, p[2].g, p[3].g), k);
    const __m256d b = Lit(d, _mm_setr_epi32(p[0].b, p[1].b, p[2].b, p[3].b), k);
    const __m256d gray =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.3), r), _mm256_mul_pd(_mm256_set1_pd(0.59), g)),
                      _mm256_mul_pd(_mm256_set1_pd(0.11), b));
    alignas(16) int32_t rs[4], gs[4], bs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rs), Saturated(r, gray, sv));
    _mm_store_si128(reinterpret_cast<__m128i*>(gs), Saturated(g, gray, sv));
    _mm_store_si128(reinterpret_cast<__m128i*>(bs), Saturated(b, gray, sv));
    // Each lane's three results are written back into its pixel.
    for (int i = 0; i < 4; ++i) row[x + i] = TRGB{uint8_t(bs[i]), uint8_t(gs[i]), uint8_t(rs[i])};
  }
  EnhanceOutputRowPortable(row + x, levels + x, compressed + x, w - x, t, s);
}

// Eight pixels at a time, the tables looked up as bytes in registers; the
// double steps are the AVX2 loop's.
MUROLUX_VBMI void EnhanceOutputRowVBMI(TRGB* row, const uint8_t* levels, const float* compressed, int w,
                                       const TEnhanceTables& t, double s) {
  uint8_t ownIn[256];
  // Composing In with LumaIndex before the loop turns the pixel's own level into a single byte
  // lookup.
  for (int i = 0; i < 256; ++i) ownIn[i] = t.In[t.LumaIndex[size_t(i)]];
  const TByteTable in = LoadByteTable(t.In.data()), out = LoadByteTable(t.Out.data()), own = LoadByteTable(ownIn);
  const __m512i planar = BytePermutation<PlanarByte>(), interleaved = BytePermutation<InterleavedByte>();
  const __m512d sv = _mm512_set1_pd(s);
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
    MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
    const __m512i level = _mm512_castsi128_si512(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels + x)));
    const __m512d scaled = _mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(compressed + x)), _mm512_set1_pd(255));
    const __m512d k = _mm512_div_pd(scaled, BytesToDoubles(_mm512_castsi512_si128(LookUp(own, level))));
    const __m512i channels =
        _mm512_permutexvar_epi8(planar, LookUp(in, _mm512_maskz_loadu_epi8(kPixelBytes, row + x)));
    const __m128i redGreen = _mm512_castsi512_si128(channels);
    const __m512d r = LitAVX512(out, BytesToDoubles(redGreen), k);
    const __m512d g = LitAVX512(out, BytesToDoubles(_mm_srli_si128(redGreen, 8)), k);
    const __m512d b = LitAVX512(out, BytesToDoubles(_mm512_extracti32x4_epi32(channels, 1)), k);
    const __m512d gray =
        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(0.3), r), _mm512_mul_pd(_mm512_set1_pd(0.59), g)),
                      _mm512_mul_pd(_mm512_set1_pd(0.11), b));
    // Red and green fill the low lane and blue the second, the same planar layout as channels. The
    // interleaving permutation turns this back into pixels, and the store's mask writes only the
    // 24 bytes that were loaded.
    const __m128i rg = _mm_unpacklo_epi64(SaturatedAVX512(r, gray, sv), SaturatedAVX512(g, gray, sv));
    const __m512i result = _mm512_inserti32x4(_mm512_castsi128_si512(rg), SaturatedAVX512(b, gray, sv), 1);
    _mm512_mask_storeu_epi8(row + x, kPixelBytes, _mm512_permutexvar_epi8(interleaved, result));
    MUROLUX_GCC_FALSE_POSITIVE_END
  }
  EnhanceOutputRowPortable(row + x, levels + x, compressed + x, w - x, t, s);
}

// VBMI is tried first, then AVX2; a processor with neither gets the portable loop.
TEnhanceOutputRowFn SelectEnhanceOutputRow() {
  if (HasVBMI()) return EnhanceOutputRowVBMI;
  return __builtin_cpu_supports("avx2") ? EnhanceOutputRowAVX2 : EnhanceOutputRowPortable;
}

}  // namespace murolux
