// The reduced layer split into sheets, and small regions merged away.

#include <gtest/gtest.h>

#include <map>

#include "image/TIEBitmap.h"
#include "stencil/SmallRegions.h"
#include "stencil/RunRegions.h"
#include "stencil/Separations.h"

namespace murolux {
namespace {

// Letters name colours: w white, y yellow, r red, k black.
const std::map<char, TRGB> kColours = {
    {'w', TRGB{255, 255, 255}}, {'y', TRGB{0, 220, 240}}, {'r', TRGB{0, 0, 200}}, {'k', TRGB{0, 0, 0}}};

TSeparations Separate(const std::vector<std::string>& rows) {
  // One 24-bit pixel is painted per letter, rows top to bottom. A failed separation is reported,
  // but the structure is still returned.
  TIEBitmap b(int(rows[0].size()), int(rows.size()), TIEPixelFormat::ie24RGB);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel24(x, y, kColours.at(rows[size_t(y)][size_t(x)]));
  TSeparations s;
  const TResult separated = SeparateColours(b, s);
  EXPECT_TRUE(separated) << separated.Message();
  return s;
}

char LetterAt(const TSeparations& s, int x, int y) {
  // A pixel's label indexes Colours; the colour is mapped back to its letter, or to '?' if no
  // letter has it.
  const TRGB c = s.Colours[s.Labels[size_t(y) * size_t(s.Width) + size_t(x)]];
  for (const auto& [letter, colour] : kColours)
    if (colour == c) return letter;
  return '?';
}

TEST(StencilSeparations, SheetsGoFromLightestToDarkestAndLayerAsAsked) {
  // Colours are sorted lightest to darkest: white, yellow, red, black.
  const TSeparations s = Separate({"kkrrw", "kyyrw", "kyyrr"});
  ASSERT_EQ(s.Colours.size(), 4u);
  EXPECT_EQ(s.Colours[0], kColours.at('w'));
  EXPECT_EQ(s.Colours[1], kColours.at('y'));
  EXPECT_EQ(s.Colours[2], kColours.at('r'));
  EXPECT_EQ(s.Colours[3], kColours.at('k'));

  const std::vector<TBitMask> exact = SheetMasks(s, TStencilLayering::Exact);
  const std::vector<TBitMask> overlap = SheetMasks(s, TStencilLayering::Overlap);
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x) {
      const int label = s.Labels[size_t(y) * size_t(s.Width) + size_t(x)];
      for (int sheet = 0; sheet < 4; ++sheet) {
        // Exact sheets partition the picture; an overlap sheet also opens every darker colour.
        EXPECT_EQ(exact[size_t(sheet)].Get(x, y), sheet == label) << x << "," << y;
        EXPECT_EQ(overlap[size_t(sheet)].Get(x, y), sheet <= label) << x << "," << y;
      }
    }
  // Exact sheets cover each of the 5 x 3 = 15 pixels exactly once.
  EXPECT_EQ(exact[0].CountSet() + exact[1].CountSet() + exact[2].CountSet() + exact[3].CountSet(), 15);
}

TEST(StencilSeparations, TooManyColoursAreRefused) {
  TIEBitmap b(300, 1, TIEPixelFormat::ie24RGB);
  // The first channel is x mod 256 and the second is x / 256, so the 300 pixels carry 300 distinct
  // colours, above the 256 the message quotes.
  for (int x = 0; x < 300; ++x) b.SetPixel24(x, 0, TRGB{uint8_t(x), uint8_t(x / 256), 0});
  TSeparations s;
  const TResult separated = SeparateColours(b, s);
  EXPECT_FALSE(separated);
  EXPECT_NE(separated.Message().find("more than 256 colours"), std::string::npos) << separated.Message();
}

TEST(StencilSmallRegions, SmallRegionsTakeTheColourTheyShareTheLongestBorderWith) {
  struct TCase {
    const char* What;
    std::vector<std::string> Before, After;
    int MinArea;
  } cases[] = {
      {"a speck takes its surroundings", {"wwwww", "wwkww", "wwwww"}, {"wwwww", "wwwww", "wwwww"}, 2},
      {"the longer border wins", {"wwkkkkkk", "wwrrkkkk", "wwkkkkkk"}, {"wwkkkkkk", "wwkkkkkk", "wwkkkkkk"}, 3},
      {"a region of the minimum area stays", {"wwwww", "wkkww", "wwwww"}, {"wwwww", "wkkww", "wwwww"}, 2},
      {"neighbouring specks end up in the big region",
       {"wwwwww", "wwrkww", "wwwwww", "wwwwww"},
       {"wwwwww", "wwwwww", "wwwwww", "wwwwww"},
       3},
      {"a picture of one colour stays", {"kkk", "kkk"}, {"kkk", "kkk"}, 100},
      {"off at 0", {"wwwww", "wwkww", "wwwww"}, {"wwwww", "wwkww", "wwwww"}, 0},
  };
  // A region smaller than MinArea takes the colour it shares the longest border with. In the
  // second case the 2-pixel red bar touches black on 5 edges (two above, two below, one right) and
  // white on 1, so it turns black. A region of exactly MinArea stays, and 0 turns merging off.
  for (const TCase& c : cases) {
    TSeparations s = Separate(c.Before);
    const size_t sheets = s.Colours.size();
    MergeSmallRegions(s, c.MinArea);
    // Merging relabels pixels but keeps every sheet colour, even one no longer used.
    EXPECT_EQ(s.Colours.size(), sheets) << c.What;
    for (int y = 0; y < s.Height; ++y)
      for (int x = 0; x < s.Width; ++x)
        EXPECT_EQ(LetterAt(s, x, y), c.After[size_t(y)][size_t(x)]) << c.What << " at " << x << "," << y;
  }
}

TEST(StencilSmallRegions, NoRegionBelowTheMinimumIsLeftOnANoisyPicture) {
  TSeparations s;
  s.Width = 64;
  s.Height = 48;
  s.Colours = {kColours.at('w'), kColours.at('y'), kColours.at('r'), kColours.at('k')};
  uint32_t seed = 7;
  for (int i = 0; i < s.Width * s.Height; ++i) {
    // A linear congruential generator fills the 64 x 48 labels with noise over the four colours.
    seed = seed * 1103515245u + 12345u;
    s.Labels.push_back(uint8_t((seed >> 16) % 4));
  }
  MergeSmallRegions(s, 6);
  // Regions are recounted from the merged labels, and none may be smaller than 6.
  const TRunRegions regions = RunsOfLabels(s.Labels.data(), s.Width, s.Height);
  for (int64_t size : regions.RegionSizes()) EXPECT_GE(size, 6);
}

}  // namespace
}  // namespace murolux
