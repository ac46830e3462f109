#pragma once
// Evens out the lighting of a photograph: local luminance compression against
// blurred copies of itself at two scales, gamma tables and a saturation scale.

#include "proc/ProcProgress.h"

namespace murolux {

class TIEBitmap;

// ie24RGB only (other formats are left unchanged); the result has no alpha channel.
void AutoImageEnhance3(TIEBitmap& bitmap, double Gamma, int Saturation, const TIEProgressFn& progress = {});

}  // namespace murolux
