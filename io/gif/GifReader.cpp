/*
 * Turns one image found by ScanGifLayout into a bitmap and fills the parameter fields that go with
 * it. ReadGifFrame takes the frame's local colour table, or else the global one, and builds a
 * 256-entry palette from it. It checks the frame size against the bytes left in the file, then
 * decodes indices with the params' decoder or GifLzwDecode and rejects any index past the table.
 * It then stores the indices as 1-bit, palette or RGB pixels and adds alpha for the transparent
 * index. SetGifFileParams fills the fields shared by every frame, and GifFramePixelFormat gives
 * the format a frame would load in.
 */
#include "io/gif/GifReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/gif/GifLzw.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;

// Without any colour table the indices read as gray levels.
constexpr int kDefaultTableBits = 8;

// A local table, when the image descriptor has one, wins over the global table.
const TGifColorTable& TableOf(const TGifLayout& layout, const TGifFrameInfo& frame) {
  return frame.LocalTable.Entries != nullptr ? frame.LocalTable : layout.GlobalTable;
}

// With no table at all, 8 bits lets every index from 0 to 255 be in range, matching the gray ramp
// of PaletteOf.
int TableBits(const TGifColorTable& table) { return table.Entries != nullptr ? table.Bits : kDefaultTableBits; }

// 256 entries: the table's, black past its end; a gray ramp when there is none.
std::vector<TRGB> PaletteOf(const TGifColorTable& table) {
  std::vector<TRGB> palette(256);
  if (table.Entries == nullptr) {
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = TRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
    return palette;
  }
  // Count is at most 256 here, since Bits is the three-bit size field plus one; the min keeps the
  // loop inside the 256-entry palette.
  for (int i = 0; i < std::min(table.Count, 256); ++i) {
    const uint8_t* e = table.Entries + 3 * i;
    palette[size_t(i)] = TRGB{e[2], e[1], e[0]};
  }
  return palette;
}

bool IsBlackAndWhite(const TGifColorTable& table) {
  // Only black followed by white qualifies, because ie1g stores a nonzero index as a set bit;
  // white-then-black stays a palette image.
  if (table.Entries == nullptr || table.Count != 2) return false;
  const uint8_t* e = table.Entries;
  return e[0] == 0 && e[1] == 0 && e[2] == 0 && e[3] == 255 && e[4] == 255 && e[5] == 255;
}

// Disposal methods past the four defined ones ask for nothing.
TIEGIFAction ActionOf(const TGifFrameInfo& frame) {
  const int disposal = frame.Disposal();
  // For example, disposal 2 maps to TIEGIFAction(2), while 5 maps to ioGIF_None.
  return disposal <= 3 ? TIEGIFAction(disposal) : TIEGIFAction::ioGIF_None;
}

void StoreIndices(const std::vector<uint8_t>& indices, TIEPixelFormat format, const std::vector<TRGB>& palette,
                  int tableCount, TIEBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (format == ie8p) {
    bitmap.SetPaletteEntries(palette.data(), 256);
    // Palette entries for all 256 slots are set, but only tableCount are marked used, e.g. 16 for
    // a 4-bit table.
    bitmap.SetPaletteUsed(tableCount);
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = indices.data() + size_t(y) * size_t(w);
    uint8_t* row = bitmap.Scanline(y);
    if (format == ie8p) {
      std::memcpy(row, src, size_t(w));
    } else if (format == ie1g) {
      // The row is cleared before bits are OR-ed in, with the leftmost pixel in bit 7: x = 9 lands
      // in byte 1 under mask 0x40.
      std::memset(row, 0, size_t((w + 7) / 8));
      for (int x = 0; x < w; ++x)
        if (src[x] != 0) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    } else {
      TRGB* out = reinterpret_cast<TRGB*>(row);
      // ReadGifFrame has already rejected indices at or past tableCount, and the palette has 256
      // entries, so src[x] stays in range.
      for (int x = 0; x < w; ++x) out[x] = palette[src[x]];
    }
  }
}

// Alpha 0 where the index is the transparent one; no channel when no pixel is.
void StoreTransparency(const std::vector<uint8_t>& indices, int transparent, TIEBitmap& bitmap) {
  // When no pixel uses the transparent index, the function returns before the alpha channel is
  // touched.
  if (std::find(indices.begin(), indices.end(), uint8_t(transparent)) == indices.end()) return;
  TIEBitmap* alpha = bitmap.AlphaChannel();
  const int w = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* src = indices.data() + size_t(y) * size_t(w);
    uint8_t* a = alpha->Scanline(y);
    for (int x = 0; x < w; ++x) a[x] = src[x] == transparent ? 0 : 255;
  }
  alpha->SetFull(false);
}

}  // namespace

bool GifPictureFitsFile(int64_t width, int64_t height, size_t fileSize) {
  // A 12-bit code yields at most 4096 pixels, so one byte carries at most 4096 * 8 / 12 = 2730
  // pixels. For example, 1000 bytes allow about 2.73 million pixels.
  constexpr int64_t kPixelsPerByte = 4096 * 8 / 12;
  // CheckedMul gives no value on overflow, which makes the test false.
  const std::optional<int64_t> pixels = CheckedMul(width, height);
  return pixels && *pixels / kPixelsPerByte <= int64_t(fileSize);
}

