#pragma once
// The last step of the automatic enhancement, one row at a time: each channel
// goes through the input gamma table, is scaled by the compressed luminance
// against the pixel's own, goes through the output gamma table, and the
// saturation is scaled around the pixel's gray.

#include <array>
#include <cmath>
#include <cstdint>

#include "image/IETypes.h"

namespace murolux {

struct TEnhanceTables {
  std::array<uint8_t, 256> In{};         // exponent 1/2.2, entry 0 raised to 1
  std::array<uint8_t, 256> Out{};        // exponent 1/Gamma
  std::array<uint8_t, 256> LumaIndex{};  // a luma level's index into In
};

// levels: the pixels' luma levels; compressed: their compressed luminance; s: Saturation / 100.
using TEnhanceOutputRowFn = void (*)(TRGB* row, const uint8_t* levels, const float* compressed, int w,
                                     const TEnhanceTables& t, double s);

void EnhanceOutputRowPortable(TRGB* row, const uint8_t* levels, const float* compressed, int w,
                              const TEnhanceTables& t, double s);
// Needs AVX2; the same results four pixels at a time.
void EnhanceOutputRowAVX2(TRGB* row, const uint8_t* levels, const float* compressed, int w,
                          const TEnhanceTables& t, double s);
// Needs AVX-512 F, BW, VL and VBMI; the same results eight pixels at a time.
void EnhanceOutputRowVBMI(TRGB* row, const uint8_t* levels, const float* compressed, int w,
                          const TEnhanceTables& t, double s);

TEnhanceOutputRowFn SelectEnhanceOutputRow();

// Clamping into 0..255 before a conversion (NaN gives 0), inline so per-pixel
// loops stay tight; the results are those of TruncClamp and RoundClamp.
inline double ClampToByteRange(double v) {
  v = v > 0 ? v : 0;
  return v < 255 ? v : 255;
}
inline int TruncByte(double v) { return int(ClampToByteRange(v)); }
inline int RoundByte(double v) { return int(std::nearbyint(ClampToByteRange(v))); }

}  // namespace murolux
