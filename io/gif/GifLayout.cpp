#include "io/gif/GifLayout.h"

#include <algorithm>

namespace murolux {

namespace {

constexpr uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9, kComment = 0xFE;

int Word(const uint8_t* p) { return p[0] | p[1] << 8; }

// Moves p past a chain of sub-blocks and its zero length (or to end).
const uint8_t* SkipSubBlocks(const uint8_t* p, const uint8_t* end) {
  while (p < end) {
    const size_t n = *p++;
    if (n == 0) break;
    p += std::min<size_t>(n, size_t(end - p));
  }
  return p;
}

// The colour table of the packed byte's size field, when its flag (bit 7) is set.
bool ReadColorTable(uint8_t packed, const uint8_t*& p, const uint8_t* end, TGifColorTable& table) {
  if ((packed & 0x80) == 0) return true;
  table.Bits = (packed & 7) + 1;
  table.Count = 1 << table.Bits;
  if (size_t(end - p) < size_t(table.Count) * 3) return false;
  table.Entries = p;
  p += table.Count * 3;
  return true;
}

}  // namespace

bool ScanGifLayout(const uint8_t* data, size_t size, TGifLayout& layout, std::string& error) {
  layout = TGifLayout{};
  const uint8_t* end = data + size;
  layout.End = end;
  if (size < 13 || data[0] != 'G' || data[1] != 'I' || data[2] != 'F') {
    error = size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F'
                ? "damaged GIF file: the header is cut short"
                : "not a GIF file";
    return false;
  }
  layout.Version.assign(reinterpret_cast<const char*>(data), 6);
  layout.ScreenWidth = Word(data + 6);
  layout.ScreenHeight = Word(data + 8);
  layout.BackgroundIndex = data[11];
  layout.Ratio = data[12];
  const uint8_t* p = data + 13;
  if (!ReadColorTable(data[10], p, end, layout.GlobalTable)) {
    error = "damaged GIF file: the colour table is cut short";
    return false;
  }

  TGifFrameInfo pending;  // graphic control values waiting for their image
  while (p < end) {
    const uint8_t introducer = *p++;
    if (introducer == kTrailer) break;
    if (introducer == kExtension) {
      if (p >= end) break;
      const uint8_t label = *p++;
      if (label == kGraphicControl && p < end && *p >= 4 && end - p >= 5) {
        pending.ControlPacked = p[1];
        pending.Delay = Word(p + 2);
        pending.TransparentIndex = p[4];
      } else if (label == kComment) {
        // Sub-blocks only carry the text: one comment per extension.
        std::string text;
        for (const uint8_t* q = p; q < end && *q != 0;) {
          const size_t n = std::min<size_t>(*q, size_t(end - q - 1));
          text.append(reinterpret_cast<const char*>(q + 1), n);
          q += 1 + n;
        }
        text.resize(std::min(text.size(), text.find('\0')));
        if (!text.empty()) layout.Comments.push_back(std::move(text));
      }
      p = SkipSubBlocks(p, end);
    } else if (introducer == kImage) {
      if (end - p < 9) break;
      TGifFrameInfo frame = pending;
      pending = TGifFrameInfo{};
      frame.Left = Word(p);
      frame.Top = Word(p + 2);
      frame.Width = Word(p + 4);
      frame.Height = Word(p + 6);
      const uint8_t packed = p[8];
      frame.Interlaced = (packed & 0x40) != 0;
      p += 9;
      if (!ReadColorTable(packed, p, end, frame.LocalTable)) break;
      frame.Data = p;
      layout.Frames.push_back(frame);
      if (p < end) p = SkipSubBlocks(p + 1, end);  // the minimum code size, then the data
    }
    // Any other byte between blocks is skipped.
  }
  return true;
}

}  // namespace murolux
