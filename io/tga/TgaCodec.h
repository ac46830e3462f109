#pragma once
// Truevision TGA: colour-mapped, true-colour and gray images (types 1, 2, 3 and
// their run-length forms 9, 10, 11), every origin, and the version 2
// extension area with its footer.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// 1-bit files load as ie1g, the others as ie24RGB; alpha (32-bit pixels,
// 32-bit colour-map entries, 16-bit gray with alpha) goes to the alpha
// channel unless every alpha value is 0.
void IEReadTGA(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// The depth comes from SamplesPerPixel and BitsPerSample (1 bit, 16 colours,
// 256 colours or, with TGA_GrayLevel, 256 gray levels), else 24 bits, or 32
// bits when the image has an alpha channel. 16 colours are stored as 8-bit
// indices into a 16-entry map, which other programs read. TGA_Compressed
// chooses run-length encoding except for 1 and 32 bits, where the write turns
// it off.
void IEWriteTGA(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// A header that names a known image type and depth and a non-empty size.
bool IETryTGA(const uint8_t* data, size_t size);

}  // namespace murolux
