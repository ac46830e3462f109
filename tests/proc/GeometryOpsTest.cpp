// Image size, canvas size and crop: the pixels land exactly where they should.

#include <gtest/gtest.h>

#include "image/TIEBitmap.h"
#include "proc/CanvasSize.h"
#include "proc/Crop.h"
#include "proc/ImageResize.h"
#include "tests/proc/ProcTestImages.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

// Encodes the position into the colour so a misplaced pixel shows as a mismatch; for example (2,
// 1) gives {21, 22, 5}.
TRGB Distinct(int x, int y) { return TRGB{uint8_t(10 * x + 1), uint8_t(20 * y + 2), uint8_t(x * y + 3)}; }

TEST(CanvasSize, NineAnchorsPlaceTheImage) {
  // Placing 3 x 2 into 5 x 4 leaves 2 spare columns and 2 spare rows; anchors 0 to 8 run row by
  // row, giving offsets 0, spare / 2 or spare on each axis, so Center (index 4) is {1, 1}.
  const TPoint expected[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  for (int a = 0; a < 9; ++a) EXPECT_EQ(CanvasOffset(3, 2, 5, 4, TCanvasAnchor(a)), expected[a]) << a;
  // Shrinking 5 x 4 to 3 x 2 gives negative offsets: centre is -(2 / 2) = -1, bottom-right is -2.
  EXPECT_EQ(CanvasOffset(5, 4, 3, 2, TCanvasAnchor::Center), (TPoint{-1, -1}));
  EXPECT_EQ(CanvasOffset(5, 4, 3, 2, TCanvasAnchor::BottomRight), (TPoint{-2, -2}));
}

TEST(CanvasSize, NewAreaTakesTheFillOrBecomesTransparent) {
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    TIEBitmap image(3, 2, ie24RGB);
    testing::FillRGB(image, Distinct);
    const TColor red = 0x0000FF;
    // No fill colour makes the new area transparent; a colour paints it instead.
    ASSERT_TRUE(ResizeCanvas(image, 5, 4, TCanvasAnchor::BottomRight,
                             transparent ? std::nullopt : std::optional<TColor>(red)));
    ASSERT_EQ(image.Width(), 5);
    ASSERT_EQ(image.Height(), 4);
    EXPECT_EQ(image.HasAlphaChannel(), transparent);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        // Bottom-right places the old 3 x 2 at offset (2, 2), so old pixels sit at x >= 2 and y >=
        // 2 and map back by subtracting 2.
        const bool old = x >= 2 && y >= 2;
        if (old) {
          EXPECT_EQ(image.Pixel24(x, y), Distinct(x - 2, y - 2)) << x << "," << y;
        } else if (!transparent) {
          EXPECT_EQ(image.Pixel24(x, y), TColor2TRGB(red)) << x << "," << y;
        }
        if (transparent) {
          // In transparent mode an alpha channel appears, 255 over the old pixels and 0 over the
          // added area.
          EXPECT_EQ(image.AlphaChannel()->Pixel8(x, y), old ? 255 : 0) << x << "," << y;
        }
      }
  }
}

TEST(CanvasSize, ShrinkingCutsAndKeepsTheAlphaOfWhatStays) {
  TIEBitmap image(5, 4, ie24RGB);
  testing::FillRGB(image, Distinct);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) image.AlphaChannel()->SetPixel8(x, y, uint8_t(x * 50));
  ASSERT_TRUE(ResizeCanvas(image, 3, 2, TCanvasAnchor::Center, clWhite));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Centring 5 x 4 into 3 x 2 uses offset (-1, -1), so new (x, y) reads old (x + 1, y + 1),
      // for both colour and alpha.
      EXPECT_EQ(image.Pixel24(x, y), Distinct(x + 1, y + 1));
      EXPECT_EQ(image.AlphaChannel()->Pixel8(x, y), (x + 1) * 50);
    }
  // A zero width is refused and the image keeps its 3 columns.
  EXPECT_FALSE(ResizeCanvas(image, 0, 2, TCanvasAnchor::Center, clWhite));
  EXPECT_EQ(image.Width(), 3);
}

TEST(Crop, KeepsTheRectangleAndRefusesOneOutside) {
  TIEBitmap image(5, 4, ie8g);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) image.SetPixel8(x, y, uint8_t(16 * y + x));
  struct Bad {
    int x, y, w, h;
  } bad[] = {{-1, 0, 2, 2}, {0, 0, 0, 2}, {4, 0, 2, 1}, {0, 3, 1, 2}, {0, 0, 6, 4}};
  for (const Bad& b : bad)
    EXPECT_FALSE(Crop(image, b.x, b.y, b.w, b.h)) << b.x << "," << b.y << "," << b.w << "," << b.h;
  ASSERT_EQ(image.Width(), 5);
  // The rectangle from (1, 2), 4 wide and 2 high, reaches exactly the right and bottom edges.
  ASSERT_TRUE(Crop(image, 1, 2, 4, 2));
  ASSERT_EQ(image.Width(), 4);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_FALSE(image.HasAlphaChannel());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      // Pixel24 of a grey image repeats the grey in each channel; cropped (x, y) came from (x + 1,
      // y + 2), so (0, 0) is 33.
      const uint8_t g = uint8_t(16 * (y + 2) + x + 1);
      EXPECT_EQ(image.Pixel24(x, y), (TRGB{g, g, g}));
    }
}

TEST(ImageResize, NearestRepeatsPixelsAndFiltersKeepAFlatColour) {
  TIEBitmap image(2, 2, ie24RGB);
  testing::FillRGB(image, Distinct);
  ASSERT_TRUE(ResizeImage(image, 4, 6, TResampleFilter::rfNearest));
  ASSERT_EQ(image.Width(), 4);
  ASSERT_EQ(image.Height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.Pixel24(x, y), Distinct(x / 2, y / 3)) << x << "," << y;

  for (TResampleFilter f :
       {TResampleFilter::rfTriangle, TResampleFilter::rfLanczos3, TResampleFilter::rfBicubic}) {
    TIEBitmap flat(9, 7, ie24RGB);
    // Width shrinks 9 to 4 and height grows 7 to 11; each filter must give back the flat colour
    // exactly, with no rounding drift.
    flat.Fill(double(TColor(0x336699)));
    ASSERT_TRUE(ResizeImage(flat, 4, 11, f));
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(flat.Pixel24(x, y), TColor2TRGB(0x336699)) << int(f) << " " << x << "," << y;
  }
  // A zero height is refused and the image keeps its 6 rows.
  EXPECT_FALSE(ResizeImage(image, 4, 0, TResampleFilter::rfNearest));
  EXPECT_EQ(image.Height(), 6);
}

}  // namespace
}  // namespace murolux
