// Feeds arbitrary bytes to the PNG reader, with the settings chosen by the
// last byte, and writes whatever it decoded back out.

#include <cstdint>
#include <sstream>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/png/PngCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  TIEBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = knobs & 1;
  TFuzzProgress progress;
  IEReadPNG(data, size, bitmap, params, progress.Rec);
  if (progress.Aborting || bitmap.IsEmpty() || bitmap.Width() * int64_t(bitmap.Height()) > 1 << 20) return 0;

  // The palette and gray writers go through the quantizer; RGB otherwise.
  params.SamplesPerPixel = (knobs & 2) ? 1 : 3;
  params.BitsPerSample = (knobs & 4) ? 16 : (knobs & 8) ? 1 : 8;
  params.PNG_Interlaced = knobs & 16;
  std::ostringstream out;
  IEWritePNG(out, bitmap, params, progress.Rec);
  return 0;
}
