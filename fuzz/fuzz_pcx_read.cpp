// Feeds arbitrary bytes to the PCX reader and writes whatever small image it
// decoded back out, at the depth and compression the read reported.

#include <cstdint>
#include <sstream>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/pcx/PcxCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIEBitmap bitmap;
  TIOParamsVals params;
  TFuzzProgress progress;
  IEReadPCX(data, size, bitmap, params, progress.Rec);
  // Writing back quantizes palette depths, which on large images would slow
  // the search down without reaching new code.
  if (progress.Aborting || bitmap.IsEmpty() || int64_t(bitmap.Width()) * bitmap.Height() > 65536) return 0;

  std::ostringstream out;
  IEWritePCX(out, bitmap, params, progress.Rec);
  return 0;
}
