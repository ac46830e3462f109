/*
 * Tests Blur against ReferenceBlur, a plain separable version of its integer rule, on random
 * images, including ones smaller than the kernel. It also pins MakeBlurKernel's weights and half
 * widths at fixed radii. The vector single-tap and pair line kernels must give the same bytes as
 * the portable line for many lengths and strides. Edge handling, uniform images and radii that
 * must change nothing are checked as well.
 */
#include "proc/Blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "image/TIEBitmap.h"
#include "proc/BlurLine.h"
#include "tests/proc/ProcTestImages.h"

namespace murolux {
namespace {

// Radius 0.3 gives three taps whose weights sum to 251 + 65033 + 251 = 65535. Radius 1 and radius
// 16 give half widths 4 and 64. Radius 26 yields 100, not 4·26 = 104.
TEST(Blur, KernelWeightsOfTheSliderRadii) {
  const TBlurKernel k03 = MakeBlurKernel(0.3);
  EXPECT_EQ(k03.HalfWidth, 1);
  EXPECT_EQ(k03.Weight(-1), 251);
  EXPECT_EQ(k03.Weight(0), 65033);
  EXPECT_EQ(k03.Weight(1), 251);
  EXPECT_EQ(k03.Weight(2), 0);

  const TBlurKernel k1 = MakeBlurKernel(1);
  EXPECT_EQ(k1.HalfWidth, 4);
  EXPECT_EQ(k1.Weight(-1), 15858);
  EXPECT_EQ(k1.Weight(0), 26145);
  EXPECT_EQ(k1.Weight(1), 15858);

  const TBlurKernel k16 = MakeBlurKernel(16);
  EXPECT_EQ(k16.HalfWidth, 64);
  EXPECT_NE(k16.Weight(64), 0);
  EXPECT_EQ(k16.Weight(65), 0);
  EXPECT_EQ(k16.Weight(-64), k16.Weight(64));

  EXPECT_EQ(MakeBlurKernel(26).HalfWidth, 100);
}

// The rule as written: integer taps, taps beyond an end summed onto the edge sample.
std::vector<uint8_t> ReferenceLine(const std::vector<uint8_t>& in, int channels, const TBlurKernel& k) {
  const int n = int(in.size()) / channels;
  std::vector<uint8_t> out(in.size());
  for (int x = 0; x < n; ++x)
    for (int c = 0; c < channels; ++c) {
      // Starting at 32768, half of 1 << 16, makes the final shift round to nearest. Taps that fall
      // off either end only collect their weights into below or above. With half width 1 at x = 0,
      // tap -1 adds 251 to below, which is later multiplied by the first sample.
      uint32_t acc = 32768, below = 0, above = 0;
      for (int t = -k.HalfWidth; t <= k.HalfWidth; ++t) {
        const int p = x + t;
        if (p < 0) below += uint32_t(k.Weight(t));
        else if (p >= n) above += uint32_t(k.Weight(t));
        else acc += uint32_t(k.Weight(t)) * in[size_t(p * channels + c)];
      }
      acc += below * in[size_t(c)] + above * in[size_t((n - 1) * channels + c)];
      out[size_t(x * channels + c)] = uint8_t(acc >> 16);
    }
  return out;
}

// Rows are blurred first, then columns, and the column pass reads the already rounded 8-bit row
// results. A 24-bit image is treated as three interleaved channels; every other format as one.
void ReferenceBlur(TIEBitmap& bmp, double radius) {
  const TBlurKernel k = MakeBlurKernel(radius);
  const int ch = bmp.PixelFormat() == TIEPixelFormat::ie24RGB ? 3 : 1;
  const int w = bmp.Width(), h = bmp.Height();
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> row(bmp.Scanline(y), bmp.Scanline(y) + w * ch);
    row = ReferenceLine(row, ch, k);
    std::copy(row.begin(), row.end(), bmp.Scanline(y));
  }
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < ch; ++c) {
      std::vector<uint8_t> col(static_cast<size_t>(h));
      for (int y = 0; y < h; ++y) col[size_t(y)] = bmp.Scanline(y)[x * ch + c];
      col = ReferenceLine(col, 1, k);
      for (int y = 0; y < h; ++y) bmp.Scanline(y)[x * ch + c] = col[size_t(y)];
    }
}

struct BlurCase {
  TIEPixelFormat format;
  int width, height;
  double radius;
};

class BlurMatchesTheIntegerRule : public ::testing::TestWithParam<BlurCase> {};

TEST_P(BlurMatchesTheIntegerRule, OnNoise) {
  const BlurCase c = GetParam();
  TIEBitmap bmp(c.width, c.height, c.format);
  testing::FillRandomBytes(bmp, 42);
  TIEBitmap expected(bmp);
  ReferenceBlur(expected, c.radius);
  Blur(bmp, c.radius);
  // Only the Width·BitCount/8 pixel bytes of each row are compared.
  for (int y = 0; y < c.height; ++y)
    ASSERT_EQ(0, std::memcmp(bmp.Scanline(y), expected.Scanline(y), size_t(bmp.Width() * bmp.BitCount() / 8)))
        << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlurMatchesTheIntegerRule,
                         ::testing::Values(BlurCase{TIEPixelFormat::ie24RGB, 37, 29, 0.3},
                                           BlurCase{TIEPixelFormat::ie24RGB, 301, 150, 2.5},
                                           BlurCase{TIEPixelFormat::ie8g, 45, 70, 1},
                                           // Narrower and lower than the kernel: every tap hits an edge.
                                           BlurCase{TIEPixelFormat::ie24RGB, 20, 9, 16},
                                           BlurCase{TIEPixelFormat::ie8g, 1, 1, 4}));

