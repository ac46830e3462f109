#include "proc/Crop.h"

#include "image/TIEBitmap.h"
#include "proc/CanvasSize.h"

namespace murolux {

bool Crop(TIEBitmap& Bitmap, int X, int Y, int Width, int Height) {
  if (X < 0 || Y < 0 || Width < 1 || Height < 1 || X > Bitmap.Width() - Width || Y > Bitmap.Height() - Height)
    return false;
  // The whole canvas is covered by old pixels, so no fill shows.
  return PlaceOnCanvas(Bitmap, Width, Height, -X, -Y, clWhite);
}

}  // namespace murolux
