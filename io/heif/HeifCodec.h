#pragma once
// HEIF images through libheif: HEIC (HEVC) and AVIF (AV1) files. The reader
// serves both; only AVIF is written, and only where libheif has an AV1 encoder.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// The primary image with its rotation and mirroring applied, as ie24RGB (or
// ie48RGB for 10/12-bit files with IsNativePixelFormat), alpha to the alpha
// channel. The EXIF block is kept (as a JPEG APP1 marker, its orientation
// reset since the pixels are upright now); an ICC profile, or colour
// primaries other than sRGB's, go to InputICCProfile.
void IEReadHEIF(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress);

// 8-bit AVIF at HEIF_Quality, with alpha and InputICCProfile when present.
void IEWriteAVIF(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// An ISO box file whose brands say HEIC/HEIF, or AVIF.
bool IETryHEIF(const uint8_t* data, size_t size);
bool IETryAVIF(const uint8_t* data, size_t size);

}  // namespace murolux
