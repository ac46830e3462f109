#pragma once
// The one place that holds the global size limits and the checked size arithmetic.

#include <cstdint>
#include <optional>

namespace murolux {

// Largest image accepted from a file or a caller: one gigapixel.
constexpr int64_t kMaxImagePixels = int64_t(1) << 30;
// Largest single row; row lengths are kept in 32 bits.
constexpr int64_t kMaxRowBytes = INT32_MAX;

// Bytes of one row for width w at bitsPerPixel, padded to alignment bits
// (32 rounds to four bytes, 8 gives unpadded rows). Empty when out of range.
std::optional<int64_t> CheckedRowLen(int64_t w, int bitsPerPixel, int alignment);

// True when w x h is a size the core accepts (positive, within kMaxImagePixels).
bool ImageSizeAllowed(int64_t w, int64_t h);

// a * b, empty on overflow or negative operands.
std::optional<int64_t> CheckedMul(int64_t a, int64_t b);

// Double to integer with clamping: NaN gives 0, out-of-range values the nearest bound.
int32_t ClampToInt32(double v);
int64_t ClampToInt64(double v);
// Trunc of a double clamped into lo..hi.
int32_t TruncClamp(double v, int32_t lo, int32_t hi);
// Round half to even, clamped into lo..hi.
int32_t RoundClamp(double v, int32_t lo, int32_t hi);

}  // namespace murolux
