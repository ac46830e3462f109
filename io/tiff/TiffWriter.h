#pragma once
// Writes a bitmap as one image of a little-endian TIFF file.

#include <iosfwd>

namespace murolux {
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;
}

namespace murolux::tiff {

// ie1g, ie8g, ie16g, ie8p, ie48RGB and ieCMYK keep their depth; other
// bitmaps go through ie24RGB as RGB (with a partly transparent alpha channel
// as a fourth sample), CMYK or CIELab by TIFF_PhotometInterpret, or as
// palette or gray of BitsPerSample bits when SamplesPerPixel is 1. Writes
// the choices made back into BitsPerSample, SamplesPerPixel,
// TIFF_PhotometInterpret and TIFF_Compression.
void WriteTiff(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

}  // namespace murolux::tiff
