#pragma once
// Copies a writer makes when a file cannot hold the image's own pixel format;
// the image itself is never changed.

#include <memory>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

// True when the bitmap has an alpha channel with any value below 255.
bool HasTransparency(const TIEBitmap& bitmap);

// source converted to format; null when the copy could not be made.
std::unique_ptr<TIEBitmap> ConvertedCopy(TIEBitmap& source, TIEPixelFormat format);

// The image in the pixel format a writer stores: the image itself when it has
// that format, else a copy. An image of exactly two colours becomes 1 bit with
// the darker colour 0 and the brighter 1 (so readers that show 1 as white keep
// its polarity); any other image is converted.
struct TWriterSource {
  const TIEBitmap* Bitmap = nullptr;  // null when no copy could be made
  std::unique_ptr<TIEBitmap> Copy;
  TRGB Color0{}, Color1{255, 255, 255};  // ie1g: the colours of bits 0 and 1
};
TWriterSource WriterSource(TIEBitmap& bitmap, TIEPixelFormat format);

}  // namespace murolux
