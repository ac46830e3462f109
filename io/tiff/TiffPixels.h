#pragma once
// Decodes the strips or tiles of one TIFF image into a bitmap.

#include <cstddef>
#include <cstdint>

#include "image/IETypes.h"

namespace murolux {
class TIEBitmap;
struct TProgressRec;
}  // namespace murolux

namespace murolux::tiff {

struct TTiffImage;

// The bitmap format an image loads as.
TIEPixelFormat TiffTargetFormat(const TTiffImage& img, bool native);

// Decodes every strip or tile of img from data[0, size) into bitmap, which is
// already allocated at the image size in TiffTargetFormat; alpha, when given,
// is the bitmap's alpha channel. With tile >= 0 only that tile is decoded,
// whole, into a bitmap of the tile's size. Fails through progress.
void DecodeTiffPixels(const TTiffImage& img, const uint8_t* data, size_t size, TIEBitmap& bitmap, TIEBitmap* alpha,
                      TProgressRec& progress, int tile = -1);

}  // namespace murolux::tiff
