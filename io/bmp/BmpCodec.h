#pragma once
// Windows and OS/2 bitmaps (BMP, DIB, RLE): every header version from OS/2
// 1.x to Windows V5, 1 to 32 bits per pixel, RLE4, RLE8, OS/2 RLE24 and bit
// fields with or without alpha.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// 1-bit files with a black and white palette load as ie1g; palette files load
// as ie24RGB, or as ie8p with IsNativePixelFormat; the rest as ie24RGB. An
// alpha mask gives an alpha channel, and so does the fourth byte of 32-bit
// pixels with BMP_HandleTransparency, unless every alpha value is 0 or every
// one 255. IsResource: the data starts at the bitmap header.
void IEReadBMP(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// BitsPerSample 1 or 4 give 1 or 4 bits per pixel; else SamplesPerPixel 1 gives
// 8 bits; else 32 bits with an alpha channel and 24 without. Palettes come from
// the quantizer. BMP_Compression RLE compresses 4 and 8 bits; BMP_Version picks
// the header (OS/2 1.x, Windows 3.x, OS/2 2.x).
void IEWriteBMP(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// "BM" followed by a known header size.
bool IETryBMP(const uint8_t* data, size_t size);

}  // namespace murolux