TEST(Blur, VectorAndPortableLinesAgree) {
  // AVX2 is used only together with FMA. If neither vector line is available, the test is skipped.
  __builtin_cpu_init();
  std::vector<TBlurLineFn> vectorLines;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) vectorLines.push_back(BlurLineAVX2);
  if (__builtin_cpu_supports("avx512f")) vectorLines.push_back(BlurLineAVX512);
  if (vectorLines.empty()) GTEST_SKIP() << "no AVX2";
  const TBlurKernel k = MakeBlurKernel(16);
  std::vector<float> taps;
  for (int t = -k.HalfWidth; t <= k.HalfWidth; ++t) taps.push_back(float(k.Weight(t)));
  std::mt19937 rng(3);
  // 301: whole blocks of every width plus a tail; the others: a line shorter
  // than the kernel, and lengths around the 16- and 128-sample blocks.
  for (int n : {1, 15, 17, 127, 130, 301})
    for (int stride : {1, 3, 128}) {
      // The input gets stride extra samples for every tap beyond the n outputs, and is filled with
      // whole values from 0 to 255.
      std::vector<float> in(size_t(n + stride * int(taps.size())));
      for (float& v : in) v = float(rng() % 256);
      std::vector<uint8_t> expected(static_cast<size_t>(n)), got(static_cast<size_t>(n));
      BlurLinePortable(in.data(), n, stride, taps.data(), int(taps.size()), expected.data());
      for (TBlurLineFn line : vectorLines) {
        line(in.data(), n, stride, taps.data(), int(taps.size()), got.data());
        EXPECT_EQ(got, expected) << "length " << n << " stride " << stride;
      }
    }
}

TEST(Blur, PairLinesGiveTheSingleTapSums) {
  __builtin_cpu_init();
  // A null result from SelectBlurPairLine means there is no vector pair line, and only the
  // portable one is tested.
  std::vector<TBlurPairLineFn> pairLines = {BlurPairLinePortable};
  if (TBlurPairLineFn vnni = SelectBlurPairLine()) pairLines.push_back(vnni);
  // Radius 16 (129 taps, odd: the last pair holds one tap) and 0.9 (an even-width kernel is impossible).
  for (double radius : {16.0, 0.9}) {
    const TBlurKernel k = MakeBlurKernel(radius);
    std::vector<float> taps;
    std::vector<uint32_t> weightPairs;
    for (int t = -k.HalfWidth; t <= k.HalfWidth; ++t) taps.push_back(float(k.Weight(t)));
    for (size_t t = 0; t < taps.size(); t += 2)
      weightPairs.push_back(uint32_t(taps[t]) | (t + 1 < taps.size() ? uint32_t(taps[t + 1]) << 16 : 0));
    std::mt19937 rng(5);
    for (int n : {1, 15, 17, 127, 130, 301})
      for (int stride : {1, 3, 64}) {
        // One extra stride is added because each pair also reads the sample one stride further on.
        std::vector<float> in(size_t(n + stride * (int(taps.size()) + 1)));
        for (float& v : in) v = float(rng() % 256);
        std::vector<uint32_t> pairs(in.size() - size_t(stride));
        for (size_t j = 0; j < pairs.size(); ++j)
          pairs[j] = uint32_t(in[j]) | uint32_t(in[j + size_t(stride)]) << 16;
        std::vector<uint8_t> expected(static_cast<size_t>(n)), got(static_cast<size_t>(n));
        BlurLinePortable(in.data(), n, stride, taps.data(), int(taps.size()), expected.data());
        for (TBlurPairLineFn line : pairLines) {
          line(pairs.data(), n, stride, weightPairs.data(), int(weightPairs.size()), got.data());
          EXPECT_EQ(got, expected) << "radius " << radius << " length " << n << " stride " << stride;
        }
      }
  }
}

TEST(Blur, UniformImageAndLeftBorderEdgeStayAsTheyAre) {
  TIEBitmap uniform(40, 30, TIEPixelFormat::ie24RGB);
  testing::FillRGB(uniform, [](int, int) { return TRGB{200, 17, 99}; });
  // The weights sum to 65535, so 200·65535 + 32768 shifted by 16 still gives 200.
  Blur(uniform, 0.3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(uniform.Pixel24(x, y), (TRGB{200, 17, 99}));

  TIEBitmap edge(40, 10, TIEPixelFormat::ie8g);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) edge.SetPixel8(x, y, x < 5 ? 255 : 0);
  // At radius 1 (half width 4), pixel 0's taps reach columns -4 to 4. The off-edge taps take the
  // white edge sample and columns 0 to 4 are white, so the result is 255. Pixel 4 reaches the
  // black columns 5 to 8 and darkens.
  Blur(edge, 1);
  EXPECT_EQ(edge.Pixel8(0, 5), 255);  // the repeated edge sample keeps the border white
  EXPECT_LT(edge.Pixel8(4, 5), 255);
}

TEST(Blur, ZeroNegativeOrNaNRadiusChangesNothing) {
  // Each of these radii must leave every byte of the 9×9 gray image as it was.
  for (double radius : {0.0, -2.0, std::nan("")}) {
    TIEBitmap bmp(9, 9, TIEPixelFormat::ie8g);
    testing::FillRandomBytes(bmp, 1);
    TIEBitmap before(bmp);
    Blur(bmp, radius);
    for (int y = 0; y < 9; ++y) ASSERT_EQ(0, std::memcmp(bmp.Scanline(y), before.Scanline(y), 9)) << radius;
  }
}

}  // namespace
}  // namespace murolux
