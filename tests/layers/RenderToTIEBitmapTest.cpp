/*
 * Tests RenderToTIEBitmap, which draws a source rectangle into a destination rectangle with
 * nearest or filtered scaling, clipping, opacity, blend operations and the source alpha channel,
 * and MergeWithAlpha, which composes one bitmap onto another that has its own alpha. Small helpers
 * build solid and patterned 24-bit bitmaps. Draw fixes the rarely varied arguments, so each test
 * states only geometry, opacity, operation and filter. Most checks read single pixels and compare
 * them with numbers traced by hand through the mixing rule or the scaling rule.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "image/TIEBitmap.h"
#include "layers/RenderToTIEBitmap.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;
using enum TIERenderOperation;
using enum TResampleFilter;

TRGB Gray(int v) { return TRGB{uint8_t(v), uint8_t(v), uint8_t(v)}; }
// Arguments are given as red, green, blue, but TRGB is braced in blue, green, red order.
// Rgb(1,2,3) therefore stores b=3, g=2, r=1.
TRGB Rgb(int r, int g, int b) { return TRGB{uint8_t(b), uint8_t(g), uint8_t(r)}; }

// Fill takes a double, so the colour goes through TRGB2TColor and is then widened.
void Refill(TIEBitmap& b, TRGB c) { b.Fill(double(TRGB2TColor(c))); }

struct TFilled : TIEBitmap {
  TFilled(int w, int h, TRGB c) : TIEBitmap(w, h, ie24RGB) { Refill(*this, c); }
};

// Every pixel distinct, so that a wrong source position shows.
struct TPattern : TIEBitmap {
  // Pixel (x,y) gets red x*10+1 and green y*10+1, so (3,0) is red 31, green 1. Values stay
  // distinct while both sides are at most 26, which covers every size used here.
  TPattern(int w, int h) : TIEBitmap(w, h, ie24RGB) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel24(x, y, Rgb(x * 10 + 1, y * 10 + 1, 7));
  }
};

// Passes no kept tables and no update rectangle, turns the source alpha on and leaves the
// fourteenth flag false. That flag's true setting is compared against false in
// SolidBackgroundCopiesRepeatedRowsAlike.
void Draw(TIEBitmap& src, TIEBitmap& dst, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
          int transparency = 255, TIERenderOperation op = ielNormal, TResampleFilter filter = rfNone) {
  RenderToTIEBitmap(src, dst, nullptr, nullptr, xd, yd, wd, hd, xs, ys, ws, hs, true, false, transparency, filter,
                    op);
}

// The expected values follow d + floor((s - d)·t/256), with t = 255 treated as a plain copy. For
// s=10, d=200, t=1 the step is -190/256 = -0.74, which floors to -1, giving 199. Without the
// special case, t=255 in the last row would give 200 - 10... that is 10 + floor(190·255/256) =
// 199, not 200.
TEST(RenderToTIEBitmap, OpacityMixesWithFloor) {
  struct TCase {
    int s, d, t, expected;
  } cases[] = {
      {255, 0, 128, 127},   // floor(127.5)
      {0, 255, 128, 127},   // 255 + floor(-127.5) = 127
      {255, 0, 254, 253},   // below 255 the mix never quite reaches s
      {10, 200, 1, 199},    // a small negative step still moves down
      {200, 10, 0, 10},     // t = 0 leaves d
      {200, 10, 255, 200},  // opaque: a plain copy
  };
  for (const TCase& c : cases) {
    TFilled src(2, 2, Gray(c.s));
    TFilled dst(2, 2, Gray(c.d));
    Draw(src, dst, 0, 0, 2, 2, 0, 0, 2, 2, c.t);
    EXPECT_EQ(dst.Pixel24(1, 1), Gray(c.expected)) << c.s << " over " << c.d << " at " << c.t;
  }
}

TEST(RenderToTIEBitmap, BlendOperationThenOpacity) {
  TFilled src(1, 1, Gray(200));
  TFilled dst(1, 1, Gray(100));
  // At full opacity the stamp result alone is written: 200 stamped over 100 gives 244.
  Draw(src, dst, 0, 0, 1, 1, 0, 0, 1, 1, 255, ielStamp);
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(244));
  Refill(dst, Gray(100));
  // At 128 the stamp result 244 is mixed with the old 100 by the same floor rule, giving 100 + 72
  // = 172.
  Draw(src, dst, 0, 0, 1, 1, 0, 0, 1, 1, 128, ielStamp);
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(100 + (144 * 128) / 256));
}

// Pixel 0 keeps alpha 255, pixel 1 has alpha 0 and pixel 2 has alpha 100. Clearing the full flag
// forces every pixel through the mixing path. White over black at alpha 100 gives
// floor(255·100/256) = 99.
TEST(RenderToTIEBitmap, AlphaChannelTakesTheBlendedPath) {
  TFilled src(3, 1, Gray(255));
  TFilled dst(3, 1, Gray(0));
  TIEBitmap* alpha = src.AlphaChannel();
  alpha->SetPixel8(1, 0, 0);
  alpha->SetPixel8(2, 0, 100);
  alpha->SetFull(false);
  Draw(src, dst, 0, 0, 3, 1, 0, 0, 3, 1);
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(254));  // alpha 255 but not known full: mixed
  EXPECT_EQ(dst.Pixel24(1, 0), Gray(0));
  EXPECT_EQ(dst.Pixel24(2, 0), Gray(99));
  // t = min(Transparency, alpha)
  Refill(dst, Gray(0));
  Draw(src, dst, 0, 0, 3, 1, 0, 0, 3, 1, 50);
  // Both pixels use t = min(50, alpha) = 50, and floor(255·50/256) = 49.
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(49));
  EXPECT_EQ(dst.Pixel24(2, 0), Gray(49));
  // With alpha disabled the source is opaque.
  Refill(dst, Gray(0));
  // The thirteenth argument false ignores the alpha channel, so the pixel with alpha 0 is copied
  // opaque.
  RenderToTIEBitmap(src, dst, nullptr, nullptr, 0, 0, 3, 1, 0, 0, 3, 1, false, false, 255, rfNone, ielNormal);
  EXPECT_EQ(dst.Pixel24(1, 0), Gray(255));
}

// The destination starts at -10 and is 20 wide. The 10 columns left of the bitmap are dropped
// together with their source columns, so source column 10 lands at 0. Destination columns 10 to 19
// lie outside the rectangle and keep their black.
TEST(RenderToTIEBitmap, NegativeDestinationSkipsSourceColumns) {
  TPattern src(20, 2);
  TFilled dst(20, 2, Gray(0));
  Draw(src, dst, -10, 0, 20, 2, 0, 0, 20, 2);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.Pixel24(x, 0), src.Pixel24(x + 10, 0));
  for (int x = 10; x < 20; ++x) EXPECT_EQ(dst.Pixel24(x, 0), Gray(0));
}

TEST(RenderToTIEBitmap, ClippedAtTheBottomRight) {
  TPattern src(4, 4);
  TFilled dst(5, 5, Gray(0));
  // A 4×4 rectangle placed at (3,3) in a 5×5 bitmap leaves only its top-left 2×2 visible. Pixels
  // before (3,3) stay black.
  Draw(src, dst, 3, 3, 4, 4, 0, 0, 4, 4);
  EXPECT_EQ(dst.Pixel24(3, 3), src.Pixel24(0, 0));
  EXPECT_EQ(dst.Pixel24(4, 4), src.Pixel24(1, 1));
  EXPECT_EQ(dst.Pixel24(2, 2), Gray(0));
}

TEST(RenderToTIEBitmap, SourceRectangleNeverPassesTheRow) {
  // Start 3 and size 4 in a 4-wide source: only column 3 exists.
  TPattern src(4, 2);
  TFilled dst(4, 1, Gray(0));
  // Although four destination columns are asked for, every one of them must read source column 3
  // and none may read past the row.
  Draw(src, dst, 0, 0, 4, 1, 3, 0, 4, 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel24(x, 0), src.Pixel24(3, 0)) << x;
  // Likewise for rows: start 1 and size 2 in a 2-high source.
  TFilled dst2(1, 2, Gray(0));
  // The same holds vertically: both destination rows read source row 1.
  Draw(src, dst2, 0, 0, 1, 2, 0, 1, 1, 2);
  EXPECT_EQ(dst2.Pixel24(0, 0), src.Pixel24(0, 1));
  EXPECT_EQ(dst2.Pixel24(0, 1), src.Pixel24(0, 1));
}

TEST(RenderToTIEBitmap, NearestNeighbourScaling) {
  TPattern src(2, 2);
  TFilled dst(4, 4, Gray(0));
  // When doubling, destination column x reads source column x/2, so 0,1 read 0 and 2,3 read 1.
  Draw(src, dst, 0, 0, 4, 4, 0, 0, 2, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel24(x, y), src.Pixel24(x / 2, y / 2));
  TPattern big(6, 6);
  TFilled small(3, 3, Gray(0));
  // When halving, destination column x reads source column 2x.
  Draw(big, small, 0, 0, 3, 3, 0, 0, 6, 6);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(small.Pixel24(x, y), big.Pixel24(2 * x, 2 * y));
}

// Each destination column x reads source column floor(x·srcWidth/dxDst); for 2 into 3, column 2
// reads floor(1.33) = 1. A negative xDst first skips Round(-xDst·srcWidth/dxDst) source columns
// with halves going to even, then adds floor(x·factor). For -5 and factor 0.5 that is Round(2.5) =
// 2 skipped, so columns 0 and 1 read 2.
TEST(RenderToTIEBitmap, SourceColumnsTruncateAndLeftClipRoundsHalfToEven) {
  struct TCase {
    int srcWidth, xDst, dxDst;
    std::vector<int> columns;  // source column read by each destination column from 0
  } cases[] = {
      {3, 0, 2, {0, 1}},
      {2, 0, 3, {0, 0, 1}},
      {2, 0, 6, {0, 0, 0, 1, 1, 1}},        // the double factor, not 14-bit fixed point
      {10, -5, 20, {2, 2, 3, 3, 4, 4, 5}},  // skips Round(2.5) = 2 columns
      {10, -7, 20, {4, 4, 5, 5, 6, 6, 7}},  // skips Round(3.5) = 4 columns
  };
  for (const TCase& c : cases) {
    TPattern src(c.srcWidth, 1);
    TFilled dst(int(c.columns.size()), 1, Gray(0));
    Draw(src, dst, c.xDst, 0, c.dxDst, 1, 0, 0, c.srcWidth, 1);
    for (size_t x = 0; x < c.columns.size(); ++x)
      EXPECT_EQ(dst.Pixel24(int(x), 0), src.Pixel24(c.columns[x], 0))
          << c.srcWidth << " at " << c.xDst << " into " << c.dxDst << ", column " << x;
  }
}

// A 1×1 source is stretched over four rows. ielStereoEven writes only even rows and ielStereoOdd
// only odd rows; the other rows keep their 10.
TEST(RenderToTIEBitmap, StereoRowsAreNotCopiedFromTheRowAbove) {
  TFilled src(1, 1, Gray(200));
  for (auto op : {ielStereoEven, ielStereoOdd}) {
    TFilled dst(1, 4, Gray(10));
    RenderToTIEBitmap(src, dst, nullptr, nullptr, 0, 0, 1, 4, 0, 0, 1, 1, true, true, 255, rfNone, op);
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(dst.Pixel24(0, y), Gray((y % 2 == 0) == (op == ielStereoEven) ? 200 : 10)) << y;
  }
}

// Upscaling by 2 or 3 repeats each source row. With the fourteenth flag true, the stamped result
// must match, pixel for pixel, a draw with the flag false, both at full opacity and at 90.
TEST(RenderToTIEBitmap, SolidBackgroundCopiesRepeatedRowsAlike) {
  TPattern src(3, 3);
  for (int t : {255, 90})
    for (int scale : {2, 3}) {
      TFilled copied(3 * scale, 3 * scale, Gray(60));
      TFilled drawn(3 * scale, 3 * scale, Gray(60));
      RenderToTIEBitmap(src, copied, nullptr, nullptr, 0, 0, 3 * scale, 3 * scale, 0, 0, 3, 3, true, true, t,
                        rfNone, ielStamp);
      RenderToTIEBitmap(src, drawn, nullptr, nullptr, 0, 0, 3 * scale, 3 * scale, 0, 0, 3, 3, true, false, t,
                        rfNone, ielStamp);
      for (int y = 0; y < 3 * scale; ++y)
        for (int x = 0; x < 3 * scale; ++x) ASSERT_EQ(copied.Pixel24(x, y), drawn.Pixel24(x, y));
    }
}

TEST(RenderToTIEBitmap, UpdateRectangleLimitsThePixels) {
  TFilled src(10, 10, Gray(200));
  TFilled dst(10, 10, Gray(0));
  const TRect upd{5, 5, 5, 5};
  // With the update rectangle {5,5,5,5}, only pixel (5,5) of a full-size draw may change. The loop
  // below counts every pixel that became 200.
  RenderToTIEBitmap(src, dst, nullptr, &upd, 0, 0, 10, 10, 0, 0, 10, 10, true, false, 255, rfNone, ielNormal);
  int changed = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) changed += dst.Pixel24(x, y) == Gray(200);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(dst.Pixel24(5, 5), Gray(200));
}

// The tables are filled by a 4×4-to-8×8 draw, then passed to a 6×6 draw from (2,2). The result
// must equal a draw that uses no kept tables.
TEST(RenderToTIEBitmap, KeptTablesAreRebuiltForAnotherGeometry) {
  TPattern src(8, 8);
  TIERenderTables tables;
  TFilled first(8, 8, Gray(0));
  RenderToTIEBitmap(src, first, &tables, nullptr, 0, 0, 8, 8, 0, 0, 4, 4, true, false, 200, rfNone, ielNormal);
  TFilled reused(8, 8, Gray(0));
  TFilled fresh(8, 8, Gray(0));
  RenderToTIEBitmap(src, reused, &tables, nullptr, 0, 0, 8, 8, 2, 2, 6, 6, true, false, 200, rfNone, ielNormal);
  RenderToTIEBitmap(src, fresh, nullptr, nullptr, 0, 0, 8, 8, 2, 2, 6, 6, true, false, 200, rfNone, ielNormal);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(reused.Pixel24(x, y), fresh.Pixel24(x, y));
}

TEST(RenderToTIEBitmap, EverySourceFormatDrawsItsColours) {
  const TPattern rgb(5, 3);
  // Each format is filled through its own setter. The destination must then equal PixelRGB of the
  // source, the colour the bitmap itself reports for that pixel.
  for (TIEPixelFormat pf : {ie1g, ie8p, ie8g, ie16g, ie24RGB, ie32f, ieCMYK, ie48RGB, ieCIELab, ie32RGB}) {
    TIEBitmap src(5, 3, pf);
    if (pf == ie8p)
      for (int i = 0; i < 256; ++i) src.SetPalette(i, Rgb(i, 255 - i, i / 2));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        // For example, pixel (4,2) gets (200 + 40) % 256 = 240.
        const int v = (x * 50 + y * 20) % 256;
        switch (pf) {
          case ie1g:
            src.SetPixelBit(x, y, (x + y) % 2 != 0);
            break;
          case ie8p:
          case ie8g:
            src.SetPixel8(x, y, uint8_t(v));
            break;
          case ie16g:
            src.SetPixel16(x, y, uint16_t(v * 257 + 3));
            break;
          case ie32f:
            src.SetPixel32f(x, y, float(v) / 255.0f);
            break;
          case ieCMYK:
            src.SetPixelCMYK(x, y, TCMYK{uint8_t(v), 200, 30, 250});
            break;
          case ie48RGB:
            src.SetPixel48(x, y, TRGB48{uint16_t(v * 256 + 255), 4000, 60000});
            break;
          case ieCIELab:
            src.SetPixelLab(x, y, TCIELab{uint8_t(v), 20, -30});
            break;
          case ie32RGB:
            // Each 32-bit pixel gets two fixed bytes, then v in its third byte. The fourth byte is
            // not written.
            std::memcpy(src.Scanline(y) + 4 * x, "\x10\x20", 2);
            src.Scanline(y)[4 * x + 2] = uint8_t(v);
            break;
          default:
            // Only ie24RGB reaches this branch; it copies the pattern bitmap.
            src.SetPixel24(x, y, rgb.Pixel24(x, y));
            break;
        }
      }
    TFilled dst(5, 3, Gray(77));
    Draw(src, dst, 0, 0, 5, 3, 0, 0, 5, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(dst.Pixel24(x, y), src.PixelRGB(x, y)) << PixelFormatName(pf) << " " << x << "," << y;
  }
}

TEST(RenderToTIEBitmap, BlackAndWhitePointsAndContrast) {
  TIEBitmap g8(3, 1, ie8g);
  g8.SetPixel8(0, 0, 150);
  g8.SetPixel8(1, 0, 100);
  g8.SetPixel8(2, 0, 40);
  // With black 100 and white 200, a value v maps to (v - 100)·255/100 truncated. So 150 gives
  // 127.5, truncated to 127, and 40 lies below black and clamps to 0.
  g8.SetBlackValue(100);
  g8.SetWhiteValue(200);
  TFilled dst(3, 1, Gray(9));
  Draw(g8, dst, 0, 0, 3, 1, 0, 0, 3, 1);
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(127));
  EXPECT_EQ(dst.Pixel24(1, 0), Gray(0));
  EXPECT_EQ(dst.Pixel24(2, 0), Gray(0));

  TIEBitmap g16(1, 1, ie16g);
  g16.SetPixel16(0, 0, 0x1234);
  Draw(g16, dst, 0, 0, 1, 1, 0, 0, 1, 1);
  // A 16-bit gray without black or white points set shows its high byte.
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(0x12));

  TFilled c(2, 1, Gray(200));
  c.SetPixel24(1, 0, Gray(100));
  // At contrast 10, gray 200 saturates to 255 and gray 100 drops to 72.
  c.SetContrast(10);
  Draw(c, dst, 0, 0, 2, 1, 0, 0, 2, 1);
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(255));
  EXPECT_EQ(dst.Pixel24(1, 0), Gray(72));
}

// With 16-bit samples under contrast 10, the dark value 1000 must come out 0 and the bright 60000
// must come out 255.
TEST(RenderToTIEBitmap, DarkDeepPixelsStayDarkUnderContrast) {
  TIEBitmap deep(2, 1, ie48RGB);
  deep.SetPixel48(0, 0, TRGB48{1000, 1000, 1000});
  deep.SetPixel48(1, 0, TRGB48{60000, 60000, 60000});
  deep.SetContrast(10);
  TFilled dst(2, 1, Gray(9));
  Draw(deep, dst, 0, 0, 2, 1, 0, 0, 2, 1);
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(0));
  EXPECT_EQ(dst.Pixel24(1, 0), Gray(255));
}

TEST(RenderToTIEBitmap, FilteredScalingSmoothsWhereNearestRepeats) {
  TIEBitmap src(2, 1, ie24RGB);
  src.SetPixel24(0, 0, Gray(0));
  src.SetPixel24(1, 0, Gray(255));
  TFilled nearest(8, 1, Gray(9));
  TFilled smooth(8, 1, Gray(9));
  // Scaling 2 to 8 with nearest neighbour reads column x·2/8, so columns 3 and 4 fall on opposite
  // sides of the step.
  Draw(src, nearest, 0, 0, 8, 1, 0, 0, 2, 1);
  Draw(src, smooth, 0, 0, 8, 1, 0, 0, 2, 1, 255, ielNormal, rfTriangle);
  EXPECT_EQ(nearest.Pixel24(3, 0), Gray(0));
  EXPECT_EQ(nearest.Pixel24(4, 0), Gray(255));
  const int mid = smooth.Pixel24(3, 0).g;
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 255);
  // The triangle filter must give a value strictly between the two source grays in the middle, and
  // must not fall from left to right.
  EXPECT_LE(smooth.Pixel24(0, 0).g, smooth.Pixel24(7, 0).g);
}

TEST(MergeWithAlpha, ComposesColourAndAlpha) {
  TFilled dst(3, 1, Gray(100));
  TIEBitmap* da = dst.AlphaChannel();
  da->SetPixel8(1, 0, 0);
  da->SetPixel8(2, 0, 0);
  TFilled src(2, 1, Gray(200));
  // The source is placed at x = 1, so destination pixel 0 is not covered.
  MergeWithAlpha(dst, src, 1, 0, -1, -1, 128, rfNone, ielNormal);
  EXPECT_EQ(dst.Pixel24(0, 0), Gray(100));  // not covered
  // Over a transparent pixel the source colour shows, with its own alpha.
  EXPECT_EQ(dst.Pixel24(1, 0), Gray(200));
  EXPECT_EQ(da->Pixel8(1, 0), 128);

  TFilled opaque(2, 1, Gray(100));
  opaque.AlphaChannel();
  // Calling AlphaChannel gives the destination an alpha channel that reads 255, so its colour is
  // mixed rather than replaced.
  MergeWithAlpha(opaque, src, 0, 0, -1, -1, 128, rfNone, ielNormal);
  // as = 128/255, t = 1 - as: 200·as + 100·(1 − as) = 150.196 -> 150
  EXPECT_EQ(opaque.Pixel24(0, 0), Gray(150));
  EXPECT_EQ(opaque.AlphaChannel()->Pixel8(0, 0), 255);
  // A negative position skips source columns.
  TFilled left(2, 1, Gray(0));
  TPattern two(2, 1);
  // At -1 the first source column is skipped, so destination column 0 reads source column 1.
  MergeWithAlpha(left, two, -1, 0, -1, -1, 255, rfNone, ielNormal);
  EXPECT_EQ(left.Pixel24(0, 0), two.Pixel24(1, 0));
  EXPECT_EQ(left.Pixel24(1, 0), Gray(0));
  // So far off that the skipped count has no int: nothing is drawn.
  MergeWithAlpha(left, two, INT_MIN, INT_MIN, -1, -1, 255, rfNone, ielNormal);
  EXPECT_EQ(left.Pixel24(1, 0), Gray(0));
}

}  // namespace
}  // namespace murolux
