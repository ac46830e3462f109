#pragma once
// Decodes a JPEG file held in memory into a TIEBitmap.

#include <cstddef>
#include <cstdint>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

struct TJpegReadOptions {
  bool ParamsOnly = false;   // fill Params from the header, decode no rows
  int MaxRows = -1;          // rows to decode, -1 for all
  bool ReadMetadata = true;  // IPTC, EXIF (with its thumbnail) and XMP from the markers
};

// Fills Params (size, colour space, resolution, markers, EXIF, XMP, IPTC,
// colour profile) and the bitmap. Failure sets the abort flag with a reason;
// rows decoded before an error stay in the bitmap. Returns the rows decoded.
int ReadJpeg(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress,
             const TJpegReadOptions& options = {});

}  // namespace murolux
