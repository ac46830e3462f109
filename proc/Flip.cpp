/*
 * Mirrors a bitmap in place: a vertical flip swaps whole scanlines from the top and bottom
 * inwards, and a horizontal flip reverses each row, bit by bit for ie1g and pixel by pixel
 * otherwise. The alpha channel, when there is one, then gets the same flip.
 */
#include "proc/Flip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/TIEBitmap.h"

namespace murolux {

namespace {

// Bit x of an ie1g row is the 0x80 >> (x & 7) bit of byte x >> 3, so with width 10, x = 0 moves to
// 9, which is byte 1, mask 0x40. The caller's scratch vector is reused from row to row.
void ReverseBits(uint8_t* row, int width, std::vector<uint8_t>& scratch) {
  const size_t bytes = size_t(width + 7) / 8;
  scratch.assign(bytes, 0);
  for (int x = 0; x < width; ++x)
    if (row[x >> 3] & (0x80 >> (x & 7))) {
      const int to = width - 1 - x;
      scratch[size_t(to >> 3)] |= uint8_t(0x80 >> (to & 7));
    }
  // The padding bits of the last byte come out clear.
  std::memcpy(row, scratch.data(), bytes);
}

void ReversePixels(uint8_t* row, int width, int bytesPerPixel) {
  uint8_t tmp[8];
  // Swaps pixels from both ends towards the middle, so an odd width leaves the centre pixel where
  // it is. bytesPerPixel must fit tmp's 8 bytes.
  for (int a = 0, b = width - 1; a < b; ++a, --b) {
    uint8_t* pa = row + size_t(a) * size_t(bytesPerPixel);
    uint8_t* pb = row + size_t(b) * size_t(bytesPerPixel);
    std::memcpy(tmp, pa, size_t(bytesPerPixel));
    std::memcpy(pa, pb, size_t(bytesPerPixel));
    std::memcpy(pb, tmp, size_t(bytesPerPixel));
  }
}

}  // namespace

void Flip(TIEBitmap& bitmap, TFlipDir dir) {
  if (bitmap.IsEmpty()) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  if (dir == TFlipDir::fdVertical) {
    std::vector<uint8_t> tmp(size_t(bitmap.RowLen()));
    for (int a = 0, b = h - 1; a < b; ++a, --b) {
      std::memcpy(tmp.data(), bitmap.Scanline(a), tmp.size());
      std::memcpy(bitmap.Scanline(a), bitmap.Scanline(b), tmp.size());
      std::memcpy(bitmap.Scanline(b), tmp.data(), tmp.size());
    }
  } else if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) {
    std::vector<uint8_t> scratch;
    for (int y = 0; y < h; ++y) ReverseBits(bitmap.Scanline(y), w, scratch);
  } else {
    const int bpp = BytesPerPixelOf(bitmap.PixelFormat());
    for (int y = 0; y < h; ++y) ReversePixels(bitmap.Scanline(y), w, bpp);
  }
  if (bitmap.HasAlphaChannel()) Flip(*bitmap.AlphaChannel(), dir);
}

}  // namespace murolux