void SetGifFileParams(const TGifLayout& layout, TIOParamsVals& params) {
  params.GIF_Version = layout.Version;
  params.GIF_WinWidth = layout.ScreenWidth;
  params.GIF_WinHeight = layout.ScreenHeight;
  params.GIF_Ratio = layout.Ratio;
  params.SetDpiX(IEDefaultDpi().X);
  params.SetDpiY(IEDefaultDpi().Y);
  params.SamplesPerPixel = 1;
  // A background index past the table (or no table) gives black.
  params.GIF_Background = TRGB{};
  const TGifColorTable& global = layout.GlobalTable;
  // A background index equal to or past Count keeps the black set above.
  if (global.Entries != nullptr && layout.BackgroundIndex < global.Count)
    params.GIF_Background = PaletteOf(global)[size_t(layout.BackgroundIndex)];
  params.GIF_Comments = layout.Comments;
  params.SetImageCount(int32_t(layout.Frames.size()));
  for (const char* name :
       {"GIF_Version", "GIF_ImageIndex", "GIF_ImageCount", "GIF_XPos", "GIF_YPos", "GIF_DelayTime",
        "GIF_FlagTranspColor", "GIF_TranspColor", "GIF_Interlaced", "GIF_WinWidth", "GIF_WinHeight",
        "GIF_Background", "GIF_Ratio", "GIF_Comments", "GIF_Action"})
    params.MarkFilled(name);
}

TIEPixelFormat GifFramePixelFormat(const TGifLayout& layout, int index, bool native) {
  const TGifColorTable& table = TableOf(layout, layout.Frames[size_t(index)]);
  if (IsBlackAndWhite(table)) return ie1g;
  return native ? ie8p : ie24RGB;
}

bool ReadGifFrame(const TGifLayout& layout, int index, bool rgbOnly, TIEBitmap& bitmap, TIOParamsVals& params,
                  TProgressRec& progress) {
  const TGifFrameInfo& frame = layout.Frames[size_t(index)];
  const TGifColorTable& table = TableOf(layout, frame);
  const std::vector<TRGB> palette = PaletteOf(table);
  // This gives 2^Bits entries, or 256 when there is no table.
  const int tableCount = 1 << TableBits(table);
  params.GIF_XPos = frame.Left;
  params.GIF_YPos = frame.Top;
  params.Width = params.OriginalWidth = frame.Width;
  params.Height = params.OriginalHeight = frame.Height;
  params.GIF_DelayTime = frame.Delay;
  params.GIF_FlagTranspColor = frame.HasTransparency();
  // A transparent index outside the table reads as black.
  params.GIF_TranspColor = frame.TransparentIndex < tableCount ? palette[size_t(frame.TransparentIndex)] : TRGB{};
  params.GIF_Interlaced = frame.Interlaced;
  params.GIF_Action = ActionOf(frame);
  params.BitsPerSample = TableBits(table);
  params.ColorMap.assign(palette.begin(), palette.begin() + tableCount);

  // The bitmap is freed first, so any early return leaves it empty.
  bitmap.FreeImage(true);
  if (frame.IsEmpty()) return true;
  const size_t dataLeft = size_t(layout.End - frame.Data);
  if (!ImageSizeAllowed(frame.Width, frame.Height) || !GifPictureFitsFile(frame.Width, frame.Height, dataLeft)) {
    progress.Fail("GIF image size beyond what its data can hold");
    return false;
  }
  // The indices are zero-filled, so pixels the code stream never reaches come out as index 0.
  std::vector<uint8_t> indices(size_t(frame.Width) * size_t(frame.Height), 0);
  const uint8_t* pos = frame.Data;
  const bool decoded =
      params.GIF_LZWDecompFunc
          ? params.GIF_LZWDecompFunc(pos, layout.End, frame.Height, frame.Width, indices.data(), frame.Interlaced)
          : GifLzwDecode(pos, layout.End, frame.Height, frame.Width, indices.data(), frame.Interlaced);
  // A decoder that reports success without moving pos is also treated as damaged data.
  if (!decoded || pos == frame.Data) {
    progress.Fail("damaged GIF image data");
    return false;
  }
  // The vector is not empty here, because an empty frame has already returned.
  if (*std::max_element(indices.begin(), indices.end()) >= tableCount) {
    progress.Fail("damaged GIF image: a pixel's colour index lies beyond the colour table");
    return false;
  }
  const TIEPixelFormat format = rgbOnly ? ie24RGB : GifFramePixelFormat(layout, index, params.IsNativePixelFormat);
  if (!bitmap.Allocate(frame.Width, frame.Height, format)) {
    progress.Fail("not enough memory for the image");
    return false;
  }
  StoreIndices(indices, format, palette, tableCount, bitmap);
  // Alpha is added only when the control block flags transparency and its index lies within the
  // table.
  if (frame.HasTransparency() && frame.TransparentIndex < tableCount)
    StoreTransparency(indices, frame.TransparentIndex, bitmap);
  return true;
}

}  // namespace murolux
