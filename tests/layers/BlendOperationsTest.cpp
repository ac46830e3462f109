/*
 * Tests the blend engine: BlendPixel and its precomputed per-channel tables are checked against
 * hand-picked upper, lower and result values, then the whole-pixel, stereo and unknown operations,
 * the name and caption lookups, and the RGB/HSL conversions. Every check goes through Blend, which
 * copies the lower pixel, lets BlendPixel write the result into that copy and returns it. Gray
 * builds equal channels. Rgb takes red, green, blue in reading order and stores them in the blue,
 * green, red field order of TRGB.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layers/BlendTable.h"
#include "layers/TIERenderOperation.h"

namespace murolux {
namespace {

using enum TIERenderOperation;

TRGB Gray(int v) { return TRGB{uint8_t(v), uint8_t(v), uint8_t(v)}; }
// Arguments are reversed into the brace list because TRGB's fields run blue, green, red, so
// Rgb(20, 120, 240) holds blue 240.
TRGB Rgb(int r, int g, int b) { return TRGB{uint8_t(b), uint8_t(g), uint8_t(r)}; }

// lower is taken by value, so BlendPixel changes only this local copy; row matters only to the
// stereo operations that pick by row parity.
TRGB Blend(TRGB upper, TRGB lower, TIERenderOperation op, int row = 0) {
  BlendPixel(upper, lower, op, row);
  return lower;
}

struct TChannelCase {
  TIERenderOperation op;
  int A, B, R;  // upper, lower, result
};

// Hand-checked at the edges of each formula and at its division guards.
const TChannelCase kChannelCases[] = {
    {ielAdd, 128, 127, 255},
    {ielAdd, 127, 127, 254},
    {ielAdd, 255, 255, 255},
    {ielSub, 127, 128, 1},
    {ielSub, 128, 127, 1},
    {ielSub, 0, 255, 255},
    {ielDiv, 0, 200, 200},
    {ielDiv, 2, 255, 127},
    {ielDiv, 255, 254, 0},
    {ielDiv, 128, 255, 1},
    {ielMul, 255, 255, 254},
    {ielMul, 128, 128, 64},
    {ielMul, 127, 128, 63},
    {ielOR, 128, 127, 255},
    {ielAND, 128, 127, 0},
    {ielAND, 255, 128, 128},
    {ielXOR, 255, 128, 127},
    {ielMAX, 127, 128, 128},
    {ielMIN, 127, 128, 127},
    {ielAverage, 255, 254, 254},
    {ielAverage, 0, 1, 0},
    {ielScreen, 128, 128, 191},
    {ielScreen, 127, 128, 191},
    {ielScreen, 0, 0, 0},
    {ielScreen, 255, 3, 255},
    {ielNegation, 127, 128, 255},
    {ielNegation, 255, 255, 0},
    {ielNegation, 128, 128, 254},
    {ielNegation, 0, 0, 0},
    {ielExclusion, 255, 255, 2},
    {ielExclusion, 128, 128, 128},
    {ielExclusion, 0, 255, 255},
    {ielOverlay, 255, 127, 253},
    {ielOverlay, 0, 128, 2},
    {ielOverlay, 128, 128, 129},
    {ielHardLight, 127, 255, 253},
    {ielHardLight, 128, 0, 2},
    {ielHardLight, 128, 128, 129},
    {ielSoftLight, 0, 100, 39},
    {ielSoftLight, 255, 100, 159},
    {ielSoftLight, 127, 127, 126},
    {ielSoftLight, 128, 128, 128},
    {ielSoftLight, 255, 255, 255},
    {ielXFader, 255, 255, 254},
    {ielXFader, 0, 0, 0},
    {ielXFader, 128, 128, 128},
    {ielColorEdge, 255, 0, 255},
    {ielColorEdge, 254, 1, 255},
    {ielColorEdge, 0, 128, 128},
    {ielColorEdge, 127, 127, 254},
    {ielColorBurn, 0, 255, 0},
    {ielColorBurn, 255, 0, 0},
    {ielColorBurn, 128, 128, 1},
    {ielColorBurn, 255, 255, 255},
    {ielInverseColorDodge, 0, 255, 255},
    {ielInverseColorDodge, 1, 254, 255},
    {ielInverseColorDodge, 128, 0, 128},
    {ielInverseColorBurn, 255, 0, 0},
    {ielInverseColorBurn, 128, 128, 1},
    {ielInverseColorBurn, 255, 255, 255},
    {ielSoftDodge, 255, 0, 255},
    {ielSoftDodge, 200, 100, 185},
    {ielSoftDodge, 127, 128, 128},
    {ielSoftDodge, 128, 128, 128},
    {ielSoftBurn, 0, 255, 255},
    {ielSoftBurn, 100, 200, 185},
    {ielSoftBurn, 128, 127, 128},
    {ielSoftBurn, 128, 128, 128},
    {ielReflect, 255, 0, 255},
    {ielReflect, 254, 16, 255},
    {ielReflect, 128, 128, 129},
    {ielGlow, 0, 255, 255},
    {ielGlow, 16, 254, 255},
    {ielGlow, 128, 128, 129},
    {ielFreeze, 0, 200, 0},
    {ielFreeze, 255, 0, 0},
    {ielFreeze, 128, 128, 129},
    {ielFreeze, 255, 255, 255},
    {ielEat, 200, 0, 0},
    {ielEat, 0, 255, 0},
    {ielEat, 128, 128, 129},
    {ielSubtractive, 128, 128, 0},
    {ielSubtractive, 255, 255, 254},
    {ielSubtractive, 128, 129, 1},
    {ielInterpolation, 255, 255, 255},
    {ielInterpolation, 0, 0, 0},
    {ielInterpolation, 127, 127, 128},
    {ielInterpolation, 255, 127, 192},
    {ielInterpolation, 128, 128, 128},
    {ielStamp, 128, 77, 77},
    {ielStamp, 0, 255, 0},
    {ielStamp, 255, 0, 254},
    {ielStamp, 200, 100, 244},
    {ielStamp, 255, 10, 255},
    {ielStamp, 127, 128, 126},
};

// Each case is checked twice: through BlendPixel on a gray pixel and through the table the
// renderers use. The table is indexed upper-major as A * 256 + B, so {ielDiv, 2, 255} reads entry
// 767. The set of operations seen proves the table lists every per-channel operation at least
// once.
TEST(BlendOperations, ChannelFormulasAtTheirEdges) {
  std::set<TIERenderOperation> covered;
  for (const TChannelCase& c : kChannelCases) {
    // SCOPED_TRACE tags any failure below with the operation name and both inputs, so a bad row of
    // kChannelCases can be found.
    SCOPED_TRACE(std::string(RenderOperationName(c.op)) + " A=" + std::to_string(c.A) +
                 " B=" + std::to_string(c.B));
    EXPECT_EQ(Blend(Gray(c.A), Gray(c.B), c.op), Gray(c.R));
    // The renderers' precomputed table agrees with the function.
    const uint8_t* table = ChannelBlendTable(c.op);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[c.A * 256 + c.B], c.R);
    covered.insert(c.op);
  }
  EXPECT_EQ(covered.size(), 30u);  // every per-channel operation, ordinals 1 to 30
}

// Each channel is blended with its own upper value. Soft light with upper red and green 0 and blue
// 255 over gray 100 gives the 39 and 159 of the single-channel cases. Stamp's upper 128, 0 and 255
// leave 50, give 0 and give 255.
TEST(BlendOperations, ChannelsUseTheirOwnUpperValue) {
  EXPECT_EQ(Blend(Rgb(0, 0, 255), Gray(100), ielSoftLight), Rgb(39, 39, 159));
  EXPECT_EQ(Blend(Rgb(128, 0, 255), Rgb(50, 60, 10), ielStamp), Rgb(50, 0, 255));
}

// Steps of 15 and 17 both end exactly on 255, so the grid reaches both ends of the range. Sub must
// be symmetric, and hard light must be overlay with upper and lower swapped.
TEST(BlendOperations, SymmetriesOfThePairs) {
  for (int A = 0; A < 256; A += 15)
    for (int B = 0; B < 256; B += 17) {
      EXPECT_EQ(Blend(Gray(A), Gray(B), ielSub), Blend(Gray(B), Gray(A), ielSub));
      EXPECT_EQ(Blend(Gray(A), Gray(B), ielHardLight), Blend(Gray(B), Gray(A), ielOverlay));
    }
}

// Red, green and blue replace only that channel of the lower pixel with the upper one. Hue,
// saturation, colour and luminosity mix the two through HSL, so their expected values depend on
// that conversion's rounding.
TEST(BlendOperations, WholePixelOperations) {
  const TRGB up = Rgb(20, 120, 240), lo = Rgb(200, 100, 50);
  EXPECT_EQ(Blend(up, lo, ielNormal), up);
  EXPECT_EQ(Blend(up, lo, ielRed), Rgb(20, 100, 50));
  EXPECT_EQ(Blend(up, lo, ielGreen), Rgb(200, 120, 50));
  EXPECT_EQ(Blend(up, lo, ielBlue), Rgb(200, 100, 240));
  EXPECT_EQ(Blend(up, lo, ielHue), Rgb(50, 118, 200));
  EXPECT_EQ(Blend(up, lo, ielSaturation), Rgb(235, 88, 15));
  EXPECT_EQ(Blend(up, lo, ielColor), Rgb(15, 115, 235));
  EXPECT_EQ(Blend(up, lo, ielLuminosity), Rgb(55, 123, 205));
  // A gray upper pixel has hue 0: the lower colour moves to the red family.
  EXPECT_EQ(Blend(Gray(90), lo, ielHue), Rgb(200, 50, 50));
  // Gray levels (21, 71, 8): red 255 gives 53, green 255 gives 181.
  EXPECT_EQ(Blend(Rgb(255, 0, 0), Rgb(0, 255, 0), ielStereoBW), Rgb(181, 53, 53));
  // Stereo colour takes red from the lower pixel and green and blue from the upper one.
  EXPECT_EQ(Blend(up, lo, ielStereoColor), Rgb(200, 120, 240));
  EXPECT_EQ(Blend(Rgb(30, 160, 220), lo, ielStereoColorDubois), Rgb(134, 112, 244));
}

// Rows -2, 0 and 4 count as even and -1, 1 and 7 as odd, so the parity test must also hold for
// negative rows. Even passes the upper pixel on even rows, and odd does the reverse.
TEST(BlendOperations, StereoRowsAndUnknownOrdinals) {
  const TRGB up = Rgb(1, 2, 3), lo = Rgb(9, 9, 9);
  for (int row : {-2, 0, 4}) {
    EXPECT_EQ(Blend(up, lo, ielStereoEven, row), up);
    EXPECT_EQ(Blend(up, lo, ielStereoOdd, row), lo);
  }
  for (int row : {-1, 1, 7}) {
    EXPECT_EQ(Blend(up, lo, ielStereoEven, row), lo);
    EXPECT_EQ(Blend(up, lo, ielStereoOdd, row), up);
  }
  // Ordinals outside the known set leave the lower pixel as it was and have no channel table.
  EXPECT_EQ(Blend(up, lo, TIERenderOperation(43)), lo);
  EXPECT_EQ(Blend(up, lo, TIERenderOperation(255)), lo);
  EXPECT_EQ(ChannelBlendTable(TIERenderOperation(43)), nullptr);
}

// Every ordinal below kRenderOperationCount must parse back from its lowercased name. parsed
// starts at ielNormal, so a parse that writes nothing is caught for every other operation.
TEST(BlendOperations, NamesRoundTripCaseInsensitively) {
  for (int i = 0; i < kRenderOperationCount; ++i) {
    const auto op = TIERenderOperation(i);
    std::string name(RenderOperationName(op));
    for (char& ch : name) ch = char(std::tolower(ch));
    TIERenderOperation parsed = ielNormal;
    ASSERT_TRUE(RenderOperationFromName(name, parsed)) << name;
    EXPECT_EQ(parsed, op);
  }
  TIERenderOperation parsed;
  // Names carry no "iel" prefix, so the enumerator spelling is rejected, and so is an empty name.
  EXPECT_FALSE(RenderOperationFromName("ielStamp", parsed));
  EXPECT_FALSE(RenderOperationFromName("", parsed));
  EXPECT_EQ(RenderOperationCaption(ielAdd), "Add (Additive)");
  // The stereo operations have no caption, so an empty string comes back.
  EXPECT_EQ(RenderOperationCaption(ielStereoBW), "");
}

// Red and green steps end on 255 and blue ends on 252. Hue must stay in [0, 1), and converting
// back must give the exact bytes, so any rounding drift fails. ASSERT stops at the first bad
// colour.
TEST(HSL, RoundTripOverAGridOfColours) {
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 7) {
        double H, S, L;
        RGBToHSL(uint8_t(r), uint8_t(g), uint8_t(b), H, S, L);
        ASSERT_GE(H, 0);
        ASSERT_LT(H, 1);
        ASSERT_EQ(HSLToRGB(H, S, L), Rgb(r, g, b)) << r << "," << g << "," << b;
      }
}

// Hue 1.25 acts as 0.25 and -0.25 as 0.75. Saturation 2 gives the fully saturated colour and
// negative lightness gives black, so out-of-range inputs are brought into range rather than
// rejected.
TEST(HSL, OutOfRangeInputsAreBroughtBack) {
  EXPECT_EQ(HSLToRGB(1.25, 0.5, 0.5), Rgb(128, 191, 64));  // one turn back, ties to even
  EXPECT_EQ(HSLToRGB(-0.25, 2, 0.5), Rgb(127, 0, 255));
  EXPECT_EQ(HSLToRGB(0.5, 0.5, -1), Rgb(0, 0, 0));
  EXPECT_EQ(HSLToRGB(0.3, 0, 0.5), Rgb(128, 128, 128));  // 127.5 rounds to even
}

}  // namespace
}  // namespace murolux
