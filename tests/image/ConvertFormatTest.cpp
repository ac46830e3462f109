/*
 * Checks TIEBitmap's format conversion through CopyAndConvertFormat. A table of one-pixel cases
 * pins the exact value for each source and target pair; further tests cover pixel placement
 * through a file-backed store, the gray weights taken from IEGlobalSettings, one-bit dithering and
 * thresholding, palette targets with their pluggable quantizer, alpha carry-over, size checks, and
 * the CMYK and Lab helpers. Put and Get move one pixel as a vector of its stored channels, so
 * every case is written in storage order. Tests that change the global settings or the quantizer
 * save the old value and put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "image/ColorSpace.h"
#include "image/PaletteQuantizer.h"
#include "image/TIEBitmap.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

// A pixel as its stored channels: ie24RGB {b, g, r}, ie48RGB {r, g, b},
// ieCMYK {c', m', y', k'}, ieCIELab {l, a, b}, ie32RGB {b, g, r, fourth}, ie8p {index}.
using TChannels = std::vector<double>;

// Writes the channels in the order the format stores them; for ie1g any nonzero first value sets
// the bit, and ienull writes nothing.
void Put(TIEBitmap& bmp, int x, int y, const TChannels& v) {
  auto u8 = [&](int i) { return uint8_t(v[size_t(i)]); };
  auto u16 = [&](int i) { return uint16_t(v[size_t(i)]); };
  switch (bmp.PixelFormat()) {
    case ie1g:
      bmp.SetPixelBit(x, y, v[0] != 0);
      break;
    case ie8p:
    case ie8g:
      bmp.SetPixel8(x, y, u8(0));
      break;
    case ie16g:
      bmp.SetPixel16(x, y, u16(0));
      break;
    case ie24RGB:
      bmp.SetPixel24(x, y, TRGB{u8(0), u8(1), u8(2)});
      break;
    case ie32f:
      bmp.SetPixel32f(x, y, float(v[0]));
      break;
    case ieCMYK:
      bmp.SetPixelCMYK(x, y, TCMYK{u8(0), u8(1), u8(2), u8(3)});
      break;
    case ie48RGB:
      bmp.SetPixel48(x, y, TRGB48{u16(0), u16(1), u16(2)});
      break;
    case ieCIELab:
      // L is stored unsigned while a and b are signed bytes.
      bmp.SetPixelLab(x, y, TCIELab{u8(0), int8_t(v[1]), int8_t(v[2])});
      break;
    case ie32RGB:
      // The four bytes go straight into the scanline, fourth byte included.
      for (int i = 0; i < 4; ++i) bmp.Scanline(y)[4 * x + i] = u8(i);
      break;
    case ienull:
      break;
  }
}

// The reverse of Put; ienull gives an empty vector, which fails the size check in
// GivesTheExactValue.
TChannels Get(const TIEBitmap& bmp, int x, int y) {
  switch (bmp.PixelFormat()) {
    case ie1g:
      return {double(bmp.PixelBit(x, y))};
    case ie8p:
    case ie8g:
      return {double(bmp.Pixel8(x, y))};
    case ie16g:
      return {double(bmp.Pixel16(x, y))};
    case ie24RGB: {
      const TRGB c = bmp.Pixel24(x, y);
      // Returned blue, green, red to match the order Put reads them in.
      return {double(c.b), double(c.g), double(c.r)};
    }
    case ie32f:
      return {double(bmp.Pixel32f(x, y))};
    case ieCMYK: {
      const TCMYK c = bmp.PixelCMYK(x, y);
      return {double(c.c), double(c.m), double(c.y), double(c.k)};
    }
    case ie48RGB: {
      const TRGB48 c = bmp.Pixel48(x, y);
      return {double(c.r), double(c.g), double(c.b)};
    }
    case ieCIELab: {
      const TCIELab c = bmp.PixelLab(x, y);
      return {double(c.l), double(c.a), double(c.b)};
    }
    case ie32RGB: {
      const uint8_t* p = bmp.Scanline(y) + 4 * x;
      return {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
    }
    case ienull:
      break;
  }
  return {};
}

// Allocates dst in format `to` at src's size and converts into it.
bool ConvertInto(TIEBitmap& dst, TIEBitmap& src, TIEPixelFormat to) {
  // A failed allocation returns false before any conversion is tried.
  if (!dst.Allocate(src.Width(), src.Height(), to)) return false;
  return dst.CopyAndConvertFormat(src);
}

// Entry 5 of the palette that every ie8p source below uses.
constexpr TRGB kPaletteColour{50, 100, 200};  // r 200, g 100, b 50

void SetSourcePalette(TIEBitmap& bmp) {
  // Only ie8p sources get palette entry 5; every other format is left alone.
  if (bmp.PixelFormat() == ie8p) bmp.SetPalette(5, kPaletteColour);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TPixelCase {
  const char* name;
  TIEPixelFormat from;
  TChannels in;
  TIEPixelFormat to;
  TChannels out;
  // Defaults of 0 and 0 mean no window, so 16-bit gray keeps its high byte; with black 1000 and
  // white 3000 a value of 2000 gives (2000 − 1000) · 255 / 2000 = 127.5, kept as 127, values
  // outside give 0 or 255, and an inverted window gives 0.
  double black = 0, white = 0;  // the target's gray window
};

// Each case converts a 1x1 image and expects the exact integer result
// (floats within 1e-6).
const TPixelCase kPixelCases[] = {
    {"RGBRedToGray", ie24RGB, {0, 0, 255}, ie8g, {53}},
    {"RGBGreenToGray", ie24RGB, {0, 255, 0}, ie8g, {181}},
    {"RGBBlueToGray", ie24RGB, {255, 0, 0}, ie8g, {20}},
    {"RGBWhiteToGray", ie24RGB, {255, 255, 255}, ie8g, {255}},
    {"RGBRedToGray16", ie24RGB, {0, 0, 255}, ie16g, {13893}},
    {"RGBWhiteToGray16", ie24RGB, {255, 255, 255}, ie16g, {65535}},
    {"RGBWhiteToFloat", ie24RGB, {255, 255, 255}, ie32f, {1.0}},
    {"RGBRedToFloat", ie24RGB, {0, 0, 255}, ie32f, {0.2126}},
    {"RGBTo48", ie24RGB, {1, 128, 255}, ie48RGB, {65535, 32896, 257}},
    {"RGBTo32", ie24RGB, {1, 2, 3}, ie32RGB, {1, 2, 3, 255}},
    {"RGBBlackToCMYK", ie24RGB, {0, 0, 0}, ieCMYK, {0, 0, 0, 1}},
    {"RGBToCMYK", ie24RGB, {40, 120, 200}, ieCMYK, {255, 153, 51, 200}},
    {"RGBRedToLab", ie24RGB, {0, 0, 255}, ieCIELab, {133, 80, 67}},
    {"CMYKBlackToRGB", ieCMYK, {0, 0, 0, 1}, ie24RGB, {0, 0, 0}},
    {"CMYKToRGB", ieCMYK, {255, 153, 51, 200}, ie24RGB, {40, 120, 200}},
    {"CMYKTo32", ieCMYK, {255, 153, 51, 200}, ie32RGB, {40, 120, 200, 255}},
    {"GrayTo16", ie8g, {128}, ie16g, {32896}},
    {"GrayToRGB", ie8g, {77}, ie24RGB, {77, 77, 77}},
    {"GrayTo32", ie8g, {77}, ie32RGB, {77, 77, 77, 255}},
    {"GrayToFloat", ie8g, {51}, ie32f, {0.2}},
    {"GrayTo48", ie8g, {2}, ie48RGB, {514, 514, 514}},
    {"Gray16To8", ie16g, {0x1234}, ie8g, {0x12}},
    {"Gray16ToRGBNoWindow", ie16g, {0x1234}, ie24RGB, {0x12, 0x12, 0x12}},
    {"Gray16ToRGBInWindow", ie16g, {2000}, ie24RGB, {127, 127, 127}, 1000, 3000},
    {"Gray16ToRGBBelowWindow", ie16g, {500}, ie24RGB, {0, 0, 0}, 1000, 3000},
    {"Gray16ToRGBAboveWindow", ie16g, {5000}, ie24RGB, {255, 255, 255}, 1000, 3000},
    {"Gray16ToRGBFractionalWindow", ie16g, {2000}, ie24RGB, {127, 127, 127}, 1000.7, 3000},
    {"Gray16ToRGBInvertedWindow", ie16g, {2000}, ie24RGB, {0, 0, 0}, 3000, 1000},
    {"Gray16ToFloat", ie16g, {65535}, ie32f, {1.0}},
    {"Gray16To48", ie16g, {0x1234}, ie48RGB, {0x1234, 0x1234, 0x1234}},
    {"Gray16To32", ie16g, {0x1234}, ie32RGB, {0x12, 0x12, 0x12, 255}},
    {"PaletteToGray", ie8p, {5}, ie8g, {117}},
    {"PaletteToGray16", ie8p, {5}, ie16g, {30184}},
    {"PaletteToRGB", ie8p, {5}, ie24RGB, {50, 100, 200}},
    {"PaletteTo32", ie8p, {5}, ie32RGB, {50, 100, 200, 255}},
    {"PaletteToFloat", ie8p, {5}, ie32f, {117.65 / 255}},
    {"PaletteTo48", ie8p, {5}, ie48RGB, {51400, 25700, 12850}},
    {"BitSetToGray", ie1g, {1}, ie8g, {255}},
    {"BitSetToGray16", ie1g, {1}, ie16g, {65535}},
    {"BitSetToRGB", ie1g, {1}, ie24RGB, {255, 255, 255}},
    {"BitClearToRGB", ie1g, {0}, ie24RGB, {0, 0, 0}},
    {"BitSetToFloat", ie1g, {1}, ie32f, {1.0}},
    {"BitSetTo48", ie1g, {1}, ie48RGB, {65535, 65535, 65535}},
    {"BitClearTo32", ie1g, {0}, ie32RGB, {0, 0, 0, 255}},
    {"BitSetToLab", ie1g, {1}, ieCIELab, {250, 0, 0}},
    {"BitClearToLab", ie1g, {0}, ieCIELab, {0, 0, 0}},
    {"FloatHalfToGray", ie32f, {0.5}, ie8g, {127}},
    {"FloatHalfToGray16", ie32f, {0.5}, ie16g, {32767}},
    {"FloatToRGB", ie32f, {0.2}, ie24RGB, {51, 51, 51}},
    {"FloatTo48", ie32f, {1.0}, ie48RGB, {65535, 65535, 65535}},
    {"FloatTo32", ie32f, {0.2}, ie32RGB, {51, 51, 51, 255}},
    {"FloatNaNToGray", ie32f, {kNaN}, ie8g, {0}},
    {"FloatHugeToGray", ie32f, {1e30}, ie8g, {255}},
    {"FloatNegativeToGray16", ie32f, {-3}, ie16g, {0}},
    {"FloatHugeToGray16", ie32f, {1e30}, ie16g, {65535}},
    {"FloatNaNToRGB", ie32f, {kNaN}, ie24RGB, {0, 0, 0}},
    {"FloatHugeToCMYK", ie32f, {1e30}, ieCMYK, {255, 255, 255, 255}},
    {"48ToRGB", ie48RGB, {0xFFFF, 0x8000, 0}, ie24RGB, {0, 128, 255}},
    {"48To32", ie48RGB, {0xFFFF, 0x8000, 0}, ie32RGB, {0, 128, 255, 255}},
    {"48RedToGray", ie48RGB, {0xFFFF, 0, 0}, ie8g, {53}},
    {"48RedToGray16", ie48RGB, {0xFFFF, 0, 0}, ie16g, {13893}},
    {"48HalfRedToFloat", ie48RGB, {0x8000, 0, 0}, ie32f, {128 * 0.2126 / 255}},
    {"48WhiteToFloatStopsAtOne", ie48RGB, {0xFFFF, 0xFFFF, 0xFFFF}, ie32f, {1.0}},
    {"48ToCMYK", ie48RGB, {0xC8FF, 0x78FF, 0x28FF}, ieCMYK, {255, 153, 51, 200}},
    {"32ToRGBDropsTheFourthByte", ie32RGB, {1, 2, 3, 9}, ie24RGB, {1, 2, 3}},
    {"32ToGrayThroughRGB", ie32RGB, {0, 0, 255, 9}, ie8g, {53}},
    {"LabToRGB", ieCIELab, {0, 0, 0}, ie24RGB, {0, 0, 0}},
    {"LabTo32", ieCIELab, {0, 0, 0}, ie32RGB, {0, 0, 0, 255}},
    {"LabToGrayThroughRGB", ieCIELab, {250, 0, 0}, ie8g, {249}},
    {"CMYKToGrayThroughRGB", ieCMYK, {255, 255, 255, 128}, ie8g, {128}},
    {"GrayToCMYKThroughRGB", ie8g, {128}, ieCMYK, {255, 255, 255, 128}},
};

class ConvertPixel : public testing::TestWithParam<TPixelCase> {};

TEST_P(ConvertPixel, GivesTheExactValue) {
  // Worked expectations: 8-bit to 16-bit or 48-bit multiplies by 257 (128 → 32896, palette red 200
  // → 51400); 16-bit to 8-bit keeps the high byte (0x1234 → 0x12); the RGBToCMYK result has k'
  // 200, the largest channel, with 200 · 255 / 200 = 255, 120 · 255 / 200 = 153 and 40 · 255 / 200
  // = 51.
  const TPixelCase& c = GetParam();
  TIEBitmap src(1, 1, c.from);
  SetSourcePalette(src);
  Put(src, 0, 0, c.in);
  TIEBitmap dst;
  // The gray window is set on the target before ConvertInto allocates it.
  dst.SetBlackValue(c.black);
  dst.SetWhiteValue(c.white);
  ASSERT_TRUE(ConvertInto(dst, src, c.to));
  const TChannels got = Get(dst, 0, 0);
  ASSERT_EQ(got.size(), c.out.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // Float results are compared within 1e-6; every other format must match exactly.
    if (c.to == ie32f) EXPECT_NEAR(got[i], c.out[i], 1e-6);
    else EXPECT_EQ(got[i], c.out[i]) << "channel " << i;
  }
  // Conversion writes only into dst; the source keeps its format.
  EXPECT_EQ(src.PixelFormat(), c.from) << "the source is left as it was";
}

// Each test is named after its case, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Pairs, ConvertPixel, testing::ValuesIn(kPixelCases),
                         [](const testing::TestParamInfo<TPixelCase>& i) { return std::string(i.param.name); });

// Every pixel of a multi-row image lands at its own place, on direct and
// indirect paths alike.
TEST(ConvertFormat, RowsAndColumnsStayInPlace) {
  // ie8p is reached from gray through the gray palette, so no quantizer is needed here.
  const TIEPixelFormat targets[] = {ie8p, ie16g, ie32f, ie48RGB, ie32RGB, ieCMYK, ieCIELab};
  TIEBitmap src;
  src.SetMinFileSize(0);  // a temporary-file store, and so the ie24RGB step's store too
  ASSERT_TRUE(src.Allocate(5, 3, ie8g));
  // Confirms the source really lives in a temporary file before converting.
  ASSERT_EQ(src.Location(), TIELocation::ieFile);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) src.SetPixel8(x, y, uint8_t(y * 50 + x * 10));
  for (TIEPixelFormat to : targets) {
    TIEBitmap mid, back;
    mid.SetBitAlignment(8);  // unpadded rows
    // Converts to the target and back to ie24RGB, so each path is checked through its reverse as
    // well.
    ASSERT_TRUE(ConvertInto(mid, src, to));
    ASSERT_TRUE(ConvertInto(back, mid, ie24RGB));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const int v = y * 50 + x * 10;
        const TRGB c = back.Pixel24(x, y);
        const int tolerance = to == ieCIELab ? 6 : 0;  // L is read back 2% darker
        EXPECT_NEAR(c.r, v, tolerance) << PixelFormatName(to) << " " << x << "," << y;
        EXPECT_NEAR(c.g, v, tolerance) << PixelFormatName(to) << " " << x << "," << y;
        EXPECT_NEAR(c.b, v, tolerance) << PixelFormatName(to) << " " << x << "," << y;
      }
  }
}

TEST(ConvertFormat, GrayRuleUsesTheModuleWeights) {
  // The global settings are copied, so the restore below puts back the weights before any
  // assertion can end the test.
  const TIEImageSettings saved = IEGlobalSettings();
  IEGlobalSettings().GrayWeightRed = 30;
  IEGlobalSettings().GrayWeightGreen = 59;
  IEGlobalSettings().GrayWeightBlue = 11;
  TIEBitmap src(1, 1, ie24RGB);
  src.SetPixel24(0, 0, TRGB{0, 0, 255});
  TIEBitmap dst;
  const bool ok = ConvertInto(dst, src, ie8g);
  IEGlobalSettings() = saved;
  ASSERT_TRUE(ok);
  // With weights summing to 100, pure red 255 gives 255 · 30 / 100 = 76.5, kept as 76.
  EXPECT_EQ(dst.Pixel8(0, 0), 76);
}

// Thresholds 0 to 63 for an 8x8 tile, read as kDither[x % 8][y % 8].
constexpr int kDither[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                               {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                               {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                               {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Ordered dithering of a uniform level from each source format: the bits
// follow the matrix (indexed [x][y]) and the spare bits of the last byte stay clear.
TEST(ConvertToOneBit, OrderedDitherFollowsTheMatrix) {
  struct Case {
    TIEPixelFormat from;
    TChannels value;
    // For example 8-bit 203 gives 203 / 4 = 50.75 → 50, 16-bit 0xC800 has high byte 200 → 50,
    // float 0.5 gives 127 → 31, and palette entry 5's gray 117 gives 29.
    int quarter;  // the level scaled into 0..63
  } cases[] = {
      {ie24RGB, {128, 128, 128}, 32},
      {ie8g, {128}, 32},
      {ie8g, {203}, 50},
      {ie16g, {0xC800}, 50},
      {ie32f, {0.5}, 31},
      {ie32f, {kNaN}, 0},
      {ie48RGB, {0x80FF, 0x80FF, 0x80FF}, 32},
      {ie8p, {5}, 29},
  };
  for (const Case& c : cases) {
    TIEBitmap src(21, 10, c.from);  // 21 columns: a partial last byte
    SetSourcePalette(src);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 21; ++x) Put(src, x, y, c.value);
    TIEBitmap dst;
    // Ordered dither is chosen on the target; without it the threshold rule of the next test
    // applies.
    dst.SetDefaultDitherMethod(TIEDitherMethod::ieOrdered);
    ASSERT_TRUE(ConvertInto(dst, src, ie1g));
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 21; ++x)
        EXPECT_EQ(dst.PixelBit(x, y), kDither[x % 8][y % 8] < c.quarter)
            << PixelFormatName(c.from) << " at " << x << "," << y;
      // 21 columns fill two bytes and 5 bits of a third; the three unused low bits must be zero.
      EXPECT_EQ(dst.Scanline(y)[2] & 0x07, 0) << "spare bits of row " << y;
    }
  }
}

// The threshold is the gray of the average colour (channels averaged and
// truncated); a pixel at the threshold is white.
TEST(ConvertToOneBit, ThresholdAtTheAverageLevel) {
  struct Case {
    TIEPixelFormat from;
    std::vector<TChannels> row;
    std::vector<bool> white;
  } cases[] = {
      {ie24RGB, {{0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {255, 255, 255}}, {false, false, true, true}},
      {ie8g, {{0}, {0}, {255}, {255}}, {false, false, true, true}},
      {ie8g, {{10}, {20}, {30}, {40}}, {false, false, true, true}},
      {ie8g, {{10}, {11}, {12}, {11}}, {false, true, true, true}},  // average 11
      {ie24RGB, {{10, 10, 10}, {11, 11, 11}, {12, 12, 12}, {11, 11, 11}}, {false, true, true, true}},
      {ie16g, {{0x1000}, {0x1000}, {0x3000}, {0x3000}}, {false, false, true, true}},
      {ie32f, {{kNaN}, {1e30}, {0.25}, {0.75}}, {false, true, false, true}},
      {ie48RGB,
       {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}, {0x7000, 0x7000, 0x7000}, {0x9000, 0x9000, 0x9000}},
       {false, true, false, true}},
      {ie8p, {{0}, {5}, {5}, {0}}, {false, true, true, false}},
  };
  // For example the row 10, 20, 30, 40 averages 25, so only 30 and 40 turn white; the float row
  // reads 0, 255, 63 and 191, which averages 127, so 255 and 191 are white.
  for (const Case& c : cases) {
    TIEBitmap src(4, 2, c.from);
    SetSourcePalette(src);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) Put(src, x, y, c.row[size_t(x)]);
    TIEBitmap dst;
    // A fresh bitmap defaults to thresholding, which these cases rely on.
    ASSERT_EQ(dst.DefaultDitherMethod(), TIEDitherMethod::ieThreshold);
    ASSERT_TRUE(ConvertInto(dst, src, ie1g));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dst.PixelBit(x, y), c.white[size_t(x)]) << PixelFormatName(c.from) << " x " << x;
  }
}

// Gray sources get the gray palette; a one-bit source gets black and white in
// entries 0 and 1 and keeps the rest of the target's palette.
TEST(ConvertToPalette, GrayAndOneBitPalettes) {
  struct Case {
    TIEPixelFormat from;
    TChannels in;
    int index;
  } cases[] = {{ie8g, {77}, 77}, {ie16g, {0x4DFF}, 77}, {ie32f, {77.5 / 255}, 77}, {ie32f, {kNaN}, 0}};
  for (const Case& c : cases) {
    TIEBitmap src(1, 1, c.from);
    Put(src, 0, 0, c.in);
    TIEBitmap dst;
    ASSERT_TRUE(ConvertInto(dst, src, ie8p));
    EXPECT_EQ(dst.Pixel8(0, 0), c.index) << PixelFormatName(c.from);
    // Every gray source gives a full 256-entry ramp, so the index equals the gray level.
    ASSERT_EQ(dst.PaletteLength(), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(dst.Palette(i), (TRGB{uint8_t(i), uint8_t(i), uint8_t(i)}));
  }

  TIEBitmap bits(2, 1, ie1g);
  bits.SetPixelBit(1, 0, true);
  // The target is made at the source's size, since CopyAndConvertFormat refuses a size mismatch.
  TIEBitmap dst(2, 1, ie8p);
  dst.SetPalette(0, TRGB{9, 9, 9});
  dst.SetPalette(7, TRGB{1, 2, 3});
  ASSERT_TRUE(dst.CopyAndConvertFormat(bits));
  EXPECT_EQ(dst.Palette(0), (TRGB{0, 0, 0}));
  EXPECT_EQ(dst.Palette(1), (TRGB{255, 255, 255}));
  // Entries other than 0 and 1 are kept from the target's own palette.
  EXPECT_EQ(dst.Palette(7), (TRGB{1, 2, 3}));
  EXPECT_EQ(dst.Pixel8(0, 0), 0);
  EXPECT_EQ(dst.Pixel8(1, 0), 1);
}

// Colour images reach ie8p through the installed quantizer (proc/ installs
// TIEQuantizer; tests/proc checks the result); without one the conversion fails.
TEST(ConvertToPalette, ColourImagesGoThroughTheInstalledQuantizer) {
  // The installed quantizer is global, so it is saved here and put back at the end.
  const TIEPaletteQuantizer saved = PaletteQuantizer();
  TIEBitmap src(3, 2, ie24RGB);
  src.Fill(double(RGBToColor(200, 100, 0)));
  for (TIEPixelFormat from : {ie24RGB, ie48RGB}) {
    TIEBitmap colour(src);
    colour.SetPixelFormat(from);
    // With no quantizer a colour source cannot reach ie8p, and the conversion returns false.
    SetPaletteQuantizer(nullptr);
    TIEBitmap dst;
    EXPECT_FALSE(ConvertInto(dst, colour, ie8p)) << PixelFormatName(from);
    TIEBitmap kept(colour);
    // SetPixelFormat fails the same way and leaves the bitmap in its old format.
    kept.SetPixelFormat(ie8p);
    EXPECT_EQ(kept.PixelFormat(), from) << "the bitmap stays as it was";

    // Static, so the lambda can count calls without capturing anything.
    static int calls;
    calls = 0;
    SetPaletteQuantizer([](const TIEBitmap& Source, TIEBitmap& Dest) {
      ++calls;
      // A 48-bit source is brought to ie24RGB before the quantizer sees it.
      EXPECT_EQ(Source.PixelFormat(), ie24RGB);
      Dest.SetPalette(1, Source.Pixel24(0, 0));
      Dest.Fill(1);
    });
    ASSERT_TRUE(ConvertInto(dst, colour, ie8p)) << PixelFormatName(from);
    EXPECT_EQ(calls, 1);
    // RGBToColor(200, 100, 0) reads back as TRGB{0, 100, 200}, blue first.
    EXPECT_EQ(dst.Palette(dst.Pixel8(2, 1)), (TRGB{0, 100, 200}));
  }
  SetPaletteQuantizer(saved);
}

TEST(ConvertFormat, AlphaChannelIsCarriedOver) {
  for (TIEPixelFormat to : {ie8g, ieCIELab, ie1g}) {
    TIEBitmap src(3, 2, ie24RGB);
    // Setting alpha pixels gives the bitmap an alpha channel; unset pixels read as 255.
    src.SetAlphaPixel(0, 0, 0);
    src.SetAlphaPixel(2, 1, 77);
    // Converting in place to gray, Lab or one bit must keep the alpha channel and its values.
    src.SetPixelFormat(to);
    ASSERT_EQ(src.PixelFormat(), to);
    ASSERT_TRUE(src.HasAlphaChannel());
    EXPECT_EQ(src.AlphaPixel(0, 0), 0);
    EXPECT_EQ(src.AlphaPixel(1, 0), 255);
    EXPECT_EQ(src.AlphaPixel(2, 1), 77);
  }
}

TEST(ConvertFormat, EqualFormatsCopyNothingAndSizesMustMatch) {
  TIEBitmap src(2, 2, ie8g);
  // The source pixels are 200 and one alpha value is 5, so a copy of either would show.
  src.Fill(200);
  src.SetAlphaPixel(1, 1, 5);
  TIEBitmap same(2, 2, ie8g);
  EXPECT_TRUE(same.CopyAndConvertFormat(src));
  // With equal formats no pixel is copied, so the target keeps its 0.
  EXPECT_EQ(same.Pixel8(0, 0), 0);
  // The alpha channel is copied even when the pixels are not.
  EXPECT_EQ(same.AlphaPixel(1, 1), 5);

  TIEBitmap other(3, 2, ie24RGB);
  // A 3x2 target against a 2x2 source fails and leaves the target's pixels and alpha untouched.
  EXPECT_FALSE(other.CopyAndConvertFormat(src));
  EXPECT_EQ(other.Pixel24(0, 0), TRGB{});
  EXPECT_FALSE(other.HasAlphaChannel());
}

// Lab keeps the stored L scaling (times 2.5 in, times 100/255 out), so a round
// trip comes back slightly darker; CMYK loses at most one level to the integer divisions.
TEST(ColorSpace, RoundTrips) {
  const TRGB colours[] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}, {40, 120, 200}, {128, 128, 128}, {17, 3, 250}};
  for (const TRGB c : colours) {
    // Checks that RGB → CMYK → RGB round-trips within one level.
    const TRGB cmyk = IECMYK2RGB(IERGB2CMYK(c));
    EXPECT_NEAR(cmyk.r, c.r, 1);
    EXPECT_NEAR(cmyk.g, c.g, 1);
    EXPECT_NEAR(cmyk.b, c.b, 1);
    const TRGB back = IECIELab2RGB(IERGB2CIELab(c));
    // Lab round trips are allowed 7 levels because L comes back darker.
    EXPECT_NEAR(back.r, c.r, 7);
    EXPECT_NEAR(back.g, c.g, 7);
    EXPECT_NEAR(back.b, c.b, 7);
  }
  // White stores L 250 and reads back at 250 · 100 / 255 ≈ 98 percent, which comes out as 249.
  EXPECT_EQ(IECIELab2RGB(IERGB2CIELab(TRGB{255, 255, 255})), (TRGB{249, 249, 249}));
  // Published sRGB values: blue is L 32.30, a 79.19, b -107.86, each truncated.
  EXPECT_EQ(IERGB2CIELab(TRGB{255, 0, 0}), (TCIELab{80, 79, -107}));
}

}  // namespace
}  // namespace murolux
