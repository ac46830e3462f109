#include "io/gif/GifWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/gif/GifLzw.h"
#include "proc/TIEQuantizer.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;

constexpr int kMaxSide = 65535;
constexpr size_t kMaxSubBlock = 255;

// What goes into the file: a palette of 2^Bits entries and one index per pixel.
struct TGifImage {
  int Bits = 8;
  std::vector<TRGB> Palette;
  std::vector<uint8_t> Indices;             // rows top to bottom
  std::unique_ptr<TIEQuantizer> Quantizer;  // for an ie24RGB source: its colour -> index
  const TIEBitmap* Source = nullptr;
  std::unique_ptr<TIEBitmap> Copy;  // a converted copy of the bitmap, when one was needed
};

int BitsFor(int colors) {
  int bits = 1;
  while ((1 << bits) < colors) ++bits;
  return bits;
}

// The first palette entry with the smallest sum of channel differences.
int NearestEntry(const std::vector<TRGB>& palette, int count, TRGB c) {
  int best = 0, bestDist = INT32_MAX;
  for (int i = 0; i < count; ++i) {
    const TRGB e = palette[size_t(i)];
    const int d = std::abs(e.r - c.r) + std::abs(e.g - c.g) + std::abs(e.b - c.b);
    if (d < bestDist) bestDist = d, best = i;
  }
  return best;
}

// The index a colour of the file gets: the quantizer's where it knows the colour.
int IndexOf(const TGifImage& image, TRGB c) {
  if (image.Quantizer && image.Source->PixelFormat() == ie24RGB) {
    const int i = image.Quantizer->PaletteIndexOf(c);
    if (i >= 0 && i < int(image.Palette.size())) return i;
  }
  return NearestEntry(image.Palette, int(image.Palette.size()), c);
}

const TIEBitmap& UseCopy(TGifImage& image, const TIEBitmap& bitmap, TIEPixelFormat format) {
  image.Copy = std::make_unique<TIEBitmap>(bitmap);
  image.Copy->SetPixelFormat(format);
  return *image.Copy;
}

// One bit: black and white, or an image's own two colours (bit 0 the first met).
void BuildOneBit(TGifImage& image, const TIEBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  image.Bits = 1;
  image.Palette = {TRGB{0, 0, 0}, TRGB{255, 255, 255}};
  image.Source = &bitmap;
  if (bitmap.PixelFormat() != ie1g) {
    std::optional<TRGB> first, second;
    bool few = true;
    for (int y = 0; y < h && few; ++y)
      for (int x = 0; x < w && few; ++x) {
        const TRGB c = bitmap.PixelRGB(x, y);
        if (!first) first = c;
        else if (c != *first && !second) second = c;
        else if (c != *first && c != *second) few = false;
      }
    if (few) {
      image.Palette = {*first, second.value_or(TRGB{})};
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.Indices[size_t(y) * w + x] = bitmap.PixelRGB(x, y) != *first;
      return;
    }
    image.Source = &UseCopy(image, bitmap, ie1g);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Indices[size_t(y) * w + x] = image.Source->PixelBit(x, y);
}

// 2^bits colours from the quantizer; with an alpha channel the last entry is
// kept for transparent pixels. Palette indices are kept, widened to the bits
// they need.
void BuildPalette(TGifImage& image, const TIEBitmap& bitmap, int bits) {
  const int w = bitmap.Width(), h = bitmap.Height();
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  const int reserved = alpha != nullptr ? 1 : 0;
  const TIEBitmap* src = &bitmap;
  int maxIndex = 0;
  if (bitmap.PixelFormat() == ie8p) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = bitmap.Scanline(y);
      maxIndex = std::max<int>(maxIndex, *std::max_element(row, row + w));
    }
    bits = std::max(bits, std::min(BitsFor(maxIndex + 1 + reserved), 8));
  } else if (bitmap.PixelFormat() != ie24RGB) {
    src = &UseCopy(image, bitmap, ie24RGB);
  }
  image.Bits = bits;
  image.Source = src;
  const int colors = (1 << bits) - reserved;
  image.Palette.assign(size_t(1) << bits, TRGB{});
  image.Quantizer = std::make_unique<TIEQuantizer>(*src, image.Palette.data(), colors);
  if (src->PixelFormat() == ie8p) {
    // Indices the palette cannot keep go to the nearest colour it kept.
    std::vector<uint8_t> map(256);
    for (int i = 0; i < 256; ++i)
      map[size_t(i)] = uint8_t(i < colors ? i : NearestEntry(image.Palette, colors, src->Palette(i)));
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = src->Scanline(y);
      uint8_t* out = image.Indices.data() + size_t(y) * w;
      if (maxIndex < colors) std::memcpy(out, row, size_t(w));
      else
        for (int x = 0; x < w; ++x) out[x] = map[row[x]];
    }
  } else {
    // Neighbouring pixels often share a colour: look each run up once.
    for (int y = 0; y < h; ++y) {
      const TRGB* row = reinterpret_cast<const TRGB*>(src->Scanline(y));
      TRGB last = row[0];
      uint8_t index = uint8_t(std::max(image.Quantizer->PaletteIndexOf(last), 0));
      for (int x = 0; x < w; ++x) {
        if (row[x] != last) {
          last = row[x];
          index = uint8_t(std::max(image.Quantizer->PaletteIndexOf(last), 0));
        }
        image.Indices[size_t(y) * w + x] = index;
      }
    }
  }
  if (alpha != nullptr) {
    const uint8_t transparent = uint8_t((1 << bits) - 1);
    for (int y = 0; y < h; ++y) {
      const uint8_t* a = alpha->Scanline(y);
      for (int x = 0; x < w; ++x)
        if (a[x] != 255) image.Indices[size_t(y) * w + x] = transparent;
    }
  }
}

