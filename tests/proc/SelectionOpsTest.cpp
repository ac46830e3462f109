// Grayscale and Invert, on the whole image and on a selection only.

#include <gtest/gtest.h>

#include "image/TIEBitmap.h"
#include "image/TIEMask.h"
#include "layers/TLayerStack.h"
#include "layers/ViewSelection.h"
#include "proc/TImageProc.h"
#include "tests/proc/ProcTestImages.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

// Encodes the position into the colour, so a pixel changed in the wrong place shows.
TRGB Distinct(int x, int y) { return TRGB{uint8_t(40 * x + 1), uint8_t(50 * y + 2), uint8_t(x * y + 90)}; }

TRGB Gray(TRGB c) {
  const uint8_t g = uint8_t(GrayOf(c));
  return {g, g, g};
}
// Every channel becomes 255 minus its value.
TRGB Negative(TRGB c) { return {uint8_t(255 - c.b), uint8_t(255 - c.g), uint8_t(255 - c.r)}; }

// A fully selected pixel of an 8-bit selection takes the result through the
// mask's mix at 255, which comes within one step of it: d + floor((s - d) * 255 / 256).
TRGB ThroughFullMask(TRGB d, TRGB s) {
  // For example, d = 1 and s = 254 give (253 * 255) >> 8 = 252, so the result is 253, one short of
  // 254.
  auto mix = [](int dv, int sv) { return uint8_t(dv + (((sv - dv) * 255) >> 8)); };
  return {mix(d.b, s.b), mix(d.g, s.g), mix(d.r, s.r)};
}

TEST(SelectionOps, ApplyToTheSelectedRectangleOnlyOrToAllWithout) {
  struct Case {
    const char* name;
    // A pointer to a TImageProc member, so both operations run through the same loop.
    void (TImageProc::*op)();
    TRGB (*expected)(TRGB);
  } cases[] = {{"gray", &TImageProc::Grayscale, Gray}, {"invert", &TImageProc::Invert, Negative}};
  for (const Case& c : cases) {
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (selected ? " selected" : " whole"));
      TLayerStack view;
      TImageProc proc(view);
      // An 8-bit mask makes selected pixels go through the mask's mix.
      view.SetSelectionMaskDepth(8);
      view.IEBitmap()->Allocate(5, 4, ie24RGB);
      testing::FillRGB(*view.IEBitmap(), Distinct);
      if (selected) {
        // The rectangle starts at (1, 1), is 3 wide and 2 high, and covers x 1 to 3 and y 1 to 2.
        ASSERT_TRUE(SelectRect(view, 1, 1, 3, 2));
      }
      (proc.*c.op)();
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
          const TRGB before = Distinct(x, y), done = c.expected(before);
          const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
          // Without a selection the result is exact; inside it, the result passes through the mix;
          // outside it, pixels stay as they were.
          const TRGB expected = !selected ? done : inside ? ThroughFullMask(before, done) : before;
          EXPECT_EQ(view.IEBitmap()->Pixel24(x, y), expected) << x << "," << y;
        }
    }
  }
}

TEST(ViewSelection, RectIsCutToTheImageAndInvertSwapsIt) {
  TLayerStack view;
  view.SetSelectionMaskDepth(8);
  view.IEBitmap()->Allocate(6, 5, ie24RGB);
  // x = 6 is past the last column of a 6-wide image, so nothing is selected and the call returns
  // false.
  EXPECT_FALSE(SelectRect(view, 6, 0, 2, 2));
  EXPECT_FALSE(view.Selected());
  ASSERT_TRUE(SelectRect(view, -2, 3, 4, 9));
  const TIEMask& mask = *view.SelectionMask();
  // x -2 to 1 is cut to 0 to 1, and y 3 to 11 to 3 to 4, because the image is 5 high; the bounds
  // are inclusive.
  EXPECT_EQ((TRect{mask.X1(), mask.Y1(), mask.X2(), mask.Y2()}), (TRect{0, 3, 1, 4}));
  InvertSelection(view);
  ASSERT_TRUE(view.Selected());
  // (1, 3) was inside and is now out; (2, 3) and (0, 2) were out and are now in.
  EXPECT_FALSE(view.SelectionMask()->IsPointInside(1, 3));
  EXPECT_TRUE(view.SelectionMask()->IsPointInside(2, 3));
  EXPECT_TRUE(view.SelectionMask()->IsPointInside(0, 2));
  SelectNone(view);
  EXPECT_FALSE(view.Selected());
  InvertSelection(view);  // nothing selected: everything becomes selected
  // With nothing selected, inverting selects the whole 6 x 5 image, so the inclusive bounds end at
  // 5 and 4.
  EXPECT_EQ(view.SelectionMask()->X2(), 5);
  EXPECT_EQ(view.SelectionMask()->Y2(), 4);
}

}  // namespace
}  // namespace murolux
