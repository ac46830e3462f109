#pragma once
// Encoders of the general-purpose TIFF compressions and the horizontal
// predictor, appending to a byte buffer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace murolux::tiff {

// One row of PackBits: runs of 4 to 128 equal bytes as runs, the rest as
// literals of at most 128 bytes.
void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out);

// TIFF LZW of one strip (most significant bit first, early change): a Clear
// code first, End of Information last, Clear again whenever the table fills.
void LzwEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out);

// A zlib stream of one strip at level 0 (fastest), 1 (default) or 2 (best).
bool DeflateEncode(const uint8_t* data, size_t n, int level, std::vector<uint8_t>& out);

// Horizontal differencing of one row of 8-bit samples, right to left.
void ApplyPredictor8(uint8_t* row, size_t pixels, int samples);

}  // namespace murolux::tiff
