/*
 * Tests Rotate and Flip on bitmaps of many pixel formats. Quarter turns move pixels exactly; they
 * are checked pixel by pixel on large odd sizes, by round trips, and through a spare bitmap whose
 * storage the turn may reuse. Any other angle enlarges the canvas and fills the uncovered corners
 * with the given colour and alpha 0; the antialias flag decides whether colours mix. Flip is run
 * in each format, and twice in a row it must give the original back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

#include "image/TIEBitmap.h"
#include "proc/Flip.h"
#include "proc/Rotate.h"
#include "tests/proc/ProcTestImages.h"

namespace murolux {
namespace {

using testing::SamePixels;

TEST(Rotate, QuarterTurnOfThreeByTwo) {
  TIEBitmap bmp(3, 2, TIEPixelFormat::ie8g);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) bmp.SetPixel8(x, y, uint8_t(10 * y + x));
  // A 90-degree turn is counter-clockwise, so the 3 x 2 becomes 2 x 3.
  Rotate(bmp, 90, false, TIEAntialiasMode::ierFast, clBlack);
  ASSERT_EQ(bmp.Width(), 2);
  ASSERT_EQ(bmp.Height(), 3);
  EXPECT_EQ(bmp.Pixel8(0, 0), 2);  // top row: the source's right column, top to bottom
  EXPECT_EQ(bmp.Pixel8(1, 0), 12);
  // The source's top-left 0 ends at the bottom-left.
  EXPECT_EQ(bmp.Pixel8(0, 2), 0);
}

TEST(Rotate, RoundTripsGiveTheImageBack) {
  struct Trip {
    double first, second;
  };
  for (TIEPixelFormat f : {TIEPixelFormat::ie1g, TIEPixelFormat::ie24RGB, TIEPixelFormat::ie48RGB}) {
    // Each pair adds up to a whole number of turns; 450 is 90 plus one full turn.
    for (Trip t : {Trip{-90, 90}, Trip{180, 180}, Trip{270, -270}, Trip{450, -90}}) {
      TIEBitmap bmp(13, 7, f);
      testing::FillRandomBytes(bmp, 5);
      TIEBitmap before(bmp);
      Rotate(bmp, t.first, false, TIEAntialiasMode::ierFast, clBlack);
      // The width stays 13 for multiples of 180 and becomes 7 otherwise; 450 gives fmod 90, so 7.
      EXPECT_EQ(bmp.Width(), std::fmod(std::abs(t.first), 180) == 0 ? 13 : 7);
      Rotate(bmp, t.second, false, TIEAntialiasMode::ierFast, clBlack);
      EXPECT_TRUE(SamePixels(bmp, before)) << PixelFormatName(f) << " " << t.first << " " << t.second;
    }
  }
}

TEST(Rotate, QuarterTurnsMoveEveryPixelAcrossTiles) {
  // Larger than two tiles of the turn in each direction, with odd sizes.
  const int w = 150, h = 131;
  for (TIEPixelFormat f : {TIEPixelFormat::ie8g, TIEPixelFormat::ie16g, TIEPixelFormat::ie24RGB,
                           TIEPixelFormat::ie32RGB, TIEPixelFormat::ie48RGB}) {
    TIEBitmap source(w, h, f);
    testing::FillRandomBytes(source, 9);
    // Bytes per pixel let memcmp compare whole pixels in any format.
    const size_t bpp = size_t(BytesPerPixelOf(f));
    for (int angle : {90, 180, 270}) {
      TIEBitmap bmp(source);
      Rotate(bmp, angle, false, TIEAntialiasMode::ierFast, clBlack);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Counter-clockwise: (x, y) goes to (y, w - 1 - x) for 90.
          const int dx = angle == 90 ? y : angle == 180 ? w - 1 - x : h - 1 - y;
          const int dy = angle == 90 ? w - 1 - x : angle == 180 ? h - 1 - y : x;
          if (std::memcmp(bmp.Scanline(dy) + dx * bpp, source.Scanline(y) + x * bpp, bpp) != 0) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << PixelFormatName(f) << " " << angle;
    }
  }
}

TEST(Rotate, FortyFiveDegreesLeavesBackgroundCornersAndTurnsTheAlpha) {
  TIEBitmap bmp(100, 100, TIEPixelFormat::ie24RGB);
  testing::FillRGB(bmp, [](int, int) { return TRGB{10, 20, 30}; });
  bmp.AlphaChannel()->Fill(255);
  Rotate(bmp, 45, false, TIEAntialiasMode::ierFast, RGBToColor(128, 128, 128));
  // The 100 x 100 square turned by 45 degrees needs a box about 100 * sqrt(2), that is 141 wide
  // and high.
  ASSERT_EQ(bmp.Width(), 141);
  ASSERT_EQ(bmp.Height(), 141);
  for (auto [x, y] : {std::pair{0, 0}, {140, 0}, {0, 140}, {140, 140}}) {
    EXPECT_EQ(bmp.Pixel24(x, y), (TRGB{128, 128, 128}));
    // The corners lie outside the turned square, so they take the background colour and alpha 0.
    EXPECT_EQ(bmp.AlphaChannelIfAny()->Pixel8(x, y), 0);
  }
  // The centre still shows the image with full alpha.
  EXPECT_EQ(bmp.Pixel24(70, 70), (TRGB{10, 20, 30}));
  EXPECT_EQ(bmp.AlphaChannelIfAny()->Pixel8(70, 70), 255);
}

TEST(Rotate, AntialiasedTurnsMixColoursOnlyAtEdges) {
  for (TIEAntialiasMode mode : {TIEAntialiasMode::ierBilinear, TIEAntialiasMode::ierBicubic}) {
    TIEBitmap bmp(60, 40, TIEPixelFormat::ie24RGB);
    // Left half black, right half grey 200: a single straight edge to be turned.
    testing::FillRGB(bmp, [](int x, int) { return x < 30 ? TRGB{0, 0, 0} : TRGB{200, 200, 200}; });
    TIEBitmap plain(bmp);
    // With the flag true, the mode interpolates; with false, the same mode must give only source
    // and background colours.
    Rotate(bmp, 30, true, mode, RGBToColor(255, 0, 0));
    Rotate(plain, 30, false, mode, RGBToColor(255, 0, 0));
    ASSERT_EQ(bmp.Width(), plain.Width());
    std::set<int> mixed, nearest;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) {
        mixed.insert(bmp.Pixel24(x, y).g);
        nearest.insert(plain.Pixel24(x, y).g);
      }
    EXPECT_EQ(nearest, (std::set<int>{0, 200}));  // the background has green 0 too
    // More than five green levels show that edge pixels were mixed.
    EXPECT_GT(mixed.size(), 5u);
    const int cx = bmp.Width() / 2, cy = bmp.Height() / 2;
    EXPECT_EQ(bmp.Pixel24(cx + 12, cy), (TRGB{200, 200, 200}));  // well inside a flat area
    EXPECT_EQ(bmp.Pixel24(cx - 12, cy), (TRGB{0, 0, 0}));
  }
}

TEST(Rotate, PaletteSurvivesAndNonFiniteAnglesDoNothing) {
  TIEBitmap bmp(4, 3, TIEPixelFormat::ie8p);
  // Entry 5 and the top-left pixel that uses it mark both the palette and the position.
  bmp.SetPalette(5, TRGB{1, 2, 3});
  bmp.SetPixel8(0, 0, 5);
  Rotate(bmp, -90, false, TIEAntialiasMode::ierFast, clBlack);
  EXPECT_EQ(bmp.Palette(5), (TRGB{1, 2, 3}));
  // -90 turns clockwise, so the top-left of the 4 x 3 goes to the top-right of the 3 x 4, (2, 0).
  EXPECT_EQ(bmp.Pixel8(2, 0), 5);
  for (double angle : {std::nan(""), HUGE_VAL}) {
    // NaN and infinity leave the bitmap as it was, still 3 wide.
    Rotate(bmp, angle, false, TIEAntialiasMode::ierFast, clBlack);
    EXPECT_EQ(bmp.Width(), 3);
  }
}

// Whole rows, padding included, with the palette and the alpha channel.
void ExpectSameStores(const TIEBitmap& a, const TIEBitmap& b, const std::string& what) {
  ASSERT_EQ(a.Width(), b.Width()) << what;
  ASSERT_EQ(a.Height(), b.Height()) << what;
  ASSERT_EQ(a.PixelFormat(), b.PixelFormat()) << what;
  ASSERT_EQ(a.RowLen(), b.RowLen()) << what;
  for (int y = 0; y < a.Height(); ++y)
    ASSERT_EQ(std::memcmp(a.Scanline(y), b.Scanline(y), size_t(a.RowLen())), 0) << what << " row " << y;
  ASSERT_EQ(a.PaletteLength(), b.PaletteLength()) << what;
  for (int i = 0; i < a.PaletteLength(); ++i) EXPECT_EQ(a.Palette(i), b.Palette(i)) << what;
  ASSERT_EQ(a.HasAlphaChannel(), b.HasAlphaChannel()) << what;
  // The alpha channel is a bitmap itself and is compared the same way, labelled with " alpha".
  if (a.HasAlphaChannel()) ExpectSameStores(*a.AlphaChannelIfAny(), *b.AlphaChannelIfAny(), what + " alpha");
}

TEST(Rotate, QuarterTurnsThroughASpareStoreMatchFreshOnes) {
  // Squares and 12 x 8 of 24 bits keep the byte count, so the spare's store (a
  // picture's old rows, padding filled with junk) is reused; 13 x 7 is not.
  struct Case {
    TIEPixelFormat Format;
    int Width, Height;
    bool Alpha;
  };
  using enum TIEPixelFormat;
  for (Case c : {Case{ie1g, 20, 20, false}, Case{ie8p, 10, 10, false}, Case{ie24RGB, 13, 13, true},
                 Case{ie24RGB, 12, 8, false}, Case{ie24RGB, 13, 7, false}, Case{ie48RGB, 9, 9, false}}) {
    TIEBitmap spare;
    // The seed grows with each picture and alpha fill, so no two fills are the same.
    uint32_t seed = 1;
    for (int angle : {90, 180, -90, 270, 90}) {
      const std::string what = std::string(PixelFormatName(c.Format)) + " " + std::to_string(c.Width) + "x" +
                               std::to_string(c.Height) + " " + std::to_string(angle);
      TIEBitmap bmp(c.Width, c.Height, c.Format);
      std::mt19937 junk(seed);
      for (int y = 0; y < bmp.Height(); ++y)
        for (int i = 0; i < bmp.RowLen(); ++i) bmp.Scanline(y)[i] = uint8_t(junk());
      testing::FillRandomBytes(bmp, seed++);
      if (c.Format == ie8p) bmp.SetPalette(7, TRGB{1, 2, 3});
      if (c.Alpha) testing::FillRandomBytes(*bmp.AlphaChannel(), seed++);
      TIEBitmap expected(bmp);
      Rotate(expected, angle, false, TIEAntialiasMode::ierFast, clBlack);
      // The turn through the spare must give the same store as the plain turn, padding, palette
      // and alpha included.
      Rotate(bmp, angle, false, TIEAntialiasMode::ierFast, clBlack, {}, &spare);
      ExpectSameStores(bmp, expected, what);
      EXPECT_EQ(spare.Width(), c.Width) << what;  // the old store, ready for the next turn
    }
  }
}

class FlipEveryFormat : public ::testing::TestWithParam<TIEPixelFormat> {};

TEST_P(FlipEveryFormat, MirrorsPixelsAndTwiceIsIdentity) {
  const TIEPixelFormat f = GetParam();
  TIEBitmap bmp(11, 5, f);
  testing::FillRandomBytes(bmp, 9);
  // The alpha is all 0 except a marker of 200 at (0, 0), which shows where the alpha moved.
  bmp.AlphaChannel()->Fill(0);
  bmp.AlphaChannel()->SetPixel8(0, 0, 200);
  TIEBitmap before(bmp);
  const int bpp = BytesPerPixelOf(f);

  Flip(bmp, TFlipDir::fdHorizontal);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 11; ++x) {
      // ie1g packs eight pixels per byte, so it is compared bit by bit.
      if (f == TIEPixelFormat::ie1g) ASSERT_EQ(bmp.PixelBit(x, y), before.PixelBit(10 - x, y));
      else ASSERT_EQ(0, std::memcmp(bmp.Scanline(y) + x * bpp, before.Scanline(y) + (10 - x) * bpp, size_t(bpp)));
    }
  // The horizontal flip moves the alpha marker from (0, 0) to (10, 0).
  EXPECT_EQ(bmp.AlphaChannelIfAny()->Pixel8(10, 0), 200);
  Flip(bmp, TFlipDir::fdHorizontal);
  EXPECT_TRUE(SamePixels(bmp, before));

  Flip(bmp, TFlipDir::fdVertical);
  // The vertical flip makes row 0 equal the old row 4 over the whole row, and it moves the marker
  // to (0, 4).
  EXPECT_EQ(0, std::memcmp(bmp.Scanline(0), before.Scanline(4), size_t(bmp.RowLen())));
  EXPECT_EQ(bmp.AlphaChannelIfAny()->Pixel8(0, 4), 200);
  Flip(bmp, TFlipDir::fdVertical);
  EXPECT_TRUE(SamePixels(bmp, before));
}

// The name function makes each parameter's test carry its format name.
INSTANTIATE_TEST_SUITE_P(Formats, FlipEveryFormat,
                         ::testing::Values(TIEPixelFormat::ie1g, TIEPixelFormat::ie8p, TIEPixelFormat::ie8g,
                                           TIEPixelFormat::ie16g, TIEPixelFormat::ie24RGB, TIEPixelFormat::ie32f,
                                           TIEPixelFormat::ieCMYK, TIEPixelFormat::ie48RGB,
                                           TIEPixelFormat::ieCIELab, TIEPixelFormat::ie32RGB),
                         [](const auto& info) { return std::string(PixelFormatName(info.param)); });

TEST(Flip, OneBitRowOfTenKeepsItsPaddingClear) {
  TIEBitmap bmp(10, 1, TIEPixelFormat::ie1g);
  bmp.Scanline(0)[0] = 0xC0;  // the first two pixels set
  bmp.Scanline(0)[1] = 0x00;
  // Ten pixels use two bytes with six padding bits; after the flip, pixels 0 and 1 become 9 and 8,
  // the top two bits of the second byte.
  Flip(bmp, TFlipDir::fdHorizontal);
  EXPECT_EQ(bmp.Scanline(0)[0], 0x00);
  EXPECT_EQ(bmp.Scanline(0)[1], 0xC0);  // pixels 8 and 9, padding bits clear
}

}  // namespace
}  // namespace murolux
