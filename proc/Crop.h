#pragma once
// Cuts an image down to a rectangle.

namespace murolux {

class TIEBitmap;

// Keeps columns X..X+Width-1 and rows Y..Y+Height-1 (ie24RGB after, alpha kept).
// False, and Bitmap unchanged, when the rectangle is empty or not inside the image.
bool Crop(TIEBitmap& Bitmap, int X, int Y, int Width, int Height);

}  // namespace murolux
