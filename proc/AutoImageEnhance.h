#pragma once
// Evens out the lighting of a photograph: local luminance compression against
// blurred copies of itself at two scales, gamma tables and a saturation scale.

#include "proc/ProcProgress.h"

namespace murolux {

class TIEBitmap;

// ie24RGB only (other formats are left unchanged); the result has no alpha channel.
void AutoImageEnhance3(TIEBitmap& bitmap, double Gamma, int Saturation, const TIEProgressFn& progress = {});

// The same with the second scale worked in the given number of column bands
// (at least 1, which AutoImageEnhance3 picks by size); the bands change only
// the memory used and the time taken, never the result.
void AutoImageEnhance3InBands(TIEBitmap& bitmap, double Gamma, int Saturation, int Bands,
                              const TIEProgressFn& progress = {});

}  // namespace murolux
