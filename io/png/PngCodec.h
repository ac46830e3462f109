#pragma once
// The PNG codec as the front calls it.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Every colour type and depth, interlaced or not. Loads as ie1g (1-bit gray)
// or ie24RGB with an alpha channel for transparency; with IsNativePixelFormat
// 8/16-bit gray and palette files load as ie8g, ie16g or ie8p.
void IEReadPNG(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

void IEWritePNG(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// The eight-byte PNG signature.
bool IETryPNG(const uint8_t* data, size_t size);

}  // namespace murolux
