#pragma once
// Colour reduction of an ie24RGB image.

#include "image/IETypes.h"
#include "proc/ProcProgress.h"

namespace murolux {

class TIEBitmap;

// Below 3 colours: black and white (ie1g) by DitherMethod. 3 to 1024: every
// pixel becomes its quantizer palette colour and the image stays ie24RGB.
// Above 1024, or a format other than ie24RGB: unchanged.
void ConvertTo(TIEBitmap& bitmap, int NumColors, TIEDitherMethod DitherMethod, const TIEProgressFn& progress = {});

}  // namespace murolux
