/*
 * Tests palette building by TIEQuantizer and reduction by ConvertTo. Constructing a quantizer
 * fills the caller's colour array at once; afterwards Method(), PaletteIndexOf and CellIndexes
 * report how it was built and where colours go. The cases cover a grey image, which gets an even
 * ramp, an image with few colours, which is kept exact, the box split worked out by hand, and the
 * neural method with its sample factor. Both forced methods set the process-wide
 * QuantizerSettings, and a guard restores them. A paletted source, and the conversion to ie8p
 * through the installed quantizer, are tested last.
 */
#include "proc/TIEQuantizer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "image/PaletteQuantizer.h"
#include "image/TIEBitmap.h"
#include "proc/ConvertTo.h"
#include "proc/QuantizerNeural.h"
#include "tests/proc/ProcTestImages.h"

namespace murolux {
namespace {

using testing::FillRGB;

// Packs the first field into the high byte, so grey 170 reads as 0xAAAAAA.
uint32_t Key(TRGB c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

std::set<uint32_t> DistinctColours(const TIEBitmap& bmp) {
  std::set<uint32_t> colours;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) colours.insert(Key(bmp.Pixel24(x, y)));
  return colours;
}

// Restores the process-wide settings a test changes.
struct QuantizerSettingsGuard {
  // Copies the settings on construction and writes them back in the destructor, so they are
  // restored even when an ASSERT leaves the test early.
  TIEQuantizerSettings saved = QuantizerSettings();
  ~QuantizerSettingsGuard() { QuantizerSettings() = saved; }
};

TEST(Quantizer, GrayImageGetsTheThreeLevelRampAndWhiteBecomes170) {
  TIEBitmap bmp(256, 2, TIEPixelFormat::ie24RGB);
  FillRGB(bmp, [](int x, int) { return TRGB{uint8_t(x), uint8_t(x), uint8_t(x)}; });
  // The entries are preset to 9 so that each one must be overwritten.
  std::vector<TRGB> map(3, TRGB{9, 9, 9});
  {
    TIEQuantizer q(bmp, map.data(), 3);
    EXPECT_TRUE(q.GrayScale());
    EXPECT_EQ(map[0], (TRGB{0, 0, 0}));
    EXPECT_EQ(map[1], (TRGB{85, 85, 85}));
    // The three levels step by 85, so white falls on 170, not 255.
    EXPECT_EQ(map[2], (TRGB{170, 170, 170}));
  }
  ConvertTo(bmp, 3, TIEDitherMethod::ieOrdered);
  EXPECT_EQ(DistinctColours(bmp), (std::set<uint32_t>{0, 0x555555, 0xAAAAAA}));
  EXPECT_EQ(bmp.Pixel24(255, 0), (TRGB{170, 170, 170}));
  // The level is v * 3 / 256: 86 * 3 = 258 gives level 1 (85), and 255 * 3 = 765 gives level 2
  // (170).
  EXPECT_EQ(bmp.Pixel24(85, 1), (TRGB{0, 0, 0}));  // 85 * 3 / 256 = 0
  EXPECT_EQ(bmp.Pixel24(86, 1), (TRGB{85, 85, 85}));
}

TEST(Quantizer, FewColoursAreKeptExactlyAndUnbuiltEntriesAreZero) {
  for (int distinct : {5, 8}) {
    TIEBitmap bmp(16, 4, TIEPixelFormat::ie24RGB);
    FillRGB(bmp, [&](int x, int y) {
      // The colour depends only on (x + y) mod distinct, so row 0's first pixels hold each colour
      // once, in first-seen order.
      return TRGB{uint8_t(((x + y) % distinct) * 30), 7, uint8_t(200 - (x + y) % distinct)};
    });
    TIEBitmap before(bmp);
    std::vector<TRGB> map(8, TRGB{1, 2, 3});
    {
      TIEQuantizer q(bmp, map.data(), 8);
      // With 5 or 8 colours and 8 entries, every colour fits and Method() reports -1.
      EXPECT_EQ(q.Method(), -1);
      // First-occurrence order: pixel (i, 0) holds the i-th colour.
      for (int i = 0; i < distinct; ++i) EXPECT_EQ(map[size_t(i)], bmp.Pixel24(i, 0));
      for (int i = distinct; i < 8; ++i) EXPECT_EQ(map[size_t(i)], TRGB{});
      // A colour absent from the image has no index: -1.
      EXPECT_EQ(q.PaletteIndexOf(TRGB{1, 1, 1}), -1);
    }
    ConvertTo(bmp, 8, TIEDitherMethod::ieOrdered);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(bmp.Pixel24(x, y), before.Pixel24(x, y)) << distinct;
  }
}

// The mapping by cells gives each pixel the palette colour of its own index.
TEST(Quantizer, ConvertToMapsEveryPixelToItsBoxSplitColour) {
  TIEBitmap bmp(64, 48, TIEPixelFormat::ie24RGB);
  // The gradient holds far more than 16 colours, which makes the quantizer take the box split
  // (Method 1).
  FillRGB(bmp, [](int x, int y) { return TRGB{uint8_t(x * 4), uint8_t(y * 5), uint8_t((x * y) % 256)}; });
  const TIEBitmap before(bmp);
  std::vector<TRGB> map(16);
  {
    const TIEQuantizer q(before, map.data(), 16);
    ASSERT_EQ(q.Method(), 1);
    ASSERT_NE(q.CellIndexes(), nullptr);
    ConvertTo(bmp, 16, TIEDitherMethod::ieOrdered);
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x)
        ASSERT_EQ(bmp.Pixel24(x, y), map[size_t(q.PaletteIndexOf(before.Pixel24(x, y)))]) << x << "," << y;
  }
}

// Black twice, white and red once: worked through by hand, the first split
// on green separates white; the black-and-red box has mean red 31/3 cells.
TEST(Quantizer, BoxSplitPaletteOfASmallImage) {
  TIEBitmap bmp(4, 1, TIEPixelFormat::ie24RGB);
  const TRGB black{0, 0, 0}, white{255, 255, 255}, red{0, 0, 255};
  bmp.SetPixel24(0, 0, black);
  bmp.SetPixel24(1, 0, white);
  bmp.SetPixel24(2, 0, black);
  bmp.SetPixel24(3, 0, red);
  std::vector<TRGB> map(2);
  TIEQuantizer q(bmp, map.data(), 2);
  EXPECT_EQ(q.Method(), 1);
  // Cells are 8 values wide; 255 lies in cell 31, drawn as 31 * 8 = 248, and the mean of cells 0,
  // 0 and 31 is 31 / 3 = 10 in integers, which is 80.
  EXPECT_EQ(map[0], (TRGB{0, 0, 80}));
  EXPECT_EQ(map[1], (TRGB{248, 248, 248}));
  EXPECT_EQ(q.PaletteIndexOf(black), 0);
  EXPECT_EQ(q.PaletteIndexOf(red), 0);
  EXPECT_EQ(q.PaletteIndexOf(white), 1);
}

TEST(Quantizer, BoxSplitColoursAreMultiplesOfEightAndWhiteIs248) {
  // Four well-separated clusters, three of them noisy, one pure white.
  TIEBitmap bmp(64, 48, TIEPixelFormat::ie24RGB);
  FillRGB(bmp, [](int x, int y) {
    const auto n = uint8_t((x * 7 + y * 3) % 5);
    if (x < 32 && y < 24) return TRGB{255, 255, 255};
    if (x < 32) return TRGB{uint8_t(200 + n), n, n};
    if (y < 24) return TRGB{n, uint8_t(200 + n), n};
    return TRGB{n, n, uint8_t(200 + n)};
  });
  ConvertTo(bmp, 4, TIEDitherMethod::ieOrdered);
  const std::set<uint32_t> colours = DistinctColours(bmp);
  EXPECT_LE(colours.size(), 4u);
  // The mask 0x070707 picks the low three bits of each channel, which must be zero because box
  // colours are cell multiples of 8.
  for (uint32_t c : colours) EXPECT_EQ(c & 0x070707, 0u) << std::hex << c;
  // (5, 5) lies in the white quadrant, which becomes 248.
  EXPECT_EQ(bmp.Pixel24(5, 5), (TRGB{248, 248, 248}));
}

TEST(Quantizer, ForcedBoxSplitAbove256ColoursStopsAt256Boxes) {
  QuantizerSettingsGuard guard;
  // Forces the box split although 300 entries are asked for.
  QuantizerSettings().QuantizerMethod = 1;
  TIEBitmap bmp(200, 200, TIEPixelFormat::ie24RGB);
  FillRGB(bmp, [](int x, int y) { return TRGB{uint8_t(x), uint8_t(y), uint8_t(x ^ y)}; });
  std::vector<TRGB> map(300, TRGB{7, 7, 7});
  TIEQuantizer q(bmp, map.data(), 300);
  // Entries past 256 must be zeroed, not left at 7.
  for (size_t i = 256; i < map.size(); ++i) EXPECT_EQ(map[i], TRGB{}) << i;
  for (int y = 0; y < 200; y += 13)
    for (int x = 0; x < 200; x += 7) {
      const int index = q.PaletteIndexOf(bmp.Pixel24(x, y));
      ASSERT_GE(index, 0);
      ASSERT_LT(index, 256);
    }
}

// An image smaller than the sampling step: the pixel index must wrap fully.
TEST(Quantizer, NeuralNetworkOnATinyImageStaysInsideIt) {
  QuantizerSettingsGuard guard;
  // Forces the neural method on a 100-pixel image.
  QuantizerSettings().QuantizerMethod = 0;
  TIEBitmap bmp(10, 10, TIEPixelFormat::ie24RGB);
  FillRGB(bmp, [](int x, int y) { return TRGB{uint8_t(x * 25), uint8_t(y * 25), uint8_t(x * y)}; });
  std::vector<TRGB> first(16), second(16);
  TIEQuantizer a(bmp, first.data(), 16), b(bmp, second.data(), 16);
  EXPECT_EQ(a.Method(), 0);
  // Two runs on the same image must build the same palette.
  EXPECT_EQ(first, second);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const int index = a.PaletteIndexOf(bmp.Pixel24(x, y));
      ASSERT_GE(index, 0);
      ASSERT_LT(index, 16);
    }
}

