#include "app/ZoomStops.h"

#include <gtest/gtest.h>

#include "document/TDocument.h"

namespace murolux::app {
namespace {

TEST(ZoomStops, StepsGoFromStopToStop) {
  std::vector<double> in{100};
  while (in.size() < 9) in.push_back(ZoomStepIn(in.back()));
  EXPECT_EQ(in, (std::vector<double>{100, 150, 200, 300, 400, 600, 800, 1200, 1600}));
  std::vector<double> out{100};
  while (out.size() < 9) out.push_back(ZoomStepOut(out.back()));
  EXPECT_EQ(out, (std::vector<double>{100, 200.0 / 3, 50, 100.0 / 3, 25, 100.0 / 6, 12.5, 100.0 / 12, 6.25}));
}

TEST(ZoomStops, BetweenStopsAndAtTheEnds) {
  struct Case {
    double zoom, in, out;
  } cases[] = {
      {47.3, 50, 100.0 / 3},          // a fitted zoom goes to the neighbouring stops
      {49.99, 200.0 / 3, 100.0 / 3},  // a hair below a stop counts as on it
      {264, 300, 200},
      {kMaxZoom, kMaxZoom, 4800},            // the top stays
      {100.0 / 64, 100.0 / 48, 100.0 / 64},  // so does the bottom
      {0.5, 100.0 / 64, 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ZoomStepIn(c.zoom), c.in) << c.zoom;
    EXPECT_DOUBLE_EQ(ZoomStepOut(c.zoom), c.out) << c.zoom;
  }
}

}  // namespace
}  // namespace murolux::app
