#pragma once
// The JPEG codec as the front calls it.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Gray, YCbCr, RGB, CMYK and YCCK files, baseline or progressive, at the
// JPEG_Scale asked. Loads as ie24RGB, or with IsNativePixelFormat as ie8g,
// ie24RGB or ieCMYK. Keeps the comment and application markers.
void IEReadJPEG(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress);

// Updates the marker list for the save, then writes with the JPEG_ fields.
void IEWriteJPEG(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// 0xFF 0xD8 0xFF within the first 150 bytes.
bool IETryJPEG(const uint8_t* data, size_t size);

}  // namespace murolux
