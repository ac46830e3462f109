// Feeds arbitrary bytes to each TIFF decompressor (LZW, Deflate, PackBits,
// the fax codings, LZMA, Zstandard and WebP blocks): the first byte picks the
// decoder, the next two the output length, whose buffer is exactly that long
// so that any write past it is caught.

#include <cstdint>
#include <vector>

#include "io/tiff/TiffDecompress.h"
#include "io/tiff/TiffFax.h"
#include "io/tiff/TiffWebP.h"

using namespace murolux;
using namespace murolux::tiff;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t which = data[0] % 10;
  const size_t outLen = size_t(data[1]) << 8 | data[2];
  const uint8_t* src = data + 3;
  const size_t srcLen = size - 3;
  std::vector<uint8_t> out(outLen);
  switch (which) {
    case 0:
      LzwDecode(src, srcLen, out.data(), outLen);
      break;
    case 1:
      InflateStrip(src, srcLen, out.data(), outLen);
      break;
    case 3:
    case 4:
    case 5:
    case 6: {
      // Fax rows of a width from the length's low bits, exactly as many bytes as they need.
      const int width = int(outLen % 2000) + 1;
      const size_t rowBytes = (size_t(width) + 7) / 8;
      const int rows = int(outLen / 2000) % 16 + 1;
      std::vector<uint8_t> page(rowBytes * size_t(rows));
      const tiff::TFaxCoding coding = which == 3   ? tiff::TFaxCoding::ModifiedHuffman
                                      : which == 6 ? tiff::TFaxCoding::Group4
                                                   : tiff::TFaxCoding::Group3;
      FaxDecode(coding, which == 5, src, srcLen, width, rows, page.data(), rowBytes);
      break;
    }
    case 7:
      LzmaDecodeStrip(src, srcLen, out.data(), outLen);
      break;
    case 8:
      ZstdDecodeStrip(src, srcLen, out.data(), outLen);
      break;
    case 9: {
      // A block of (low byte + 1) x (high byte + 1) pixels, RGBA when the
      // first byte's tens are odd, in rows exactly as long as they need.
      const int width = data[2] + 1, rows = data[1] + 1;
      const int samples = (data[0] / 10) % 2 != 0 ? 4 : 3;
      const size_t stride = size_t(width) * size_t(samples);
      std::vector<uint8_t> block(stride * size_t(rows));
      DecodeWebPBlock(src, srcLen, width, rows, samples, block.data(), stride);
      break;
    }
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
