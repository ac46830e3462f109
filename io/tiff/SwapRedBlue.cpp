#include "io/tiff/SwapRedBlue.h"

#include <immintrin.h>

namespace murolux::tiff {

namespace {

void SwapScalar(const uint8_t* src, uint8_t* dst, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, src += 3, dst += 3) {
    const uint8_t r = src[0], g = src[1], b = src[2];
    dst[0] = b, dst[1] = g, dst[2] = r;
  }
}

// Five pixels per 16-byte shuffle; the 16th byte is copied as it is and
// rewritten by the next step, which also makes the swap safe in place.
__attribute__((target("ssse3"))) void SwapSSSE3(const uint8_t* src, uint8_t* dst, size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t i = 0;
  for (; i + 6 <= pixels; i += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm_shuffle_epi8(v, order));
  }
  SwapScalar(src + 3 * i, dst + 3 * i, pixels - i);
}

}  // namespace

void SwapRedBlue24(const uint8_t* src, uint8_t* dst, size_t pixels) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) SwapSSSE3(src, dst, pixels);
  else SwapScalar(src, dst, pixels);
}

}  // namespace murolux::tiff
