#pragma once
// Decodes a PNG file held in memory into a TIEBitmap.

#include <cstddef>
#include <cstdint>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Fills Params (size, depth, resolution, palette, background, texts) and the
// bitmap; transparency goes into the bitmap's alpha channel. Failure sets the
// abort flag with a reason; rows decoded before an error stay in the bitmap.
void ReadPng(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress,
             bool paramsOnly = false);

}  // namespace murolux
