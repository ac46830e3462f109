/*
 * Computes each pixel's truncated luma level for a row, either one pixel at a time or, with VBMI,
 * eight pixels per step using the same double arithmetic. Leftover pixels go to the portable loop.
 */
#include "proc/EnhanceLuma.h"

#include <immintrin.h>

#include "proc/EnhanceOutput.h"
#include "proc/PixelBytesVBMI.h"

namespace murolux {

void LumaRowPortable(const TRGB* row, int w, uint8_t* levels) {
  for (int x = 0; x < w; ++x)
    levels[x] = uint8_t(TruncByte(0.299 * row[x].r + 0.587 * row[x].g + 0.114 * row[x].b));
}

MUROLUX_VBMI void LumaRowVBMI(const TRGB* row, int w, uint8_t* levels) {
  const __m512i planar = BytePermutation<PlanarByte>();
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    // GCC 12 takes the self-initialised _mm512_undefined_*() inside these intrinsics for an uninitialised read.
    MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
    const __m512i channels = _mm512_permutexvar_epi8(planar, _mm512_maskz_loadu_epi8(kPixelBytes, row + x));
    const __m128i redGreen = _mm512_castsi512_si128(channels);
    const __m512d r = BytesToDoubles(redGreen), g = BytesToDoubles(_mm_srli_si128(redGreen, 8));
    const __m512d b = BytesToDoubles(_mm512_extracti32x4_epi32(channels, 1));
    // The multiplies and adds follow the portable expression's order, so each sum rounds the same
    // way.
    const __m512d luma = _mm512_add_pd(
        _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(0.299), r), _mm512_mul_pd(_mm512_set1_pd(0.587), g)),
        _mm512_mul_pd(_mm512_set1_pd(0.114), b));
    // As in TruncByte, values are clamped and truncated to int32, then narrowed to bytes.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(levels + x),
                     _mm256_cvtepi32_epi8(_mm512_cvttpd_epi32(ClampToByteRangeAVX512(luma))));
    MUROLUX_GCC_FALSE_POSITIVE_END
  }
  LumaRowPortable(row + x, w - x, levels + x);
}

TLumaRowFn SelectLumaRow() { return HasVBMI() ? LumaRowVBMI : LumaRowPortable; }

}  // namespace murolux
