#pragma once
// Small helpers shared by the JPEG and PNG codec tests.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"

namespace murolux::testing {

inline std::string DataPath(const std::string& relative) {
  return std::string(MUROLUX_TEST_DATA) + "/" + relative;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A progress record with its own abort flag and reason.
struct TTestProgress {
  bool aborting = false;
  std::string reason;
  TProgressRec rec;
  TTestProgress() {
    rec.Aborting = &aborting;
    rec.ErrorMessage = &reason;
  }
};

// A w x h ie24RGB image: red grows to the right, green downwards, blue to the left.
inline void FillGradient(TIEBitmap& bmp, int w, int h) {
  bmp.Allocate(w, h, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bmp.SetPixel24(x, y,
                     TRGB{.b = uint8_t(255 - x * 255 / std::max(1, w - 1)),
                          .g = uint8_t(y * 255 / std::max(1, h - 1)),
                          .r = uint8_t(x * 255 / std::max(1, w - 1))});
}

// Mean absolute difference per channel between two ie24RGB images of one size.
inline double MeanAbsDiff(const TIEBitmap& a, const TIEBitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGB p = a.PixelRGB(x, y), q = b.PixelRGB(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  return sum / (3.0 * a.Width() * a.Height());
}

// Largest difference of one channel between two images of one size, read as
// RGB, alpha included (a missing alpha channel reads as 255). -1 when the
// sizes differ.
inline int MaxChannelDiff(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  const TIEBitmap* aa = a.AlphaChannelIfAny();
  const TIEBitmap* ba = b.AlphaChannelIfAny();
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGB p = a.PixelRGB(x, y), q = b.PixelRGB(x, y);
      const int alphaP = aa ? aa->Pixel8(x, y) : 255, alphaQ = ba ? ba->Pixel8(x, y) : 255;
      worst = std::max(
          {worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(alphaP - alphaQ)});
    }
  return worst;
}

}  // namespace murolux::testing
