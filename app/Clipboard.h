#pragma once
// The system clipboard for pictures: a standard image every program can
// paste, plus our raw serialisation that keeps pixel format, palette and alpha.

#include <QString>
#include <memory>

namespace murolux {
class TIEBitmap;
struct TIEClipboardPicture;
}  // namespace murolux

namespace murolux::app {

// MIME type of the raw serialisation ("MUROLUX RAW FORMAT").
inline const QString kRawMimeType = QStringLiteral("application/x-murolux-raw");

// Puts the engine's picture on the clipboard: the standard image, plus the
// raw form when the picture carries one. False when there is nothing to offer.
bool PutOnClipboard(const TIEClipboardPicture& picture);

// The picture on the clipboard: our raw form when present and valid, else
// any image; null when the clipboard holds no picture.
std::unique_ptr<TIEBitmap> BitmapFromClipboard();

}  // namespace murolux::app
