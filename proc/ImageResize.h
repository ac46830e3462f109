#pragma once
// A new pixel size for an image, resampled with a filter.

#include "image/TResampleFilter.h"

namespace murolux {

class TIEBitmap;

// Bitmap (any format, read as ie24RGB; ie1g stays ie1g with the projection
// filters) resampled to Width x Height, its alpha channel alike. False, and
// Bitmap unchanged, for a size below 1 or beyond the core's limit.
bool ResizeImage(TIEBitmap& Bitmap, int Width, int Height, TResampleFilter Filter);

}  // namespace murolux
