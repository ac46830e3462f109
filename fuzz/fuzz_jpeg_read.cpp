// Feeds arbitrary bytes to the JPEG reader, with the settings chosen by the
// last byte, and writes whatever it decoded back out with the markers it kept.

#include <cstdint>
#include <sstream>
#include <string>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/jpeg/JpegCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  TIEBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = knobs & 1;
  params.SetEnableAdjustOrientation(knobs & 2);
  params.SetJPEG_GetExifThumbnail(knobs & 4);
  params.JPEG_Scale = TIOJPEGScale((knobs >> 3) % 5);
  params.Width = params.Height = 16;
  bool aborting = false;
  std::string reason;
  TProgressRec progress;
  progress.Aborting = &aborting;
  progress.ErrorMessage = &reason;
  IEReadJPEG(data, size, bitmap, params, progress);
  if (aborting || bitmap.IsEmpty() || bitmap.Width() * int64_t(bitmap.Height()) > 1 << 20) return 0;

  std::ostringstream out;
  TProgressRec writing;
  writing.Aborting = &aborting;
  writing.ErrorMessage = &reason;
  IEWriteJPEG(out, bitmap, params, writing);
  return 0;
}
