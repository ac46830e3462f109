// Feeds arbitrary bytes to the PNM/PAM reader, native or not as the last byte
// says, and writes whatever it decoded back out.

#include <cstdint>
#include <sstream>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/pnm/PNMCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIEBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = size > 0 && (data[size - 1] & 1);
  TFuzzProgress progress;
  IEReadPNM(data, size, bitmap, params, progress.Rec);
  if (progress.Aborting || bitmap.IsEmpty()) return 0;

  std::ostringstream out;
  IEWritePNM(out, bitmap, params, progress.Rec);
  return 0;
}
