#pragma once
// Small images built from a function of the pixel position.

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

#include "image/TIEBitmap.h"

namespace murolux::testing {

inline void FillRGB(TIEBitmap& bmp, const std::function<TRGB(int x, int y)>& f) {
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) bmp.SetPixel24(x, y, f(x, y));
}

inline void FillRandomBytes(TIEBitmap& bmp, uint32_t seed) {
  std::mt19937 rng(seed);
  const int bits = bmp.Width() * bmp.BitCount();
  const int bytes = (bits + 7) / 8;
  for (int y = 0; y < bmp.Height(); ++y) {
    for (int i = 0; i < bytes; ++i) bmp.Scanline(y)[i] = uint8_t(rng());
    if (bits % 8) bmp.Scanline(y)[bytes - 1] &= uint8_t(0xFF << (8 - bits % 8));  // padding bits clear
  }
}

// Same size, format and pixels (the bytes of each row up to its last pixel).
inline bool SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  const size_t bytes = size_t(a.Width() * a.BitCount() + 7) / 8;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Scanline(y), b.Scanline(y), bytes) != 0) return false;
  return true;
}

// A smooth colour picture with some noise, like a photograph.
inline void FillPhotoLike(TIEBitmap& bmp, uint32_t seed) {
  std::mt19937 rng(seed);
  const int w = bmp.Width(), h = bmp.Height();
  FillRGB(bmp, [&](int x, int y) {
    const int n = int(rng() % 17) - 8;
    auto c = [&](int v) { return uint8_t(std::clamp(v + n, 0, 255)); };
    return TRGB{c(255 * x / std::max(w, 1)), c(255 * y / std::max(h, 1)), c(128 + 100 * ((x / 7 + y / 5) % 2))};
  });
}

}  // namespace murolux::testing
