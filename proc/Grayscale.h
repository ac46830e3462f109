#pragma once
// Every pixel of an ie24RGB image becomes its gray level, kept as RGB.

namespace murolux {

class TIEBitmap;

void Grayscale(TIEBitmap& Bitmap);

}  // namespace murolux
