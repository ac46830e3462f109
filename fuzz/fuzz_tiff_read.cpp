// Feeds arbitrary bytes to the TIFF reader, native or not, upright or not and
// at the page the last byte says.

#include <cstdint>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/tiff/TiffCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  TIEBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = knobs & 1;
  params.TIFF_EnableAdjustOrientation = knobs & 2;
  params.SetImageIndex((knobs >> 2) & 3);
  params.TIFF_SubIndex = (knobs & 16) ? 0 : -1;
  TFuzzProgress progress;
  IEReadTIFF(data, size, bitmap, params, progress.Rec);
  return 0;
}
