#include "app/PictureLoader.h"

#include "image/TIEBitmap.h"
#include "io/TImageIO.h"

namespace murolux::app {

TLoadedPicture LoadPicture(const QString& fileName, bool keepProfile, const std::function<void(int)>& progress) {
  TLoadedPicture result;
  auto bitmap = std::make_unique<TIEBitmap>();
  TImageIO io(bitmap.get());
  io.Params().KeepInputICCProfile = keepProfile;
  if (progress) io.SetOnProgress([&progress](void*, int percent) { progress(percent); });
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
