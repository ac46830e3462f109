// Feeds arbitrary bytes to each TIFF decompressor: the first byte picks the
// decoder, the next two the output length, whose buffer is exactly that
// long so that any write past it is caught.

#include <cstdint>
#include <vector>

#include "io/tiff/TiffDecompress.h"

using namespace murolux::tiff;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t which = data[0] % 3;
  const size_t outLen = size_t(data[1]) << 8 | data[2];
  const uint8_t* src = data + 3;
  const size_t srcLen = size - 3;
  std::vector<uint8_t> out(outLen);
  switch (which) {
    case 0: LzwDecode(src, srcLen, out.data(), outLen); break;
    case 1: InflateStrip(src, srcLen, out.data(), outLen); break;
    default: {
      // Rows of a strip, as the reader decodes them.
      const size_t rowLen = outLen / 4 + 1;
      std::vector<uint8_t> row(rowLen);
      const uint8_t* p = src;
      for (int r = 0; r < 4; ++r) PackBitsDecodeRow(p, src + srcLen, row.data(), rowLen);
      break;
    }
  }
  return 0;
}
