/*
 * Checks a WebP block's dimensions against the expected block, then has libwebp decode it as RGB
 * or RGBA straight into the caller's rows.
 */
#include "io/tiff/TiffWebP.h"

#include <webp/decode.h>

#include <climits>

namespace murolux::tiff {

bool DecodeWebPBlock(const uint8_t* src, size_t srcLen, int width, int rows, int samples, uint8_t* dst,
                     size_t stride) {
  int w = 0, h = 0;
  // libwebp takes the stride as an int, so a larger stride fails here; a size mismatch fails
  // before anything is written to dst.
  if (stride > INT_MAX || WebPGetInfo(src, srcLen, &w, &h) == 0 || w != width || h != rows) return false;
  const size_t size = stride * size_t(rows);
  const uint8_t* decoded = samples == 4 ? WebPDecodeRGBAInto(src, srcLen, dst, size, int(stride))
                                        : WebPDecodeRGBInto(src, srcLen, dst, size, int(stride));
  return decoded != nullptr;
}

}  // namespace murolux::tiff
