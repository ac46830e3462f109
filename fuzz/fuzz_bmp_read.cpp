// Feeds arbitrary bytes to the BMP reader, with the switches the last byte
// picks (native pixels, transparency, resource), and writes small images it
// decoded back out as RLE8.

#include <cstdint>
#include <sstream>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/bmp/BmpCodec.h"

using namespace murolux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIEBitmap bitmap;
  TIOParamsVals params;
  const uint8_t switches = size > 0 ? data[size - 1] : 0;
  params.IsNativePixelFormat = (switches & 1) != 0;
  params.BMP_HandleTransparency = (switches & 2) != 0;
  params.IsResource = (switches & 0x80) != 0 && (switches & 0x40) != 0;
  TFuzzProgress progress;
  IEReadBMP(data, size, bitmap, params, progress.Rec);
  // Writing back quantizes; big images would only slow the search down.
  if (progress.Aborting || bitmap.IsEmpty() || int64_t(bitmap.Width()) * bitmap.Height() > 65536) return 0;

  params.SamplesPerPixel = 1;
  params.BMP_Compression = TIOBMPCompression::ioBMP_RLE;
  std::ostringstream out;
  IEWriteBMP(out, bitmap, params, progress.Rec);
  return 0;
}
