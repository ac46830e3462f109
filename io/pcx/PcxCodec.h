#pragma once
// PaintBrush PCX: 1-bit, 2- and 4-bit (packed or in bit planes), 8-bit with a
// 256-colour palette, 24-bit and 32-bit as 8-bit planes, raw or run-length encoded.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// 1 bit in one plane loads as ie1g (set bits white, the palette unused);
// everything else as ie24RGB, a fourth 8-bit plane as the alpha channel.
void IEReadPCX(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// The depth comes from BitsPerSample and SamplesPerPixel: 1 bit, 16 colours,
// 256 colours or 24 bits; PCX_Compression chooses run-length encoding.
void IEWritePCX(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// Manufacturer byte 10, a known encoding and a bit depth of 1, 2, 4 or 8.
bool IETryPCX(const uint8_t* data, size_t size);

}  // namespace murolux
