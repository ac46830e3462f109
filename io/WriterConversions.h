#pragma once
// Working copies that codecs make of a bitmap in another format.

#include <memory>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

// True when the bitmap has an alpha channel with any value below 255.
bool HasTransparency(const TIEBitmap& bitmap);

// A copy converted to format; empty when that fails.
std::unique_ptr<TIEBitmap> Converted(TIEBitmap& source, TIEPixelFormat format);

// A two-colour image as ie1g with the darker colour 0; empty otherwise.
std::unique_ptr<TIEBitmap> TwoColorsAsBits(const TIEBitmap& source);

}  // namespace murolux
