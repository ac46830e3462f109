#pragma once
// The PCX file header, shared by the reader and the writer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/IETypes.h"

namespace murolux::pcx {

constexpr size_t kHeaderSize = 128;
constexpr uint8_t kManufacturer = 10;
// An 8-bit single-plane file ends with this byte and 256 red, green, blue entries.
constexpr uint8_t kPaletteMarker = 12;
constexpr size_t kPaletteSize = 768;
// A run-length byte at or above this value starts a run of (byte - kRunFlag) bytes.
constexpr uint8_t kRunFlag = 192;
constexpr int kMaxRun = 63;

// How the pixels of a file are stored, from its bits per pixel and planes.
enum class TLayout : uint8_t {
  Mono,        // 1 bit, 1 plane
  Indexed,     // 1, 2 or 4 bits in up to 4 planes, at most 16 colours of the header palette
  Palette256,  // 8 bits, 1 plane, the palette at the end of the file
  RGB,         // 8 bits, 3 planes
  RGBA,        // 8 bits, 4 planes
};

struct THeader {
  uint8_t Version = 5;
  uint8_t Encoding = 1;      // 0 none, 1 run-length
  uint8_t BitsPerPixel = 8;  // in one plane
  uint16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  uint16_t DpiX = 0, DpiY = 0;
  std::array<TRGB, 16> Palette{};
  uint8_t Planes = 1;
  uint16_t BytesPerLine = 0;  // of one plane
  uint16_t PaletteInfo = 1;   // 1 colour or gray, 0 for 24 bits

  int Width() const { return XMax - XMin + 1; }
  int Height() const { return YMax - YMin + 1; }
  // Bits of one pixel's palette index (Mono and Indexed).
  int IndexBits() const { return BitsPerPixel * Planes; }
};

// Reads and checks the header: the manufacturer byte, the encoding, a layout
// this reader decodes, a size within the global limits, and bytes per line
// enough for the width. False with a reason on any fault.
bool ParseHeader(const uint8_t* data, size_t size, THeader& header, TLayout& layout, std::string& error);

std::array<uint8_t, kHeaderSize> EncodeHeader(const THeader& header);

}  // namespace murolux::pcx
