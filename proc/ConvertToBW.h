#pragma once
// The two ways of reducing an ie24RGB image to black and white (ie1g).

#include "proc/ProcProgress.h"

namespace murolux {

class TIEBitmap;

// 8x8 ordered dither of the gray level; near-white pixels (every channel above 250) stay white.
void ConvertToBWOrdered(TIEBitmap& bitmap, const TIEProgressFn& progress = {});

// White where the gray level is at least Threshold; -1 takes the gray of the average colour.
// An ie1g image is left as it is.
void ConvertToBWThreshold(TIEBitmap& bitmap, int Threshold, const TIEProgressFn& progress = {});

}  // namespace murolux
