#pragma once
// WebP-compressed TIFF strips and tiles: each block is a WebP image of its
// own, of the block's width and rows, with 3 (RGB) or 4 (RGBA) samples of
// 8 bits.

#include <cstddef>
#include <cstdint>

namespace murolux::tiff {

// Decodes the block into rows stride bytes apart. False when the data are
// damaged or hold an image of another size than width x rows.
bool DecodeWebPBlock(const uint8_t* src, size_t srcLen, int width, int rows, int samples, uint8_t* dst,
                     size_t stride);

}  // namespace murolux::tiff
