#pragma once
// Separable Gaussian blur in 16.16 fixed point: a pass over the rows, then
// one over the columns, with the edge samples repeated beyond the border.

#include <array>
#include <cstdint>

#include "proc/ProcProgress.h"

namespace murolux {

class TIEBitmap;

struct TBlurKernel {
  static constexpr int kMaxHalfWidth = 100;
  int HalfWidth = 1;                                     // only taps -HalfWidth..HalfWidth are used
  std::array<int32_t, 2 * kMaxHalfWidth + 1> Weights{};  // tap k at k + kMaxHalfWidth

  int32_t Weight(int k) const { return Weights[size_t(k + kMaxHalfWidth)]; }
};

// The kernel of a standard deviation of radius pixels (radius > 0).
TBlurKernel MakeBlurKernel(double radius);

// Blurs an ie8g or ie24RGB bitmap in place; other formats, radius <= 0 and NaN leave it unchanged.
void Blur(TIEBitmap& bitmap, double radius, const TIEProgressFn& progress = {});

}  // namespace murolux
