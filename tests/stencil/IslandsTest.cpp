// Islands of cut sheets and the bridges that hold them.

#include <gtest/gtest.h>

#include "stencil/Islands.h"
#include "tests/stencil/StencilFixtures.h"

namespace murolux {
namespace {

using testing::LetterO;
using testing::LooseIslands;
using testing::MaskFromText;

TEST(StencilIslands, CountsPiecesThatCutAreaSurroundsAndNothingElse) {
  struct TCase {
    const char* What;
    std::vector<std::string> Sheet;
    int SpeckSize, Islands;
  } cases[] = {
      {"a ring holds one island",
       {".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."},
       2,
       1},
      {"material at the edge is held by the margin", {"...#...", "...#...", "...#...", "...#..."}, 0, 0},
      {"a cut sheet's own ring of material is an island",
       {"#######", "#.....#", "#.###.#", "#.....#", "#######"},
       2,
       1},
      {"a diagonal touch holds nothing", {".....", ".##..", ".#.#.", "..#..", "....."}, 0, 1},
      {"pieces of speck size are not counted", {"....", ".##.", ".#.#", "..#."}, 1, 0},
      {"one pixel above the speck size counts", {"......", ".###..", ".#..#.", ".###..", "......"}, 1, 1},
  };
  // '#' marks cut pixels. An island is a 4-connected piece of material enclosed by cut area and
  // larger than SpeckSize. The ring encloses 3 x 3 = 9 pixels. In the diagonal case the centre
  // pixel meets material only at corners, so it is an island of 1 at SpeckSize 0 but not at 1. The
  // two-pixel hole counts at SpeckSize 1.
  for (const TCase& c : cases) {
    const TBitMask sheet = MaskFromText(c.Sheet);
    EXPECT_EQ(FindIslands(sheet, c.SpeckSize).Count, c.Islands) << c.What;
    // FindIslands and the fixture's LooseIslands must agree on every case.
    EXPECT_EQ(LooseIslands(sheet, c.SpeckSize), c.Islands) << c.What;
  }
}

TEST(StencilIslands, BridgesHoldTheCentreOfAnOWithANarrowStraightBar) {
  // For bar widths 1 to 3, one bridge must hold the centre of the O and leave no island.
  for (int width : {1, 2, 3}) {
    TBitMask sheet = LetterO(41, 8, 15);
    const int64_t cutBefore = sheet.CountSet();
    const TIslands islands = FindIslands(sheet, 2);
    ASSERT_EQ(islands.Count, 1);
    EXPECT_EQ(AddBridges(sheet, islands, width), 1);
    EXPECT_EQ(LooseIslands(sheet, 2), 0) << "width " << width;
    EXPECT_EQ(FindIslands(sheet, 2).Count, 0);
    // Across a ring 7 or 8 pixels thick, a bar W wide closes about 8 W pixels.
    const int64_t closed = cutBefore - sheet.CountSet();
    EXPECT_GE(closed, 7 * width) << "width " << width;
    EXPECT_LE(closed, 12 * width + 4) << "width " << width;
  }
}

TEST(StencilIslands, BridgesReachTheMarginWhenTheWholeEdgeIsCut) {
  TBitMask sheet = MaskFromText({"##########", "##########", "###....###", "###....###", "##########",
                                 "##########", "##########", "##########"});
  const TIslands islands = FindIslands(sheet, 2);
  ASSERT_EQ(islands.Count, 1);
  // In the 10 x 8 sheet every border pixel is cut, and the 4 x 2 piece of material lies two rows
  // below the top edge, so the bridge must run out to the margin.
  EXPECT_EQ(AddBridges(sheet, islands, 2), 1);
  EXPECT_EQ(LooseIslands(sheet, 2), 0);
  // The shortest way is straight up: two rows, two pixels wide.
  EXPECT_EQ(sheet.CountSet(), 80 - 8 - 4);
}

TEST(StencilIslands, EveryIslandOfAComplexSheetIsBridged) {
  // Rings within rings, with specks between them.
  TBitMask sheet(120, 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      // Concentric bands 4 pixels wide around (60, 45). Odd bands are cut, and pixels where 7x +
      // 13y is a multiple of 97 add specks.
      const int ring = int(std::hypot(x - 60.0, y - 45.0)) / 4;
      if (ring % 2 == 1 || (x * 7 + y * 13) % 97 == 0) sheet.Set(x, y);
    }
  const TIslands islands = FindIslands(sheet, 2);
  ASSERT_GT(islands.Count, 3);
  EXPECT_EQ(LooseIslands(sheet, 2), islands.Count);
  // Each island gets one bridge.
  EXPECT_EQ(AddBridges(sheet, islands, 2), islands.Count);
  EXPECT_EQ(LooseIslands(sheet, 2), 0);
}

}  // namespace
}  // namespace murolux
