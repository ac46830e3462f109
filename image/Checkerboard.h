#pragma once
// The usual pattern under transparent pixels: light and dark grey squares.

#include <cstdint>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

constexpr uint8_t kCheckerLight = 0xCC, kCheckerDark = 0x99;

// The grey at (x, y) of a checkerboard of Cell-pixel squares whose corner is at (0, 0).
constexpr uint8_t CheckerboardGrey(int x, int y, int Cell) {
  return ((x / Cell + y / Cell) & 1) ? kCheckerDark : kCheckerLight;
}

// Fills Area (right and bottom exclusive) of Dest, an ie24RGB bitmap, with a
// checkerboard whose corner is Area's; what lies outside Dest is left out.
void FillCheckerboard(TIEBitmap& Dest, const TRect& Area, int Cell);

}  // namespace murolux
