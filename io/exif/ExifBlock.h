#pragma once
// The EXIF block of a JPEG APP1 segment ("Exif", 0, 0, then a TIFF
// structure) read into the EXIF fields and written from them, through the
// TIFF structure reader and writer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace murolux {

class TIOParamsVals;

// True when the data begin with "Exif" and a zero byte.
bool IsExifBlock(const uint8_t* data, size_t size);

// Fills the EXIF fields from the block: the first directory's EXIF tags, the
// EXIF and GPS directories with the maker note, the orientation (1 when
// absent), the resolution in dots per inch with DpiX and DpiY truncated from
// it (only when the block states one), and the thumbnail of the second
// directory into EXIF_Bitmap, turned upright (none larger than 400 pixels
// either way). False when the data are not an EXIF block or its first
// directory is damaged.
bool ReadExifBlock(std::span<const uint8_t> block, TIOParamsVals& params);

// The block for the EXIF fields, with EXIF_Bitmap as a JPEG thumbnail in a
// second directory when it is set and withThumbnail. Empty on failure.
std::vector<uint8_t> BuildExifBlock(const TIOParamsVals& params, bool withThumbnail);

}  // namespace murolux
