#pragma once
// Mirrors an image, and its alpha channel, left-right or top-bottom.

#include <cstdint>

namespace murolux {

class TIEBitmap;

enum class TFlipDir : uint8_t { fdHorizontal, fdVertical };

// Every pixel format; the palette stays as it is.
void Flip(TIEBitmap& bitmap, TFlipDir dir);

}  // namespace murolux
