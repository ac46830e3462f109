#include <gtest/gtest.h>

#include "image/TIEBitmap.h"
#include "proc/AutoImageEnhance.h"
#include "proc/HSLVar.h"
#include "proc/RecursiveGaussian.h"
#include "tests/proc/ProcTestImages.h"

namespace murolux {
namespace {

using testing::FillRGB;

TEST(AutoImageEnhance, RecursiveGaussianCoefficientsAndAConstantLine) {
  const TRecursiveGaussian wide(3), narrow(1.5);
  EXPECT_NEAR(wide.B1(), 1.69288, 1e-5);
  EXPECT_NEAR(wide.B2(), -1.01055, 1e-5);
  EXPECT_NEAR(wide.B3(), 0.21476, 1e-5);
  EXPECT_NEAR(wide.B0(), 0.10291, 1e-5);
  EXPECT_NEAR(narrow.B1(), 0.89260, 1e-5);
  EXPECT_NEAR(narrow.B0(), 0.36496, 1e-5);
  // Interleaved lanes are filtered as lines of their own.
  std::vector<double> line(40, 0.25), lanes(80);
  for (int k = 0; k < 40; ++k) {
    lanes[size_t(2 * k)] = 0.25;
    lanes[size_t(2 * k + 1)] = k;
  }
  wide.Filter(line.data(), 40, 1);
  wide.Filter(lanes.data(), 40, 2);
  for (int k = 0; k < 40; ++k) {
    EXPECT_NEAR(line[size_t(k)], 0.25, 1e-9);
    EXPECT_EQ(lanes[size_t(2 * k)], line[size_t(k)]);
  }
}

TEST(AutoImageEnhance, BlackStaysBlackAndSaturationZeroGivesGray) {
  TIEBitmap black(20, 12, TIEPixelFormat::ie24RGB);
  black.AlphaChannel()->Fill(128);
  AutoImageEnhance3(black, 0.35, 80);
  EXPECT_FALSE(black.HasAlphaChannel());
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(black.Pixel24(x, y), TRGB{});

  TIEBitmap colour(30, 20, TIEPixelFormat::ie24RGB);
  testing::FillPhotoLike(colour, 2);
  AutoImageEnhance3(colour, 0.35, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const TRGB p = colour.Pixel24(x, y);
      ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
    }
}

TEST(AutoImageEnhance, BlackPaddingDarkensOnlyTheLeftAndBottomEdges) {
  TIEBitmap gray(40, 40, TIEPixelFormat::ie24RGB);
  FillRGB(gray, [](int, int) { return TRGB{128, 128, 128}; });
  AutoImageEnhance3(gray, 0.35, 80);
  const TRGB middle = gray.Pixel24(20, 20);
  EXPECT_EQ(gray.Pixel24(39, 0), middle);  // top right sees no padding
  EXPECT_NE(gray.Pixel24(0, 20), middle);  // left edge does
  EXPECT_NE(gray.Pixel24(20, 39), middle);  // and so does the bottom
}

TEST(HSLVar, HueAndSaturationShifts) {
  struct Case {
    TRGB in;
    int hue, sat, lum;
    TRGB out;
  } cases[] = {
      {{0, 0, 255}, 180, 0, 0, {255, 255, 0}},         // red becomes cyan
      {{100, 100, 100}, 0, 50, 0, {50, 50, 150}},      // gray tinted red
      {{100, 100, 100}, 90, 0, 0, {100, 100, 100}},    // hue alone keeps gray
      {{10, 200, 30}, 0, 0, -100, {0, 0, 0}},
      {{10, 200, 30}, 0, 0, 100, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    TIEBitmap bmp(3, 2, TIEPixelFormat::ie24RGB);
    FillRGB(bmp, [&](int, int) { return c.in; });
    HSLvar(bmp, c.hue, c.sat, c.lum);
    EXPECT_EQ(bmp.Pixel24(2, 1), c.out) << c.hue << " " << c.sat << " " << c.lum;
  }
}

TEST(HSLVar, OnlyTheRectangleChanges) {
  TIEBitmap bmp(6, 6, TIEPixelFormat::ie24RGB);
  FillRGB(bmp, [](int, int) { return TRGB{0, 0, 255}; });
  HSLvar(bmp, 2, 3, 4, 99, 120, 0, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 4 && y >= 3;
      EXPECT_EQ(bmp.Pixel24(x, y), (inside ? TRGB{0, 255, 0} : TRGB{0, 0, 255})) << x << "," << y;
    }
}

}  // namespace
}  // namespace murolux
