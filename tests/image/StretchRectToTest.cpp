/*
 * Checks StretchRectTo with rfNone: a 2x2 source doubled onto 4x4 takes each output pixel from the
 * matching source pixel, carries alpha into the destination, and expands a 1-bit source to black
 * and white.
 */
#include <gtest/gtest.h>

#include "image/TIEBitmap.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;
using enum TResampleFilter;

TRGB Gray(int v) { return TRGB{uint8_t(v), uint8_t(v), uint8_t(v)}; }
// TRGB holds blue first, so the arguments are stored in reverse.
TRGB Rgb(int r, int g, int b) { return TRGB{uint8_t(b), uint8_t(g), uint8_t(r)}; }

struct TFilled : TIEBitmap {
  TFilled(int w, int h, TRGB c) : TIEBitmap(w, h, ie24RGB) { Fill(double(TRGB2TColor(c))); }
};

// Every pixel distinct, so that a wrong source position shows.
struct TPattern : TIEBitmap {
  TPattern(int w, int h) : TIEBitmap(w, h, ie24RGB) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel24(x, y, Rgb(x * 10 + 1, y * 10 + 1, 7));
  }
};

TEST(StretchRectTo, WritesPixelsAndAlpha) {
  TPattern src(2, 2);
  TIEBitmap* alpha = src.AlphaChannel();
  alpha->SetPixel8(1, 1, 40);
  alpha->SetFull(false);
  TFilled dst(4, 4, Gray(0));
  // Doubling maps destination (3,3) to source (1,1) and destination (1,2) to source (0,1).
  src.StretchRectTo(dst, 0, 0, 4, 4, 0, 0, 2, 2, rfNone, 100);
  EXPECT_EQ(dst.Pixel24(3, 3), src.Pixel24(1, 1));
  EXPECT_EQ(dst.Pixel24(1, 2), src.Pixel24(0, 1));
  EXPECT_EQ(dst.AlphaChannel()->Pixel8(3, 3), 40);
  EXPECT_EQ(dst.AlphaChannel()->Pixel8(0, 0), 100);

  TIEBitmap bits(2, 1, ie1g);
  bits.SetPixelBit(1, 0, true);
  TFilled out(2, 1, Gray(9));
  // A source without alpha, drawn with 255 as the last argument, leaves the destination alpha
  // full.
  bits.StretchRectTo(out, 0, 0, 2, 1, 0, 0, 2, 1, rfNone, 255);
  EXPECT_EQ(out.Pixel24(0, 0), Gray(0));
  EXPECT_EQ(out.Pixel24(1, 0), Gray(255));
  EXPECT_TRUE(out.AlphaChannel()->Full());
}

}  // namespace
}  // namespace murolux
