#pragma once
// The GIF codec as the front calls it: 87a and 89a files, animated or not.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Loads image GIF_ImageIndex. A file of one image gives that image alone (at
// GIF_XPos, GIF_YPos); in an animation frames 0 to GIF_ImageIndex are drawn in
// turn on a canvas as their disposal methods say, and the canvas is the
// result. Transparent pixels get alpha 0. ie1g for black-and-white tables, else
// ie24RGB, or ie8p with IsNativePixelFormat. Fails for an index past the last
// image.
void IEReadGIF(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// One image of 2^BitsPerSample colours (1 to 8 bits) built by the quantizer;
// an alpha channel reserves the last entry for transparency.
void IEWriteGIF(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// "GIF" followed by a version.
bool IETryGIF(const uint8_t* data, size_t size);

}  // namespace murolux
