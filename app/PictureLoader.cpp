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
  if (progress || cancelled)
    io.SetOnProgress([&](void*, int percent) {
      // The codecs stop at their abort flag.
      if (cancelled && cancelled())
        io.SetAborting(true);
      else if (progress)
        progress(percent);
    });
  io.LoadFromFile(fileName.toStdString());
  if (io.Aborting() || bitmap->IsEmpty()) {
    result.Error = io.ErrorMessage().empty() ? QStringLiteral("the file holds no picture")
                                             : QString::fromStdString(io.ErrorMessage());
    return result;
  }
  result.DpiX = io.Params().DpiX();
  result.DpiY = io.Params().DpiY();
  result.Bitmap = std::move(bitmap);
  return result;
}

}  // namespace murolux::app
