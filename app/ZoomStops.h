#pragma once
// The zoom levels the keyboard, the buttons and the wheel step through, as in
// other image editors: fractions and multiples of 100 % that show pixels evenly.

namespace murolux::app {

// The next stop above zoom (percent); zoom itself above the last stop.
double ZoomStepIn(double zoom);
// The next stop below zoom; zoom itself below the first stop.
double ZoomStepOut(double zoom);

}  // namespace murolux::app
