#pragma once
// Encodes a TIEBitmap as a JPEG file.

#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Brings the marker list of Params up to date before a save: the Photoshop
// resolution, the IPTC block, the EXIF block built from the EXIF fields, XMP.
void PrepareJpegSave(TIOParamsVals& params);

// Writes with the JPEG_ settings of Params and its markers. Failure (a
// library error, a stream that refuses bytes, a marker too long for one
// segment) sets the abort flag with a reason.
void WriteJpeg(std::ostream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

}  // namespace murolux
