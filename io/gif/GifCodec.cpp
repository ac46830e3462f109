/*
 * Connects the GIF codec front to its writer and recognises GIF data by signature.
 */
#include "io/gif/GifCodec.h"

#include <cstring>

#include "io/gif/GifWriter.h"

namespace murolux {

void IEWriteGIF(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  WriteGif(out, bitmap, params, progress);
}

bool IETryGIF(const uint8_t* data, size_t size) {
  // Accepts only "GIF87a" and "GIF89a".
  return size >= 6 && std::memcmp(data, "GIF8", 4) == 0 && (data[4] == '7' || data[4] == '9') && data[5] == 'a';
}

}  // namespace murolux
