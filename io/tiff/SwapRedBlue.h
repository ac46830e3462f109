#pragma once
// TIFF stores 24-bit pixels red first, the bitmap blue first: the same byte
// swap serves reading and writing.

#include <cstddef>
#include <cstdint>

namespace murolux::tiff {

// Swaps the first and third byte of each 3-byte pixel from src into dst; src
// and dst may be the same buffer.
void SwapRedBlue24(const uint8_t* src, uint8_t* dst, size_t pixels);

}  // namespace murolux::tiff