void PutWord(std::ostream& out, int v) {
  out.put(char(v & 0xFF));
  out.put(char((v >> 8) & 0xFF));
}

// Each comment in its own extension, cut into sub-blocks of at most 255 bytes.
// Empty comments are left out: an extension without sub-blocks trips giflib.
void WriteComments(std::ostream& out, const std::vector<std::string>& comments) {
  for (const std::string& text : comments) {
    if (text.empty()) continue;
    out.put(0x21).put(char(0xFE));
    for (size_t i = 0; i < text.size(); i += kMaxSubBlock) {
      const size_t n = std::min(kMaxSubBlock, text.size() - i);
      out.put(char(n));
      out.write(text.data() + i, std::streamsize(n));
    }
    out.put(0);
  }
}

}  // namespace

void WriteGif(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  if (bitmap.IsEmpty()) {
    progress.Fail("no image to save");
    return;
  }
  const int w = bitmap.Width(), h = bitmap.Height();
  const int left = std::max(params.GIF_XPos, 0), top = std::max(params.GIF_YPos, 0);
  if (int64_t(left) + w > kMaxSide || int64_t(top) + h > kMaxSide) {
    progress.Fail("the image is too large for a GIF file (65535 pixels a side)");
    return;
  }
  progress.Start(100);
  progress.Progress(0);
  // A depth left over from another format (16 bits from a PNG) is out of GIF's range.
  const int bits = params.BitsPerSample >= 1 && params.BitsPerSample <= 8 ? params.BitsPerSample : 8;
  TGifImage image;
  image.Indices.resize(size_t(w) * size_t(h));
  const bool alpha = bits > 1 && bitmap.HasAlphaChannel();
  if (bits == 1) {
    BuildOneBit(image, bitmap);
  } else {
    BuildPalette(image, bitmap, bits);
    if (alpha) params.GIF_FlagTranspColor = true;
  }
  const int count = 1 << image.Bits;

  std::string version = params.GIF_Version.size() >= 6 ? params.GIF_Version.substr(0, 6) : "GIF89a";
  out.write(version.data(), 6);
  // The screen holds the image where GIF_XPos and GIF_YPos put it.
  PutWord(out, left + w);
  PutWord(out, top + h);
  out.put(char(0x80 + (image.Bits - 1) * 16 + (image.Bits - 1)));
  out.put(char(IndexOf(image, params.GIF_Background)));
  out.put(0);
  for (const TRGB& c : image.Palette) out.put(char(c.r)).put(char(c.g)).put(char(c.b));
  progress.Progress(30);
  if (!out || progress.IsAborting()) return;

  const int transparent = alpha ? count - 1 : IndexOf(image, params.GIF_TranspColor);
  out.put(0x21).put(char(0xF9)).put(4);
  out.put(char(int(params.GIF_Action) * 4 + (params.GIF_FlagTranspColor ? 1 : 0)));
  PutWord(out, params.GIF_DelayTime);
  out.put(char(transparent)).put(0);

  out.put(0x2C);
  PutWord(out, left);
  PutWord(out, top);
  PutWord(out, w);
  PutWord(out, h);
  out.put(char(params.GIF_Interlaced ? 0x40 : 0));
  const bool encoded =
      params.GIF_LZWCompFunc
          ? params.GIF_LZWCompFunc(out, h, w, image.Bits, image.Indices.data(), params.GIF_Interlaced)
          : GifLzwEncode(out, h, w, image.Bits, image.Indices.data(), params.GIF_Interlaced);
  if (!encoded || !out) {
    progress.Fail("cannot write the GIF image data");
    return;
  }
  progress.Progress(70);
  WriteComments(out, params.GIF_Comments);
  out.put(0x3B);
  if (!out) progress.Fail("write error");
}

}  // namespace murolux
