#include "io/exif/ExifOrientation.h"

#include "image/TIEBitmap.h"
#include "proc/Flip.h"
#include "proc/Rotate.h"

namespace murolux {

void ApplyExifOrientation(TIEBitmap& bitmap, int orientation) {
  // Rotate turns counter-clockwise for positive angles; 5 and 7 are the
  // quarter turns of 6 and 8 followed by a mirror.
  switch (orientation) {
    case 2:
      Flip(bitmap, TFlipDir::fdHorizontal);
      break;
    case 3:
      Rotate(bitmap, 180, false, clBlack);
      break;
    case 4:
      Flip(bitmap, TFlipDir::fdVertical);
      break;
    case 5:
      Rotate(bitmap, -90, false, clBlack);
      Flip(bitmap, TFlipDir::fdHorizontal);
      break;
    case 6:
      Rotate(bitmap, -90, false, clBlack);
      break;
    case 7:
      Rotate(bitmap, 90, false, clBlack);
      Flip(bitmap, TFlipDir::fdHorizontal);
      break;
    case 8:
      Rotate(bitmap, 90, false, clBlack);
      break;
    default:
      break;
  }
}

}  // namespace murolux
