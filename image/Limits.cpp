/*
 * Size checks refuse negative, zero and overflowing results with an empty optional or false.
 * Double-to-integer conversions clamp to the target range. ImageSizeAllowed builds on CheckedMul.
 */
#include "image/Limits.h"

#include <cmath>
#include <limits>

namespace murolux {

std::optional<int64_t> CheckedMul(int64_t a, int64_t b) {
  if (a < 0 || b < 0) return std::nullopt;
  int64_t r;
  // A GCC and Clang builtin that reports true when the exact product does not fit in int64_t.
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

std::optional<int64_t> CheckedRowLen(int64_t w, int bitsPerPixel, int alignment) {
  if (w <= 0 || w > kMaxImagePixels || bitsPerPixel <= 0) return std::nullopt;
  if (alignment <= 0 || alignment % 8 != 0) return std::nullopt;
  const int64_t bits = w * bitsPerPixel;  // w is at most 2^30, bits per pixel at most 48
  // Rounds up to whole alignment units, then turns units into bytes: width 10 at 24 bits with
  // alignment 32 gives 240 bits, 8 units, 32 bytes.
  const int64_t len = (bits + alignment - 1) / alignment * (alignment / 8);
  if (len > kMaxRowBytes) return std::nullopt;
  return len;
}

bool ImageSizeAllowed(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return false;
  auto n = CheckedMul(w, h);
  return n && *n <= kMaxImagePixels;
}

namespace {
template <typename T>
T ClampTo(double v, T lo, T hi) {
  // NaN compares false against both bounds, so it is mapped to 0 first.
  if (std::isnan(v)) v = 0;
  if (v <= double(lo)) return lo;
  if (v >= double(hi)) return hi;
  return T(v);
}
}  // namespace

int32_t ClampToInt32(double v) {
  return ClampTo<int32_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
int64_t ClampToInt64(double v) {
  // 2^63 is not representable as int64, so the upper bound is checked on doubles first.
  if (v >= 9.2233720368547748e18) return std::numeric_limits<int64_t>::max();
  return ClampTo<int64_t>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}
int32_t TruncClamp(double v, int32_t lo, int32_t hi) { return ClampTo<int32_t>(v, lo, hi); }
// nearbyint uses the current rounding mode, which is round half to even by default: 2.5 gives 2.
int32_t RoundClamp(double v, int32_t lo, int32_t hi) { return ClampTo<int32_t>(std::nearbyint(v), lo, hi); }

}  // namespace murolux
