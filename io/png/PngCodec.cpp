/*
 * Entry points the front calls for PNG. Reading and writing go straight to ReadPng and WritePng,
 * and reading then marks PNG_Interlaced as filled.
 */
#include "io/png/PngCodec.h"

#include <png.h>

#include "io/TIOParamsVals.h"
#include "io/png/PngReader.h"
#include "io/png/PngWriter.h"

namespace murolux {

void IEReadPNG(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
               TProgressRec& progress) {
  ReadPng(data, size, bitmap, params, progress);
  params.MarkFilled("PNG_Interlaced");
}

void IEWritePNG(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  WritePng(out, bitmap, params, progress);
}

// Shorter input is refused before png_sig_cmp reads its eight bytes.
bool IETryPNG(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

}  // namespace murolux
