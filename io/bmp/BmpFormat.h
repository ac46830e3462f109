#pragma once
// What a BMP file's headers say, shared by the reader and the writer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "io/LittleEndian.h"
#include "io/TIOParamsVals.h"

namespace murolux::bmp {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2 1.x
constexpr uint32_t kInfoHeaderSize = 40;  // Windows 3.x
constexpr uint32_t kOS2V2HeaderSize = 64;

// How the pixel data is stored, whatever the header version calls it.
enum class TEncoding : uint8_t { Rgb, Rle8, Rle4, Rle24, BitFields };

struct THeader {
  uint32_t HeaderSize = 0;
  TIOBMPVersion Version = TIOBMPVersion::ioBMP_BM3;
  int Width = 0;
  int Height = 0;
  bool TopDown = false;
  int BitCount = 0;
  TEncoding Encoding = TEncoding::Rgb;
  int32_t XPelsPerMeter = 0;  // 0 when the header has none
  int32_t YPelsPerMeter = 0;
  // Red, green, blue and alpha masks for BitFields (alpha 0 when absent).
  std::array<uint32_t, 4> Masks{};
  // The colours the file defines (never more than 2^BitCount are kept).
  std::vector<TRGB> Palette;
  // An ICC profile embedded after a V5 header: where it lies in the data (size 0: none).
  size_t ProfileOffset = 0;
  size_t ProfileSize = 0;
  size_t PixelOffset = 0;  // first byte of the pixel data
  size_t RowBytes = 0;     // one stored row, padded to four bytes (uncompressed)

  bool Indexed() const { return BitCount <= 8; }
};

// Reads and checks the headers, the masks and the colour table. Every size,
// offset and count is checked against the data's length and the global limits;
// for uncompressed data the whole raster must be present. withoutFileHeader:
// the data starts at the bitmap header (a resource). False with a reason on any
// fault or on a variant that is not decoded.
bool ParseHeader(const uint8_t* data, size_t size, bool withoutFileHeader, THeader& header, std::string& error);

}  // namespace murolux::bmp
