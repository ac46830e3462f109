#pragma once
// Run-length coding of BMP rows: RLE4 and RLE8 hold palette indexes, OS/2's
// RLE24 holds blue, green, red triplets.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/bmp/BmpFormat.h"

namespace murolux::bmp {

// Receives file row fileRow (0 is the first stored row) with one pixel per
// index byte (RLE4, RLE8) or per three bytes (RLE24). defined is null when the
// codes set every pixel of the row, else it holds 1 for each pixel they set.
// False stops the decoding.
using TRleRowFunction = std::function<bool(int fileRow, const uint8_t* pixels, const uint8_t* defined)>;

// Decodes data[0, size) and hands over every one of height rows exactly once,
// in order. Pixels the codes skip are 0 and not defined. Pixels of a run or
// literal that pass a row's right edge are dropped. Data that stops between
// codes ends the image; a code cut short, a delta past the image or pixels
// after the last row are faults.
bool DecodeRle(const uint8_t* data, size_t size, TEncoding encoding, int width, int height,
               const TRleRowFunction& row, std::string& error);

// Appends one row of indexes (one per byte) as RLE8 or RLE4 codes, ending with
// the end-of-line pair.
void EncodeRleRow(const uint8_t* indexes, int width, bool rle4, std::vector<uint8_t>& out);

}  // namespace murolux::bmp
