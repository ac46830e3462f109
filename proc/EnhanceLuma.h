#pragma once
// The first step of the automatic enhancement, one row at a time: each
// pixel's luma level, Trunc(0.299 R + 0.587 G + 0.114 B) in double.

#include <cstdint>

#include "image/IETypes.h"

namespace murolux {

// The luminance of a level, as the enhancement computes with it.
inline float LumaOf(uint8_t level) { return float(level / 255.0); }

using TLumaRowFn = void (*)(const TRGB* row, int w, uint8_t* levels);

void LumaRowPortable(const TRGB* row, int w, uint8_t* levels);
// Needs AVX-512 F, BW, VL and VBMI; the same results eight pixels at a time.
void LumaRowVBMI(const TRGB* row, int w, uint8_t* levels);

TLumaRowFn SelectLumaRow();

}  // namespace murolux
