#include "proc/Grayscale.h"

#include "image/TIEBitmap.h"

namespace murolux {

// Replaces each pixel's three bytes with the one gray level GrayOf gives for them, stepping three
// bytes per pixel.
void Grayscale(TIEBitmap& Bitmap) {
  for (int y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* p = Bitmap.Scanline(y);
    for (int x = 0; x < Bitmap.Width(); ++x, p += 3) {
      // Scanlines hold B, G, R.
      const uint8_t g = uint8_t(GrayOf(p[2], p[1], p[0]));
      p[0] = p[1] = p[2] = g;
    }
  }
}

}  // namespace murolux
