// Tracing masks into SVG path elements.

#include <gtest/gtest.h>

#include <algorithm>

#include "stencil/TraceOutlines.h"
#include "tests/stencil/StencilFixtures.h"

namespace murolux {
namespace {

using testing::MaskFromText;

// Each search resumes one character after the last match, so overlapping matches are counted too.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Paths counts subpaths and Elements path elements. A ring's hole stays in the ring's element as a
// second subpath, while the block inside the ring gets an element of its own: 3 subpaths in 2
// elements.
TEST(StencilTrace, OutlinesKeepTheirHolesInOneElementAndNestedShapesInTheirOwn) {
  struct TCase {
    const char* What;
    std::vector<std::string> Mask;
    int Paths, Elements;
  } cases[] = {
      {"a square", {"......", ".####.", ".####.", ".####.", ".####.", "......"}, 1, 1},
      {"a ring",
       {"........", ".######.", ".######.", ".##..##.", ".##..##.", ".######.", ".######.", "........"},
       2,
       1},
      {"a dot in a ring",
       {"..........", ".########.", ".#......#.", ".#.####.#.", ".#.####.#.", ".#.####.#.", ".#.####.#.",
        ".#......#.", ".########.", ".........."},
       3,
       2},
      {"a speck is dropped", {"....", ".#..", "....", "...."}, 0, 0},
      {"nothing cut", {"....", "...."}, 0, 0},
  };
  for (const TCase& c : cases) {
    TTracedOutlines traced;
    ASSERT_TRUE(TraceOutlines(MaskFromText(c.Mask), TTraceOptions{}, traced)) << c.What;
    EXPECT_EQ(traced.PathCount, c.Paths) << c.What;
    EXPECT_EQ(Count(traced.PathElements, "<path d=\""), c.Elements) << c.What;
    // Every subpath opens with M and closes with Z, so each letter's count must equal PathCount.
    EXPECT_EQ(Count(traced.PathElements, "M"), c.Paths) << c.What;
    EXPECT_EQ(Count(traced.PathElements, "Z"), c.Paths) << c.What;
  }
}

TEST(StencilTrace, CoordinatesArePixelsWithRowZeroAtTheTop) {
  // A block in the top left corner: every point lies within it, not mirrored to the bottom.
  TBitMask mask(40, 30);
  for (int y = 2; y < 10; ++y)
    for (int x = 4; x < 20; ++x) mask.Set(x, y);
  TTracedOutlines traced;
  ASSERT_TRUE(TraceOutlines(mask, TTraceOptions{}, traced));
  const std::string& d = traced.PathElements;
  std::vector<double> numbers;
  // Any digit or minus sign starts a number read with stod; all numbers found are then taken in x,
  // y pairs.
  for (size_t i = 0; i < d.size();) {
    if (std::isdigit(static_cast<unsigned char>(d[i])) || d[i] == '-') {
      size_t used = 0;
      numbers.push_back(std::stod(d.substr(i), &used));
      i += used;
    } else {
      ++i;
    }
  }
  ASSERT_GE(numbers.size(), 8u);
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
    // The block spans pixel edges 4 to 20 across and 2 to 10 down, with half a pixel of slack on
    // each side. A flipped y axis would put the points near 20 to 28 and fail.
    EXPECT_GE(numbers[i], 4 - 0.5);
    EXPECT_LE(numbers[i], 20 + 0.5);
    EXPECT_GE(numbers[i + 1], 2 - 0.5);
    EXPECT_LE(numbers[i + 1], 10 + 0.5);
  }
}

}  // namespace
}  // namespace murolux
