#pragma once
// WebP through libwebp: lossy and lossless, with alpha; an animation gives the
// frame at ImageIndex (composed as a viewer shows it), ImageCount its frames.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Loads as ie24RGB, with an alpha channel when the file has one. The ICC
// profile goes to InputICCProfile.
void IEReadWebP(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress);

// Writes with WEBP_Quality, WEBP_Lossless and WEBP_Method; alpha when the
// bitmap has an alpha channel; InputICCProfile when there is one.
void IEWriteWebP(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// "RIFF", a length, "WEBP".
bool IETryWebP(const uint8_t* data, size_t size);

}  // namespace murolux
