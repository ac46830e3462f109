#pragma once
// A photograph stand-in for the benchmarks: smooth gradients, a coarse
// pattern and a little grain, so every stage has real work.

#include "image/TIEBitmap.h"

namespace murolux {

inline void FillPicture(TIEBitmap& b) {
  uint32_t grain = 7;
  for (int y = 0; y < b.Height(); ++y) {
    TRGB* row = b.Pixel24Ptr(0, y);
    for (int x = 0; x < b.Width(); ++x) {
      grain = grain * 1664525u + 1013904223u;
      const int g = int(grain >> 28) - 8;
      auto c = [g](int v) { return uint8_t(v + g < 0 ? 0 : v + g > 255 ? 255 : v + g); };
      row[x] = TRGB{c((x / 40 + y / 30) % 160 + 40), c(y * 255 / b.Height()), c(x * 255 / b.Width())};
    }
  }
}

}  // namespace murolux
