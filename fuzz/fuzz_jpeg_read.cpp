// Feeds arbitrary bytes to the JPEG reader, with the settings chosen by the
// last byte, and writes whatever it decoded back out with the markers it kept.

#include <cstdint>
#include <sstream>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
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
  TFuzzProgress progress;
  IEReadJPEG(data, size, bitmap, params, progress.Rec);
  if (progress.Aborting || bitmap.IsEmpty() || bitmap.Width() * int64_t(bitmap.Height()) > 1 << 20) return 0;

  std::ostringstream out;
  IEWriteJPEG(out, bitmap, params, progress.Rec);
  return 0;
}
