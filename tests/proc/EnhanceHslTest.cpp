/*
 * Tests the automatic enhancement and the HSL adjustment. The recursive Gaussian is pinned by its
 * coefficients and by lanes that must not mix. Vector rows for the Gaussian, output mapping, luma
 * and level compression must give the same bits as the portable ones, including on NaN, zero and
 * huge inputs. AutoImageEnhance3 is checked on black, gray, photo-like and column-banded images,
 * and HSLvar on single colours and on a sub-rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "image/TIEBitmap.h"
#include "proc/AutoImageEnhance.h"
#include "proc/EnhanceCompress.h"
#include "proc/EnhanceLuma.h"
#include "proc/EnhanceOutput.h"
#include "proc/HSLVar.h"
#include "proc/PixelBytesVBMI.h"
#include "proc/RecursiveGaussian.h"
#include "tests/proc/ProcTestImages.h"

namespace murolux {
namespace {

using testing::FillRGB;

TEST(AutoImageEnhance, RecursiveGaussianCoefficientsAndAConstantLine) {
  const TRecursiveGaussian wide(3), narrow(1.5);
  // Sigma 3 and sigma 1.5 must give these coefficients to five decimals.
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
  // A constant line of 0.25 must stay 0.25 within 1e-9.
  wide.Filter(line.data(), 40, 1);
  // Lane 0 of the two-lane buffer holds the same 0.25 values and must come out exactly equal to
  // the one-lane result, while lane 1 holds a ramp.
  wide.Filter(lanes.data(), 40, 2);
  for (int k = 0; k < 40; ++k) {
    EXPECT_NEAR(line[size_t(k)], 0.25, 1e-9);
    EXPECT_EQ(lanes[size_t(2 * k)], line[size_t(k)]);
  }
}

TEST(AutoImageEnhance, VectorAndPortableGaussiansAgree) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx512f")) GTEST_SKIP() << "no AVX-512";
  const TRecursiveGaussian wide(3);
  std::mt19937 rng(3);
  // Partial vectors, one whole group, and a group with a partial tail.
  for (int lanes : {1, 5, 8, 13, 48, 61})
    for (int n : {3, 37}) {
      std::vector<double> a(size_t(lanes) * size_t(n));
      for (double& v : a) v = double(rng() % 100000) / 99991.0 - 0.1;
      std::vector<double> b = a;
      wide.FilterPortable(a.data(), n, lanes);
      wide.FilterAVX512(b.data(), n, lanes);
      // memcmp demands identical bits, not merely close values.
      EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(double))) << lanes << " lanes, n " << n;
    }
}

TEST(AutoImageEnhance, BlackStaysBlackAndSaturationZeroGivesGray) {
  TIEBitmap black(20, 12, TIEPixelFormat::ie24RGB);
  // The alpha channel is filled with 128, and AutoImageEnhance3 must remove it while all-black
  // pixels stay black.
  black.AlphaChannel()->Fill(128);
  AutoImageEnhance3(black, 0.35, 80);
  EXPECT_FALSE(black.HasAlphaChannel());
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(black.Pixel24(x, y), TRGB{});

  TIEBitmap colour(30, 20, TIEPixelFormat::ie24RGB);
  testing::FillPhotoLike(colour, 2);
  // At saturation 0 every pixel must come out with equal red, green and blue.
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
  // On a uniform gray, the top-right corner must match the middle, but the left column and bottom
  // row must differ from it.
  AutoImageEnhance3(gray, 0.35, 80);
  const TRGB middle = gray.Pixel24(20, 20);
  EXPECT_EQ(gray.Pixel24(39, 0), middle);   // top right sees no padding
  EXPECT_NE(gray.Pixel24(0, 20), middle);   // left edge does
  EXPECT_NE(gray.Pixel24(20, 39), middle);  // and so does the bottom
}

TEST(AutoImageEnhance, ColumnBandsGiveTheSameResult) {
  TIEBitmap whole(61, 37, TIEPixelFormat::ie24RGB);
  testing::FillPhotoLike(whole, 3);
  TIEBitmap source(whole);
  // One band gives the reference result, which must differ from the source. Every other band count
  // must reproduce it exactly.
  AutoImageEnhance3InBands(whole, 0.35, 80, 1);
  EXPECT_FALSE(testing::SamePixels(whole, source));  // the enhancement changed something
  // Narrow bands and uneven ones; 69 padded columns in 69 bands are one column each.
  for (int bands : {2, 3, 5, 69}) {
    TIEBitmap banded(source);
    AutoImageEnhance3InBands(banded, 0.35, 80, bands);
    EXPECT_TRUE(testing::SamePixels(banded, whole)) << bands << " bands";
  }
}

TEST(AutoImageEnhance, VectorAndPortableOutputRowsAgree) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  const bool vbmi = HasVBMI();
  TEnhanceTables t;
  for (int i = 0; i < 256; ++i) {
    // In is never 0 here, and LumaIndex maps each level to the one below it, except level 0, which
    // stays at 0.
    t.In[size_t(i)] = uint8_t(std::max(1, (i * 7) % 256));
    t.Out[size_t(i)] = uint8_t(255 - i);
    t.LumaIndex[size_t(i)] = uint8_t(i == 0 ? 0 : i - 1);
  }
  std::mt19937 rng(5);
  // 203 is 25 groups of eight (or 50 of four) plus a tail of three.
  const int w = 203;  // whole groups of four and of eight, and a tail
  std::vector<TRGB> pixels(static_cast<size_t>(w));
  std::vector<uint8_t> levels(static_cast<size_t>(w));
  std::vector<float> compressed(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    pixels[size_t(x)] = TRGB{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    levels[size_t(x)] = uint8_t(rng());
    compressed[size_t(x)] = float(rng() % 3000) / 1000.0f;
  }
  // The first three compressed values are zero, huge and NaN, so every row version meets the same
  // edge inputs.
  compressed[0] = 0;
  compressed[1] = 1e30f;
  compressed[2] = std::nanf("");
  // A negative saturation factor is included.
  for (double s : {0.8, 1.7, -0.3}) {
    std::vector<TRGB> a = pixels, b = pixels;
    EnhanceOutputRowPortable(a.data(), levels.data(), compressed.data(), w, t, s);
    EnhanceOutputRowAVX2(b.data(), levels.data(), compressed.data(), w, t, s);
    EXPECT_EQ(a, b) << s;
    if (vbmi) {
      std::vector<TRGB> c = pixels;
      EnhanceOutputRowVBMI(c.data(), levels.data(), compressed.data(), w, t, s);
      EXPECT_EQ(a, c) << "VBMI " << s;
    }
  }
}

TEST(AutoImageEnhance, VectorAndPortableLumaRowsAgree) {
  if (!HasVBMI()) GTEST_SKIP() << "no AVX-512 VBMI";
  std::mt19937 rng(7);
  // Every gray first (where a rounding a hair low would truncate to the level
  // below), then random colours: whole groups of eight and a tail.
  const int w = 256 + 203;
  std::vector<TRGB> pixels(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x)
    pixels[size_t(x)] =
        x < 256 ? TRGB{uint8_t(x), uint8_t(x), uint8_t(x)} : TRGB{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
  // b starts at 1, so an output the vector row leaves unwritten would not match.
  std::vector<uint8_t> a(static_cast<size_t>(w)), b(static_cast<size_t>(w), 1);
  LumaRowPortable(pixels.data(), w, a.data());
  LumaRowVBMI(pixels.data(), w, b.data());
  EXPECT_EQ(a, b);
}

TEST(AutoImageEnhance, VectorAndPortableCompressionAgree) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx512f")) GTEST_SKIP() << "no AVX-512";
  std::mt19937 rng(9);
  const int n = 301;  // every level, in whole groups of eight and a tail
  std::vector<uint8_t> levels(static_cast<size_t>(n));
  std::vector<float> values(static_cast<size_t>(n));
  std::vector<double> adaptation(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    levels[size_t(j)] = uint8_t(j < 256 ? j : int(rng()));
    values[size_t(j)] = float(int(rng() % 4000) - 500) / 1000.0f;
    adaptation[size_t(j)] = double(int(rng() % 3000) - 1000) / 1234.5;
  }
  // A zero and a negative denominator, a NaN level, an overflowing quotient.
  levels[0] = 0, adaptation[0] = -0.25, values[0] = 0.0f;
  values[1] = -0.5f, adaptation[1] = 0.1;
  adaptation[2] = std::nan("");
  values[3] = 1e30f, adaptation[3] = 1e300;
  for (double offset : {0.0, 0.25, 0.4137}) {
    // b is filled with -1 before each run, so any entry the vector row skips shows up in the
    // bitwise comparison.
    std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n), -1.0f);
    CompressLevelsRowPortable(a.data(), levels.data(), adaptation.data(), offset, n);
    CompressLevelsRowAVX512(b.data(), levels.data(), adaptation.data(), offset, n);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << "levels " << offset;
    std::fill(b.begin(), b.end(), -1.0f);
    CompressFloatsRowPortable(a.data(), values.data(), adaptation.data(), offset, n);
    CompressFloatsRowAVX512(b.data(), values.data(), adaptation.data(), offset, n);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << "floats " << offset;
  }
}

TEST(HSLVar, HueAndSaturationShifts) {
  struct Case {
    TRGB in;
    int hue, sat, lum;
    TRGB out;
  } cases[] = {
      {{0, 0, 255}, 180, 0, 0, {255, 255, 0}},       // red becomes cyan
      {{100, 100, 100}, 0, 50, 0, {50, 50, 150}},    // gray tinted red
      {{100, 100, 100}, 90, 0, 0, {100, 100, 100}},  // hue alone keeps gray
      {{10, 200, 30}, 0, 0, -100, {0, 0, 0}},       {{10, 200, 30}, 0, 0, 100, {255, 255, 255}},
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
  // Only columns 2 and 3 from row 3 down change; the 99 reaches past the bitmap and is cut at row
  // 5. Hue 120 turns red into green.
  HSLvar(bmp, 2, 3, 4, 99, 120, 0, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 4 && y >= 3;
      EXPECT_EQ(bmp.Pixel24(x, y), (inside ? TRGB{0, 255, 0} : TRGB{0, 0, 255})) << x << "," << y;
    }
}

}  // namespace
}  // namespace murolux
