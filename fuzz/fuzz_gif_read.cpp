// Feeds arbitrary bytes to the GIF reader, with the frame and settings chosen
// by the last byte, and writes whatever it decoded back out.

#include <cstdint>
#include <sstream>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/gif/GifCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  TIEBitmap bitmap;
  TIOParamsVals params;
  // Turning a composed animation back into a palette runs the quantizer, slow
  // on the large pictures long inputs can describe: native loads for short ones.
  params.IsNativePixelFormat = (knobs & 1) && size < 256;
  params.SetGIF_ImageIndex((knobs >> 1) & 3);
  TFuzzProgress progress;
  IEReadGIF(data, size, bitmap, params, progress.Rec);
  if (progress.Aborting || bitmap.IsEmpty() || bitmap.Width() * int64_t(bitmap.Height()) > 1 << 16) return 0;

  params.BitsPerSample = 1 + ((knobs >> 3) & 7);
  params.GIF_Interlaced = knobs & 64;
  std::ostringstream out;
  IEWriteGIF(out, bitmap, params, progress.Rec);
  return 0;
}
