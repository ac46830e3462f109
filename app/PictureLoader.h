#pragma once
// Loads a picture file into a fresh bitmap, so that a failed load leaves the
// document untouched.

#include <QString>
#include <functional>
#include <memory>

namespace murolux {
class TIEBitmap;
}

namespace murolux::app {

struct TLoadedPicture {
  std::unique_ptr<TIEBitmap> Bitmap;  // null when the load failed
  int DpiX = 0, DpiY = 0;
  QString Error;  // why it failed
};

// keepProfile: the pixels as stored, not converted from their colour profile to sRGB.
// cancelled, when given, is asked at each progress report; true stops the load
// (the result then holds no picture).
TLoadedPicture LoadPicture(const QString& fileName, bool keepProfile, const std::function<void(int)>& progress,
                           const std::function<bool()>& cancelled = {});

}  // namespace murolux::app
