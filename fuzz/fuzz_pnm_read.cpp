// Feeds arbitrary bytes to the PNM/PAM reader, native or not as the last byte
// says, and writes whatever it decoded back out.

#include <cstdint>
#include <sstream>
#include <string>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/pnm/PNMCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIEBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = size > 0 && (data[size - 1] & 1);
  bool aborting = false;
  std::string reason;
  TProgressRec progress;
  progress.Aborting = &aborting;
  progress.ErrorMessage = &reason;
  IEReadPNM(data, size, bitmap, params, progress);
  if (aborting || bitmap.IsEmpty()) return 0;

  std::ostringstream out;
  TProgressRec writing;
  writing.Aborting = &aborting;
  writing.ErrorMessage = &reason;
  IEWritePNM(out, bitmap, params, writing);
  return 0;
}
