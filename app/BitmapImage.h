#pragma once
// Exchange of pictures between the core's bitmaps and Qt images.

#include <QImage>

namespace murolux {
class TIEBitmap;
}

namespace murolux::app {

// The bitmap as a Qt image (colours converted to 24-bit RGB first, the alpha
// channel kept). A null image when the bitmap is empty or cannot be converted.
QImage ToQImage(const TIEBitmap& bitmap);

// Replaces dest by the picture: ie24RGB, plus an alpha channel when the
// image has one. False (dest unchanged) for a null or oversized image.
bool FromQImage(const QImage& image, TIEBitmap& dest);

}  // namespace murolux::app