TEST(Quantizer, NeuralNetworkSampleFactor) {
  // With quality -1 the factor follows the pixel count: 1 for small images, 29 at 315076 pixels
  // and 30 from 315077 up, never above 30.
  EXPECT_EQ(TIENeuralQuantizer::SampleFactor(1999, -1), 1);
  EXPECT_EQ(TIENeuralQuantizer::SampleFactor(315076, -1), 29);
  EXPECT_EQ(TIENeuralQuantizer::SampleFactor(315077, -1), 30);
  EXPECT_EQ(TIENeuralQuantizer::SampleFactor(int64_t(1) << 40, -1), 30);
  // A given quality maps 0 to 30, 50 to 15 and 100 to 1.
  EXPECT_EQ(TIENeuralQuantizer::SampleFactor(5000, 0), 30);
  EXPECT_EQ(TIENeuralQuantizer::SampleFactor(5000, 50), 15);
  EXPECT_EQ(TIENeuralQuantizer::SampleFactor(5000, 100), 1);
  EXPECT_EQ(TIENeuralQuantizer::SampleFactor(5000, 250), 1);  // a quality above 100 counts as 100
}

TEST(Quantizer, PalettedSourceCopiesItsPaletteAndLooksColoursUp) {
  TIEBitmap bmp(4, 4, TIEPixelFormat::ie8p);
  const TRGB entries[3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  bmp.SetPaletteEntries(entries, 3);
  std::vector<TRGB> map(5, TRGB{1, 1, 1});
  TIEQuantizer q(bmp, map.data(), 5);
  EXPECT_EQ(map[1], entries[1]);
  // Entries past the source palette are zero, not left at 1.
  EXPECT_EQ(map[3], TRGB{});  // no such entry: zero, not left over
  EXPECT_EQ(q.PaletteIndexOf(entries[2]), 2);
  // Here a colour not in the palette gives PaletteLength(), not -1 as with an RGB source.
  EXPECT_EQ(q.PaletteIndexOf(TRGB{1, 2, 3}), bmp.PaletteLength());
}

// Colour images reach ie8p through the quantizer, which installs itself for
// the format conversion: every pixel's palette entry is its own colour when
// there are few colours, and the unused entries are zero.
TEST(ConvertToPalette, ColourImagesThroughTheQuantizer) {
  using enum TIEPixelFormat;
  // The installed palette quantizer must be QuantizeToPalette.
  EXPECT_EQ(PaletteQuantizer(), &QuantizeToPalette);
  const TRGB colours[] = {{10, 20, 30}, {200, 100, 0}, {0, 255, 0}};
  for (TIEPixelFormat from : {ie24RGB, ie48RGB}) {
    TIEBitmap rgb(6, 4, ie24RGB);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) rgb.SetPixel24(x, y, colours[(x + y) % 3]);
    TIEBitmap src(rgb);
    // The same colours are also tried from a 48-bit copy, and they must come back exactly.
    src.SetPixelFormat(from);
    TIEBitmap dst;
    ASSERT_TRUE(dst.Allocate(src.Width(), src.Height(), ie8p));
    ASSERT_TRUE(dst.CopyAndConvertFormat(src)) << PixelFormatName(from);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.Palette(dst.Pixel8(x, y)), colours[(x + y) % 3]);
    // The three colours must take entries 0 to 2, with every other entry zero.
    for (int i = 3; i < 256; ++i) EXPECT_EQ(dst.Palette(i), TRGB{}) << i;
  }
}

}  // namespace
}  // namespace murolux
