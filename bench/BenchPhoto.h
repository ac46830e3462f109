#pragma once
// The 24-megapixel photo-like image the codec benchmarks encode and decode.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/TIEBitmap.h"

namespace murolux {

constexpr int kWidth = 6000, kHeight = 4000;

// Smooth shapes with a little grain, so the codecs work as on a photo.
inline const TIEBitmap& Photo() {
  static TIEBitmap* photo = [] {
    auto* bmp = new TIEBitmap(kWidth, kHeight, TIEPixelFormat::ie24RGB);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      TRGB* row = reinterpret_cast<TRGB*>(bmp->Scanline(y));
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int(seed >> 29) - 4;
        const double v = std::sin(x * 0.003) * std::cos(y * 0.004);
        row[x] = TRGB{uint8_t(std::clamp(int(128 + 100 * v) + grain, 0, 255)),
                      uint8_t(std::clamp(int((x + y) * 255 / (kWidth + kHeight)) + grain, 0, 255)),
                      uint8_t(std::clamp(int(128 - 90 * v) + grain, 0, 255))};
      }
    }
    return bmp;
  }();
  return *photo;
}

}  // namespace murolux
