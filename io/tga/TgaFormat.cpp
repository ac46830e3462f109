/*
 * Converts the 18-byte TGA header between its little-endian file layout and THeader, and checks a
 * decoded header before the reader relies on it. DecodeHeader and EncodeHeader use the same byte
 * offsets for every field, so a header encoded and then decoded comes back unchanged; CheckHeader
 * is meant to run on what DecodeHeader produced.
 */
#include "io/tga/TgaFormat.h"

#include "io/LittleEndian.h"

namespace murolux::tga {

bool DecodeHeader(const uint8_t* data, size_t size, THeader& h) {
  if (size < kHeaderSize) return false;
  h.IdLength = data[0];
  h.ColorMapType = data[1];
  h.ImageType = data[2];
  h.MapFirst = GetLE16(data + 3);
  h.MapLength = GetLE16(data + 5);
  h.MapEntryBits = data[7];
  h.XOrigin = GetLE16(data + 8);
  h.YOrigin = GetLE16(data + 10);
  h.Width = GetLE16(data + 12);
  h.Height = GetLE16(data + 14);
  h.Depth = data[16];
  h.Descriptor = data[17];
  return true;
}

bool CheckHeader(const THeader& h, std::string& error) {
  const uint8_t base = h.BaseType();
  // BaseType strips bit 8, so the base must then be 1 to 3: type 10 (run-length true colour) has
  // base 2 and passes, while 0, 4 and 12 fail.
  if (base < kColorMapped || base > kGray || (h.ImageType & ~(kCompressedType | 3)) != 0) {
    error = "unsupported TGA image type " + std::to_string(h.ImageType);
    return false;
  }
  switch (h.Depth) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      error = "unsupported TGA pixel depth " + std::to_string(h.Depth);
      return false;
  }
  if (h.ColorMapType > 1) {
    error = "unknown TGA colour map type " + std::to_string(h.ColorMapType);
    return false;
  }
  // Refusing a zero width or height here means later row and size arithmetic always works on at
  // least one pixel.
  if (h.Width == 0 || h.Height == 0) {
    error = "empty image";
    return false;
  }
  return true;
}

std::array<uint8_t, kHeaderSize> EncodeHeader(const THeader& h) {
  std::array<uint8_t, kHeaderSize> b{};
  b[0] = h.IdLength;
  b[1] = h.ColorMapType;
  b[2] = h.ImageType;
  PutLE16(&b[3], h.MapFirst);
  PutLE16(&b[5], h.MapLength);
  b[7] = h.MapEntryBits;
  PutLE16(&b[8], h.XOrigin);
  PutLE16(&b[10], h.YOrigin);
  PutLE16(&b[12], h.Width);
  PutLE16(&b[14], h.Height);
  b[16] = h.Depth;
  b[17] = h.Descriptor;
  return b;
}

}  // namespace murolux::tga
