#pragma once
// Running one codec's reader and writer on files held in strings, for the
// PCX and TGA tests.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "JpegPngTestSupport.h"
#include "io/TIECodec.h"

namespace murolux::testing {

struct TDecodedFile {
  TIEBitmap Bitmap;
  TIOParamsVals Params;
  bool Failed = false;
  std::string Reason;
};

inline void DecodeFile(TIEReadFunction read, const std::string& file, TDecodedFile& out) {
  TTestProgress p;
  read(reinterpret_cast<const uint8_t*>(file.data()), file.size(), out.Bitmap, out.Params, p.rec);
  out.Failed = p.aborting;
  out.Reason = p.reason;
}

// The file written for bmp; a failed write fails the test.
inline std::string EncodeFile(TIEWriteFunction write, TIEBitmap& bmp, TIOParamsVals& params) {
  std::ostringstream out;
  TTestProgress p;
  write(out, bmp, params, p.rec);
  EXPECT_FALSE(p.aborting) << p.reason;
  return out.str();
}

inline bool SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelRGB(x, y) != b.PixelRGB(x, y)) return false;
  return true;
}

// A w x h ie24RGB image of `colors` colours, each in runs of two pixels.
inline void FillColors(TIEBitmap& bmp, int w, int h, int colors) {
  bmp.Allocate(w, h, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = (x / 2 + 5 * y) % colors;
      bmp.SetPixel24(x, y, TRGB{uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13 % 256)});
    }
}

}  // namespace murolux::testing
