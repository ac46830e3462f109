#pragma once
// Writes TIFF structures: a bitmap as one image of a new file, an image added
// to an existing file, or a directory of tags alone (the EXIF block of a
// JPEG file). Little-endian unless TIFF_ByteOrder asks for big-endian;
// BigTIFF when TIFF_BigTIFF asks for it or a classic file could pass 4 GiB.
// An image added to a file follows that file's byte order and layout.

#include <cstdint>
#include <iosfwd>
#include <span>

namespace murolux {
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;
}  // namespace murolux

namespace murolux::tiff {

// ie1g, ie8g, ie16g, ie8p, ie48RGB and ieCMYK keep their depth; other
// bitmaps go through ie24RGB as RGB (with a partly transparent alpha channel
// as a fourth sample), CMYK or CIELab by TIFF_PhotometInterpret, or as
// palette or gray of BitsPerSample bits when SamplesPerPixel is 1. Writes
// the choices made back into BitsPerSample, SamplesPerPixel,
// TIFF_PhotometInterpret and TIFF_Compression. With EXIF_HasEXIFData the
// EXIF and GPS directories go along.
void WriteTiff(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// Whether a file must be BigTIFF: an image of height rows of rowBytes coded
// by compression (a tag value), at the coding's worst, with tagBytes of tag
// data, could pass 4 GiB.
bool NeedsBigTiff(uint32_t compression, uint64_t rowBytes, int height, uint64_t tagBytes);

// One directory of the descriptive tags (with EXIF_HasEXIFData the EXIF
// tags and directories) and no image.
void WriteTiffTags(std::ostream& out, const TIOParamsVals& params, TProgressRec& progress);

// The TIFF structure starting where the stream stands gets the bitmap as
// image TIFF_ImageIndex (the last when the index is past the end). Returns
// the number of images after it, 0 on failure (not a TIFF structure,
// directories in a loop, a write error).
int AppendTiff(std::iostream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// As AppendTiff, for an image already coded as a JPEG stream, stored as
// old-style JPEG interchange (the thumbnail of an EXIF block).
int AppendTiffJpegInterchange(std::iostream& stream, std::span<const uint8_t> jpeg, const TIOParamsVals& params,
                              TProgressRec& progress);

}  // namespace murolux::tiff
