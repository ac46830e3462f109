#pragma once
// The 24-megapixel image the codec benchmarks encode and decode: smooth
// shapes with a little grain, so codecs work as on a photo.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/TIEBitmap.h"

namespace murolux {

constexpr int kBenchPhotoWidth = 6000, kBenchPhotoHeight = 4000;

inline const TIEBitmap& BenchPhoto() {
  static TIEBitmap* photo = [] {
    auto* bmp = new TIEBitmap(kBenchPhotoWidth, kBenchPhotoHeight, TIEPixelFormat::ie24RGB);
    uint32_t seed = 12345;
    for (int y = 0; y < kBenchPhotoHeight; ++y) {
      TRGB* row = reinterpret_cast<TRGB*>(bmp->Scanline(y));
      for (int x = 0; x < kBenchPhotoWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int(seed >> 29) - 4;
        const double v = std::sin(x * 0.003) * std::cos(y * 0.004);
        row[x] =
            TRGB{uint8_t(std::clamp(int(128 + 100 * v) + grain, 0, 255)),
                 uint8_t(std::clamp(int((x + y) * 255 / (kBenchPhotoWidth + kBenchPhotoHeight)) + grain, 0, 255)),
                 uint8_t(std::clamp(int(128 - 90 * v) + grain, 0, 255))};
      }
    }
    return bmp;
  }();
  return *photo;
}

}  // namespace murolux
