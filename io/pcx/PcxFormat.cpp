/*
 * Parses and builds the 128-byte PCX header, sorting its bit depth and plane count into one of the
 * layouts the reader decodes. ParseHeader checks the fields in turn and returns the first fault as
 * text. EncodeHeader writes the same fields at the same offsets.
 */
#include "io/pcx/PcxFormat.h"

#include "image/Limits.h"
#include "io/LittleEndian.h"

namespace murolux::pcx {

namespace {

// 8 bits allow 1, 3 or 4 planes. 1, 2 or 4 bits allow any plane count whose product with the bits
// is at most 4, such as 1 bit in 4 planes for 16 colours or 2 bits in 2 planes. Only 1 bit in 1
// plane is Mono.
bool LayoutOf(const THeader& h, TLayout& layout) {
  const int bits = h.BitsPerPixel, planes = h.Planes;
  if (bits == 8) {
    if (planes == 1) layout = TLayout::Palette256;
    else if (planes == 3) layout = TLayout::RGB;
    else if (planes == 4) layout = TLayout::RGBA;
    else return false;
    return true;
  }
  if (bits != 1 && bits != 2 && bits != 4) return false;
  if (planes < 1 || bits * planes > 4) return false;
  layout = bits == 1 && planes == 1 ? TLayout::Mono : TLayout::Indexed;
  return true;
}

}  // namespace

bool ParseHeader(const uint8_t* data, size_t size, THeader& h, TLayout& layout, std::string& error) {
  if (size < kHeaderSize) {
    error = "file shorter than the PCX header";
    return false;
  }
  if (data[0] != kManufacturer) {
    error = "not a PCX file";
    return false;
  }
  h.Version = data[1];
  h.Encoding = data[2];
  h.BitsPerPixel = data[3];
  h.XMin = GetLE16(data + 4);
  h.YMin = GetLE16(data + 6);
  h.XMax = GetLE16(data + 8);
  h.YMax = GetLE16(data + 10);
  h.DpiX = GetLE16(data + 12);
  h.DpiY = GetLE16(data + 14);
  for (int i = 0; i < 16; ++i) {
    const uint8_t* e = data + 16 + 3 * i;
    // The file stores red, green, blue, while TRGB's members run blue, green, red, so the indices
    // are reversed.
    h.Palette[size_t(i)] = TRGB{e[2], e[1], e[0]};
  }
  h.Planes = data[65];
  h.BytesPerLine = GetLE16(data + 66);
  h.PaletteInfo = GetLE16(data + 68);

  if (h.Encoding > 1) {
    error = "unknown PCX encoding " + std::to_string(h.Encoding);
    return false;
  }
  if (!LayoutOf(h, layout)) {
    error = "unsupported PCX layout: " + std::to_string(h.BitsPerPixel) + " bits in " + std::to_string(h.Planes) +
            " planes";
    return false;
  }
  // XMax and YMax are inclusive: XMin 0 and XMax 639 give a width of 640.
  if (h.XMax < h.XMin || h.YMax < h.YMin) {
    error = "the image's end lies before its start";
    return false;
  }
  if (!ImageSizeAllowed(h.Width(), h.Height())) {
    error = "image size " + std::to_string(h.Width()) + " x " + std::to_string(h.Height()) + " is too large";
    return false;
  }
  // Each plane's line must hold the width times the bits per pixel: a 100-pixel line at 4 bits
  // needs 400 bits, so BytesPerLine must be at least 50.
  if (int64_t(h.BytesPerLine) * 8 < int64_t(h.Width()) * h.BitsPerPixel) {
    error = "bytes per line " + std::to_string(h.BytesPerLine) + " too few for a width of " +
            std::to_string(h.Width());
    return false;
  }
  return true;
}

std::array<uint8_t, kHeaderSize> EncodeHeader(const THeader& h) {
  // The array is value-initialised, so the bytes no field covers, byte 64 and bytes 70 to 127, are
  // written as zero.
  std::array<uint8_t, kHeaderSize> b{};
  b[0] = kManufacturer;
  b[1] = h.Version;
  b[2] = h.Encoding;
  b[3] = h.BitsPerPixel;
  PutLE16(&b[4], h.XMin);
  PutLE16(&b[6], h.YMin);
  PutLE16(&b[8], h.XMax);
  PutLE16(&b[10], h.YMax);
  PutLE16(&b[12], h.DpiX);
  PutLE16(&b[14], h.DpiY);
  for (int i = 0; i < 16; ++i) {
    const TRGB c = h.Palette[size_t(i)];
    b[size_t(16 + 3 * i)] = c.r;
    b[size_t(17 + 3 * i)] = c.g;
    b[size_t(18 + 3 * i)] = c.b;
  }
  b[65] = h.Planes;
  PutLE16(&b[66], h.BytesPerLine);
  PutLE16(&b[68], h.PaletteInfo);
  return b;
}

}  // namespace murolux::pcx
