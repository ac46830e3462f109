/*
 * Copies pictures between the core's TIEBitmap and QImage row by row. The core's ie24RGB rows use
 * the same byte layout as Qt's BGR888, and a separate alpha bitmap maps to an Alpha8 mask. Each
 * direction builds its result aside and gives a null image or false on any failed allocation or
 * conversion.
 */
#include "app/BitmapImage.h"

#include <cstring>
#include <memory>

#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux::app {

namespace {

// Row by row, since the bitmap's rows need not be contiguous.
void CopyRowsOut(const TIEBitmap& source, QImage& dest, int bytesPerRow) {
  for (int y = 0; y < source.Height(); ++y) std::memcpy(dest.scanLine(y), source.Scanline(y), size_t(bytesPerRow));
}

void CopyRowsIn(const QImage& source, TIEBitmap& dest, int bytesPerRow) {
  for (int y = 0; y < dest.Height(); ++y)
    std::memcpy(dest.Scanline(y), source.constScanLine(y), size_t(bytesPerRow));
}

}  // namespace

QImage ToQImage(const TIEBitmap& bitmap) {
  if (bitmap.IsEmpty()) return {};
  const TIEBitmap* rgb = &bitmap;
  std::unique_ptr<TIEBitmap> converted;
  // Other pixel formats go through a temporary 24-bit copy, and the source bitmap is left as it
  // is.
  if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) {
    converted = std::make_unique<TIEBitmap>(bitmap.Width(), bitmap.Height(), TIEPixelFormat::ie24RGB);
    if (converted->IsEmpty() || !converted->CopyAndConvertFormat(const_cast<TIEBitmap&>(bitmap))) return {};
    rgb = converted.get();
  }
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
  if (image.isNull()) return {};
  // Three bytes per pixel, so a 100-pixel row copies 300 bytes and any padding at the row ends is
  // not copied.
  CopyRowsOut(*rgb, image, bitmap.Width() * 3);
  if (const TIEBitmap* alpha = bitmap.AlphaChannelIfAny(); alpha && !alpha->IsEmpty()) {
    QImage mask(alpha->Width(), alpha->Height(), QImage::Format_Alpha8);
    if (mask.isNull()) return {};
    CopyRowsOut(*alpha, mask, alpha->Width());
    // The mask's bytes become the alpha of each pixel, so a bitmap with an alpha channel comes
    // back as ARGB32 and not as BGR888.
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.setAlphaChannel(mask);
  }
  return image;
}

bool FromQImage(const QImage& image, TIEBitmap& dest) {
  if (image.isNull() || !ImageSizeAllowed(image.width(), image.height())) return false;
  const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
  TIEBitmap result(rgb.width(), rgb.height(), TIEPixelFormat::ie24RGB);
  if (result.IsEmpty()) return false;
  CopyRowsIn(rgb, result, rgb.width() * 3);
  if (image.hasAlphaChannel()) {
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    TIEBitmap* channel = result.AlphaChannel();
    // A channel of another width fails the whole call before any row is copied, and dest is not
    // touched.
    if (!channel || channel->Width() != alpha.width()) return false;
    CopyRowsIn(alpha, *channel, alpha.width());
    channel->SyncFull();
  }
  // Assigned only after every step has succeeded, so any earlier return leaves dest as it was.
  dest.Assign(result);
  return true;
}

}  // namespace murolux::app
