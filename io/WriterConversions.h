#pragma once
// Copies a writer makes when a file cannot hold the image's own pixel format;
// the image itself is never changed.

#include <memory>
#include <optional>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

// source converted to format; null when the copy could not be made.
std::unique_ptr<TIEBitmap> ConvertedCopy(TIEBitmap& source, TIEPixelFormat format);

// An image of exactly two colours as 1 bit, the darker colour 0 and the
// brighter 1, so readers that show 1 as white keep the picture's polarity.
struct TTwoColorBits {
  std::unique_ptr<TIEBitmap> Bits;  // ie1g
  TRGB Dark, Bright;
};
// Empty when the image has one colour or more than two, or no copy could be made.
std::optional<TTwoColorBits> TwoColorsAsBits(const TIEBitmap& source);

}  // namespace murolux
