/*
 * Loads a picture into a bitmap that the result owns, and hands it over only when the load
 * succeeded and the bitmap holds pixels; otherwise the result has no bitmap and carries a message.
 * Cancellation and progress share the reader's one progress callback.
 */
#include "app/PictureLoader.h"

#include "image/TIEBitmap.h"
#include "io/TImageIO.h"

namespace murolux::app {

TLoadedPicture LoadPicture(const QString& fileName, bool keepProfile, const std::function<void(int)>& progress,
                           const std::function<bool()>& cancelled) {
  TLoadedPicture result;
  auto bitmap = std::make_unique<TIEBitmap>();
  TImageIO io(bitmap.get());
  io.Params().KeepInputICCProfile = keepProfile;
  // The callback is installed only when someone listens; when cancelled() is true, that report is
  // not passed on to progress.
  if (progress || cancelled)
    io.SetOnProgress([&](void*, int percent) {
      if (cancelled && cancelled()) io.Cancel();
      else if (progress) progress(percent);
    });
  const TResult loaded = io.LoadFromFile(fileName.toStdString());
  if (!loaded || bitmap->IsEmpty()) {
    // When the reader gives no message, a fixed text keeps Error from being empty.
    result.Error = loaded.Message().empty() ? QStringLiteral("the file holds no picture")
                                            : QString::fromStdString(loaded.Message());
    return result;
  }
  result.DpiX = io.Params().DpiX();
  result.DpiY = io.Params().DpiY();
  result.Bitmap = std::move(bitmap);
  return result;
}

}  // namespace murolux::app
