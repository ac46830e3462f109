#pragma once
// The block structure of a GIF file, found in one pass: header, global colour
// table, comments and, for every image, its descriptor, colour table, graphic
// control values and where its compressed data start. Nothing is decoded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace murolux {

struct TGifColorTable {
  const uint8_t* Entries = nullptr;  // red, green, blue per entry; null when absent
  int Count = 0;                     // 2^Bits entries
  int Bits = 0;                      // the size field plus one
};

struct TGifFrameInfo {
  // From the graphic control extension before the image; zero without one.
  uint8_t ControlPacked = 0;
  int Delay = 0;
  int TransparentIndex = 0;
  // The image descriptor.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  TGifColorTable LocalTable;
  const uint8_t* Data = nullptr;  // the minimum-code-size byte

  bool HasTransparency() const { return (ControlPacked & 1) != 0; }
  int Disposal() const { return (ControlPacked >> 2) & 7; }
  bool IsEmpty() const { return Width == 0 || Height == 0; }
};

struct TGifLayout {
  std::string Version;  // the six signature bytes
  int ScreenWidth = 0, ScreenHeight = 0;
  int BackgroundIndex = 0;
  int Ratio = 0;
  TGifColorTable GlobalTable;
  std::vector<TGifFrameInfo> Frames;
  std::vector<std::string> Comments;  // one per comment extension, up to its first zero byte
  const uint8_t* End = nullptr;       // the end of the file
};

// False with a reason when the data do not start with a whole GIF header.
// Blocks cut off by the end of the data end the scan; an image counts once its
// descriptor and colour table are whole.
bool ScanGifLayout(const uint8_t* data, size_t size, TGifLayout& layout, std::string& error);

}  // namespace murolux
