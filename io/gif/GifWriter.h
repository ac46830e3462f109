#pragma once
// Writes a bitmap as a GIF file of one image.

#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

void WriteGif(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

}  // namespace murolux
