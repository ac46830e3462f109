#include "app/ZoomStops.h"

#include <algorithm>
#include <iterator>

#include "document/TDocument.h"

namespace murolux::app {

namespace {

// From 1/64 to 64 times, each stop 1.33 or 1.5 times the one before.
constexpr double kStops[] = {100.0 / 64, 100.0 / 48, 100.0 / 32, 100.0 / 24, 100.0 / 16, 100.0 / 12, 100.0 / 8,
                             100.0 / 6,  100.0 / 4,  100.0 / 3,  100.0 / 2,  200.0 / 3,  100,        150,
                             200,        300,        400,        600,        800,        1200,       1600,
                             2400,       3200,       4800,       kMaxZoom};

// A zoom this close to a stop counts as on it, so a fitted 49.99 % steps to 66.7, not 50.
constexpr double kSameStop = 1.001;

}  // namespace

double ZoomStepIn(double zoom) {
  const auto next = std::upper_bound(std::begin(kStops), std::end(kStops), zoom * kSameStop);
  return next == std::end(kStops) ? zoom : *next;
}

double ZoomStepOut(double zoom) {
  const auto after = std::lower_bound(std::begin(kStops), std::end(kStops), zoom / kSameStop);
  return after == std::begin(kStops) ? zoom : *std::prev(after);
}

}  // namespace murolux::app
