#include "proc/Invert.h"

#include "image/TIEBitmap.h"

namespace murolux {

// Replaces every byte of the first Width * 3 bytes of each scanline with 255 minus it, three bytes
// per pixel.
void Invert(TIEBitmap& Bitmap) {
  const int bytes = Bitmap.Width() * 3;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* p = Bitmap.Scanline(y);
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(255 - p[i]);
  }
}

}  // namespace murolux
