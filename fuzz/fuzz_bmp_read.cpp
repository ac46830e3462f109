// Feeds arbitrary bytes to the BMP reader, with the switches the last byte
// picks (native pixels, transparency, resource), and writes whatever it
// decoded back out.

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
  if (progress.Aborting || bitmap.IsEmpty()) return 0;

  // Palette and bilevel images go back out as RLE8 or RLE4 (bit 2) or 1 bit,
  // the rest as 24 or 32 bits: the quantizer would only slow the search down.
  const TIEPixelFormat format = bitmap.PixelFormat();
  params.SamplesPerPixel = format == TIEPixelFormat::ie24RGB ? 3 : 1;
  params.BitsPerSample = format == TIEPixelFormat::ie1g ? 1 : (switches & 4) != 0 ? 4 : 8;
  params.BMP_Compression = TIOBMPCompression::ioBMP_RLE;
  std::ostringstream out;
  IEWriteBMP(out, bitmap, params, progress.Rec);
  return 0;
}
