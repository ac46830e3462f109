#pragma once
// TIFF files: little- and big-endian, classic and BigTIFF, strips and tiles,
// several images per file (ImageIndex picks one, ImageCount reports how many).

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Bilevel images load as ie1g; everything else as ie24RGB, or with
// IsNativePixelFormat as ie8p / ie8g / ie16g / ieCMYK / ie48RGB where the
// data fit. Extra samples marked as alpha go to the alpha channel. With
// TIFF_GetTile >= 0 only that tile is read, whole, as an image of
// TileWidth x TileLength.
void IEReadTIFF(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress);

// Uncompressed, LZW, PackBits, Deflate, LZMA, Zstandard or (1-bit images) a
// CCITT coding by TIFF_Compression; BigTIFF by TIFF_BigTIFF or when the file could pass
// 4 GiB; see WriteTiff.
void IEWriteTIFF(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// "II*\0" or "MM\0*", or "II+\0" or "MM\0+" for BigTIFF.
bool IETryTIFF(const uint8_t* data, size_t size);

}  // namespace murolux
