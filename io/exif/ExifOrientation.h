#pragma once
// Turns a decoded image upright according to its EXIF orientation (1..8).

namespace murolux {

class TIEBitmap;

void ApplyExifOrientation(TIEBitmap& bitmap, int orientation);

}  // namespace murolux
