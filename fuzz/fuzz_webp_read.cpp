// Feeds arbitrary bytes to the WebP reader, with the frame asked for chosen by
// the last byte, and writes whatever it decoded back out losslessly.

#include <webp/decode.h>

#include <cstdint>
#include <sstream>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/webp/WebPCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  // Large canvases are legal (a few bytes can describe one) and only cost
  // memory beyond the fuzzer's limit.
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) == VP8_STATUS_OK &&
      int64_t(features.width) * features.height > 1 << 22)
    return 0;
  TIEBitmap bitmap;
  TIOParamsVals params;
  params.SetImageIndex(knobs & 3);
  TFuzzProgress progress;
  IEReadWebP(data, size, bitmap, params, progress.Rec);
  if (progress.Aborting || bitmap.IsEmpty() || bitmap.Width() * int64_t(bitmap.Height()) > 1 << 16) return 0;
  params.WEBP_Lossless = knobs & 4;
  params.WEBP_Method = 0;
  std::ostringstream out;
  IEWriteWebP(out, bitmap, params, progress.Rec);
  return 0;
}
