/*
 * Tests conversion to 1-bit black and white. Ordered dithering must follow the 8×8 threshold
 * matrix below, repeated over the image. Threshold conversion splits pixels at the average colour,
 * or at a fixed threshold when one is given.
 */
#include "proc/ConvertToBW.h"

#include <gtest/gtest.h>

#include "image/TIEBitmap.h"
#include "proc/ConvertTo.h"
#include "tests/proc/ProcTestImages.h"

namespace murolux {
namespace {

// Holds each threshold from 0 to 63 exactly once. The test indexes it by [x % 8][y % 8].
constexpr int kMatrix[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                               {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                               {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                               {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Mid-gray turns a pixel white exactly where its matrix entry is below 32, so each full 8×8 block
// holds 32 white pixels. The 19×11 size checks that partial blocks at the right and bottom repeat
// the same matrix.
TEST(ConvertToBW, OrderedMidGraySetsTheThirtyTwoLowestThresholds) {
  TIEBitmap bmp(19, 11, TIEPixelFormat::ie24RGB);  // not a multiple of 8 either way
  testing::FillRGB(bmp, [](int, int) { return TRGB{128, 128, 128}; });
  ConvertTo(bmp, 2, TIEDitherMethod::ieOrdered);
  ASSERT_EQ(bmp.PixelFormat(), TIEPixelFormat::ie1g);
  ASSERT_EQ(bmp.Width(), 19);
  int whiteInFirstBlock = 0;
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 19; ++x) {
      ASSERT_EQ(bmp.PixelBit(x, y), kMatrix[x % 8][y % 8] < 32) << x << "," << y;
      if (x < 8 && y < 8) whiteInFirstBlock += bmp.PixelBit(x, y);
    }
  EXPECT_EQ(whiteInFirstBlock, 32);
}

// Gray 251 must be white and black must stay black at every matrix position.
TEST(ConvertToBW, NearWhiteIsAlwaysWhiteAndBlackAlwaysBlack) {
  TIEBitmap bmp(16, 16, TIEPixelFormat::ie24RGB);
  testing::FillRGB(bmp, [](int x, int) { return x < 8 ? TRGB{251, 251, 251} : TRGB{0, 0, 0}; });
  ConvertToBWOrdered(bmp);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(bmp.PixelBit(x, y), x < 8);
}

TEST(ConvertToBW, ThresholdOfTheAverageColour) {
  // Left half gray 40, right half gray 200: the average 120 splits them.
  TIEBitmap bmp(10, 4, TIEPixelFormat::ie24RGB);
  testing::FillRGB(bmp, [](int x, int) {
    const uint8_t v = x < 5 ? 40 : 200;
    return TRGB{v, v, v};
  });
  TIEBitmap fixed(bmp);
  // The average of the two halves is 120, so the 40 side goes black and the 200 side white.
  ConvertTo(bmp, 1, TIEDitherMethod::ieThreshold);
  ASSERT_EQ(bmp.PixelFormat(), TIEPixelFormat::ie1g);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(bmp.PixelBit(x, 2), x >= 5);
  // A fixed threshold of 201 is above the brightest value 200, so every pixel is black.
  ConvertToBWThreshold(fixed, 201);
  for (int x = 0; x < 10; ++x) EXPECT_FALSE(fixed.PixelBit(x, 2));
}

}  // namespace
}  // namespace murolux
