/*
 * Tests MakeThumbnail, which scales a bitmap to fit a box, keeps its proportions, never enlarges
 * it, and in every case checked returns 24-bit RGB. Reduced pixels are the rounded means of their
 * blocks, including rows at the ends of the bands a large reduction is worked in. Alpha is laid
 * over a white backdrop by default, or over a checkerboard when the fifth argument asks for one,
 * and palette images are read through their palette. An empty source or a zero-width box empties
 * the thumbnail.
 */
#include <gtest/gtest.h>

#include "image/Checkerboard.h"
#include "image/TIEBitmap.h"
#include "image/Thumbnail.h"

namespace murolux {
namespace {

// The scale is the smaller of boxW / w and boxH / h, capped at 1: 6000 x 4000 gives 96 x 64, and
// 4000 x 6000 scales by 72 / 6000 to 48 x 72, while 10 x 5 is kept. A 5000 x 1 strip gives 96 x 1,
// so a side never shrinks to 0.
TEST(Thumbnail, FitsTheBoxKeepingProportionsAndNeverEnlarges) {
  struct Case {
    int w, h, boxW, boxH, expectW, expectH;
  };
  for (const Case c : {Case{6000, 4000, 96, 72, 96, 64}, Case{4000, 6000, 96, 72, 48, 72},
                       Case{960, 720, 96, 72, 96, 72}, Case{10, 5, 96, 72, 10, 5}, Case{5000, 1, 96, 72, 96, 1}}) {
    TIEBitmap source(c.w, c.h, TIEPixelFormat::ie8g), thumb;
    MakeThumbnail(source, c.boxW, c.boxH, thumb);
    EXPECT_EQ(thumb.Width(), c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(thumb.Height(), c.expectH) << c.w << "x" << c.h;
    EXPECT_EQ(thumb.PixelFormat(), TIEPixelFormat::ie24RGB);
  }
}

TEST(Thumbnail, UnreducedPixelsAreCopiedAndReducedOnesAveraged) {
  // A small image keeps its pixels exactly.
  TIEBitmap small(3, 2, TIEPixelFormat::ie24RGB), thumb;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) small.SetPixel24(x, y, TRGB{uint8_t(x * 40), uint8_t(y * 90), 7});
  MakeThumbnail(small, 96, 72, thumb);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(thumb.Pixel24(x, y), small.Pixel24(x, y));

  // Stripes of 0 and 255 one pixel wide reduce to their mean, not to one of them.
  TIEBitmap stripes(400, 300, TIEPixelFormat::ie8g);
  // Each 4 x 4 block holds two 0s and two 255s per row, a mean of 127.5, which comes out as 128.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) stripes.SetPixel8(x, y, x % 2 ? 255 : 0);
  MakeThumbnail(stripes, 100, 75, thumb);
  ASSERT_EQ(thumb.Width(), 100);
  EXPECT_EQ(thumb.Pixel24(50, 30), (TRGB{128, 128, 128}));

  // Halves of two colours stay apart.
  TIEBitmap halves(800, 400, TIEPixelFormat::ie24RGB);
  halves.FillRect(0, 0, 399, 399, double(0x0000FF));  // red, as 0x00BBGGRR
  halves.FillRect(400, 0, 799, 399, double(0xFF0000));
  // 800 x 400 into 80 x 80 gives 80 x 40, so (79,39) is the bottom-right pixel, in the blue half,
  // and TRGB's first member is blue.
  MakeThumbnail(halves, 80, 80, thumb);
  EXPECT_EQ(thumb.Pixel24(0, 0), (TRGB{0, 0, 255}));
  EXPECT_EQ(thumb.Pixel24(79, 39), (TRGB{255, 0, 0}));
}

// A photograph-sized reduction is worked in bands: every row, the last of
// each band included, is the mean of its own block. Alike with an alpha channel.
TEST(Thumbnail, LargeReductionsAverageEveryBlock) {
  // The source is made of 4 x 4 blocks: the first channel adds 0..3 across each block to a base
  // that depends only on the block, and the second is y / 4. A 4 : 1 reduction must therefore give
  // base + 2 and y at every pixel. The second pass repeats this with an opaque alpha channel to
  // check that path gives the same values.
  for (const bool withAlpha : {false, true}) {
    TIEBitmap photo(1600, 1200, TIEPixelFormat::ie24RGB), thumb;
    for (int y = 0; y < 1200; ++y)
      for (int x = 0; x < 1600; ++x)
        photo.SetPixel24(x, y, TRGB{uint8_t((x / 4 * 3 + y / 4 * 5) % 250 + x % 4), uint8_t(y / 4), 9});
    if (withAlpha) photo.AlphaChannel()->Fill(255);
    MakeThumbnail(photo, 400, 300, thumb);
    ASSERT_EQ(thumb.Width(), 400);
    ASSERT_EQ(thumb.Height(), 300);
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x)  // 0, 1, 2, 3 average to 1.5, rounded up
        wrong += thumb.Pixel24(x, y) != TRGB{uint8_t((x * 3 + y * 5) % 250 + 2), uint8_t(y), 9};
    EXPECT_EQ(wrong, 0) << "alpha " << withAlpha;
  }
}

// On the default backdrop, black at alpha 0 shows pure white, and at alpha 128 shows white
// weighted by 255 - 128.
TEST(Thumbnail, AlphaIsLaidOverTheBackdropAndPalettesAreRead) {
  TIEBitmap layer(200, 100, TIEPixelFormat::ie24RGB), thumb;
  layer.Fill(0);  // black
  TIEBitmap& alpha = *layer.AlphaChannel();
  alpha.FillRect(0, 0, 99, 99, 0);
  alpha.FillRect(100, 0, 199, 99, 128);
  MakeThumbnail(layer, 20, 10, thumb);
  EXPECT_EQ(thumb.Pixel24(2, 5), (TRGB{255, 255, 255}));
  // 255 * (255 - 128) / 255 = 127.
  EXPECT_EQ(thumb.Pixel24(17, 5), (TRGB{127, 127, 127}));

  // On the checkerboard instead: 4-pixel squares of the two greys, half covered at 128.
  MakeThumbnail(layer, 20, 10, thumb, TThumbnailBackdrop::Checkerboard);
  // Each thumbnail pixel covers a 10 x 10 block, and the squares are 4 thumbnail pixels wide, so
  // (1,1) and (5,5) fall on light squares and (5,1) on a dark one.
  EXPECT_EQ(thumb.Pixel24(1, 1), (TRGB{kCheckerLight, kCheckerLight, kCheckerLight}));
  EXPECT_EQ(thumb.Pixel24(5, 1), (TRGB{kCheckerDark, kCheckerDark, kCheckerDark}));
  EXPECT_EQ(thumb.Pixel24(5, 5), (TRGB{kCheckerLight, kCheckerLight, kCheckerLight}));
  // (13,1) lies on a dark square under the half-covered layer, so the dark level shows through at
  // 127 / 255, rounded to nearest.
  const uint8_t halfDark = uint8_t((kCheckerDark * 127 + 127) / 255);
  EXPECT_EQ(thumb.Pixel24(13, 1), (TRGB{halfDark, halfDark, halfDark}));

  // An ie8p image filled with index 3 comes out as palette entry 3's colour.
  TIEBitmap indexed(50, 50, TIEPixelFormat::ie8p);
  indexed.SetPalette(3, TRGB{10, 20, 30});
  indexed.Fill(3);
  MakeThumbnail(indexed, 10, 10, thumb);
  EXPECT_EQ(thumb.Pixel24(4, 4), (TRGB{10, 20, 30}));
}

// A thumbnail that held pixels is emptied when the source is empty, and again when the box width
// is 0.
TEST(Thumbnail, EmptySourceOrBoxGivesAnEmptyThumbnail) {
  TIEBitmap empty, thumb(4, 4, TIEPixelFormat::ie24RGB);
  MakeThumbnail(empty, 96, 72, thumb);
  EXPECT_TRUE(thumb.IsEmpty());
  TIEBitmap source(8, 8, TIEPixelFormat::ie24RGB);
  MakeThumbnail(source, 0, 72, thumb);
  EXPECT_TRUE(thumb.IsEmpty());
}

}  // namespace
}  // namespace murolux
