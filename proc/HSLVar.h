#pragma once
// Shifts hue, saturation and lightness of every pixel of a rectangle.

#include "proc/ProcProgress.h"

namespace murolux {

class TIEBitmap;

// ie24RGB only. oHue in degrees, oSat and oLum in percent; the rectangle is
// columns x1..x2-1 and rows y1..y2-1, cut to the image.
void HSLvar(TIEBitmap& bitmap, int x1, int y1, int x2, int y2, int oHue, int oSat, int oLum,
            const TIEProgressFn& progress = {});

// The whole image.
void HSLvar(TIEBitmap& bitmap, int oHue, int oSat, int oLum, const TIEProgressFn& progress = {});

}  // namespace murolux
