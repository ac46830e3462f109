#pragma once
// The TGA file header, shared by the reader and the writer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace murolux::tga {

constexpr size_t kHeaderSize = 18;
// Image types; the run-length forms add kCompressedType.
constexpr uint8_t kColorMapped = 1, kTrueColor = 2, kGray = 3, kCompressedType = 8;
// Image descriptor bits.
constexpr uint8_t kAlphaBitsMask = 0x0F, kRightToLeft = 0x10, kTopToBottom = 0x20;
// A run-length packet holds 1 to 128 units; the high bit of its header marks a run.
constexpr uint8_t kRunPacket = 0x80;
constexpr int kMaxPacket = 128;

struct THeader {
  uint8_t IdLength = 0;
  uint8_t ColorMapType = 0;  // 0 none, 1 present
  uint8_t ImageType = 0;
  uint16_t MapFirst = 0;
  uint16_t MapLength = 0;
  uint8_t MapEntryBits = 0;
  uint16_t XOrigin = 0, YOrigin = 0;
  uint16_t Width = 0, Height = 0;
  uint8_t Depth = 0;
  uint8_t Descriptor = 0;

  bool Compressed() const { return (ImageType & kCompressedType) != 0; }
  uint8_t BaseType() const { return ImageType & uint8_t(~kCompressedType); }
  bool TopDown() const { return (Descriptor & kTopToBottom) != 0; }
  bool RightToLeft() const { return (Descriptor & kRightToLeft) != 0; }
  size_t MapBytes() const { return size_t(MapLength) * ((MapEntryBits + 7u) / 8u); }
};

// Decodes the 18 bytes at data; false when there are fewer.
bool DecodeHeader(const uint8_t* data, size_t size, THeader& header);
// The image type, depth, colour map type and size are ones this format knows;
// false with a reason otherwise.
bool CheckHeader(const THeader& header, std::string& error);
std::array<uint8_t, kHeaderSize> EncodeHeader(const THeader& header);

}  // namespace murolux::tga
