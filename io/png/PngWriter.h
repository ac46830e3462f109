#pragma once
// Encodes a TIEBitmap, with its alpha channel, as a PNG file.

#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// SamplesPerPixel and BitsPerSample of Params choose the kind: 1 x 1 bit
// gray, 1 x 8 palette (gray when the image is), 1 x 16 gray for ie16g, else
// RGB (RGBA when the alpha channel is not fully opaque). Failure sets the
// abort flag with a reason.
void WritePng(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

}  // namespace murolux
