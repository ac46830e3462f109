#pragma once
// The negative of an ie24RGB image: every channel v becomes 255 - v.

namespace murolux {

class TIEBitmap;

void Invert(TIEBitmap& Bitmap);

}  // namespace murolux
