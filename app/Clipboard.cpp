/*
 * Reads and writes pictures on the system clipboard through QMimeData. Each picture is offered as
 * a standard image and, when it has one, as the raw serialisation under kRawMimeType. Reading
 * prefers that raw form and falls back to the standard image.
 */
#include "app/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "app/BitmapImage.h"
#include "image/TIEBitmap.h"
#include "proc/TImageProc.h"

namespace murolux::app {

bool PutOnClipboard(const TIEClipboardPicture& picture) {
  const QImage image = picture.Standard ? ToQImage(*picture.Standard) : QImage();
  if (image.isNull()) return false;
  // Ownership of the mime data passes to the clipboard with setMimeData, which is why it is not
  // freed here.
  auto* mime = new QMimeData;
  mime->setImageData(image);
  // Without the raw form the standard image still stands.
  const std::vector<uint8_t> raw = picture.Raw ? picture.Raw->SaveRAWToBuffer() : std::vector<uint8_t>();
  if (!raw.empty())
    mime->setData(kRawMimeType, QByteArray(reinterpret_cast<const char*>(raw.data()), qsizetype(raw.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
  return true;
}

std::unique_ptr<TIEBitmap> BitmapFromClipboard() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime) return nullptr;
  auto bitmap = std::make_unique<TIEBitmap>();
  if (mime->hasFormat(kRawMimeType)) {
    // Untrusted bytes: the loader validates every field.
    const QByteArray raw = mime->data(kRawMimeType);
    if (bitmap->LoadRAWFromBuffer(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size())) &&
        !bitmap->IsEmpty())
      return bitmap;
  }
  // A raw form that fails to load falls through to here with the same bitmap object, whose
  // contents FromQImage replaces only on success.
  if (mime->hasImage() && FromQImage(qvariant_cast<QImage>(mime->imageData()), *bitmap)) return bitmap;
  return nullptr;
}

}  // namespace murolux::app
