/*
 * Decodes a PCX file into a bitmap. The header is parsed, the 256-colour palette is taken from the
 * end of the file when the layout has one, and the data size is checked against the image size.
 * TLineDecoder then yields each scan line with all its planes, and StoreRow turns it into 1-bit or
 * 24-bit pixels. FillParams reports the size, depth, palette and resolution. The fourth plane of
 * an RGBA file goes to the bitmap's alpha channel, which is synchronised after the last row.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/pcx/PcxCodec.h"
#include "io/pcx/PcxFormat.h"

namespace murolux {

namespace {

using pcx::THeader;
using pcx::TLayout;

// Delivers the decoded bytes of the pixel data, one scan line (all planes) at
// a time. A run may continue from one line into the next.
class TLineDecoder {
 public:
  // The position and any unfinished run persist across Next calls, so a single decoder must serve
  // all lines in order.
  TLineDecoder(const uint8_t* begin, const uint8_t* end, bool rle) : fPos(begin), fEnd(end), fRle(rle) {}

  // False when the data ends before n bytes were produced.
  bool Next(uint8_t* out, size_t n) {
    if (!fRle) {
      if (size_t(fEnd - fPos) < n) return false;
      std::memcpy(out, fPos, n);
      fPos += n;
      return true;
    }
    // A run byte of 0xC3 followed by 0x7F yields three bytes of 0x7F. A run longer than the space
    // left is carried on into the next call.
    size_t i = 0;
    while (i < n) {
      if (fRun > 0) {
        const size_t k = std::min(size_t(fRun), n - i);
        std::memset(out + i, fValue, k);
        i += k;
        fRun -= int(k);
        continue;
      }
      // A stretch of literal bytes goes over in one copy.
      const size_t room = std::min(n - i, size_t(fEnd - fPos));
      size_t k = 0;
      while (k < room && fPos[k] < pcx::kRunFlag) ++k;
      if (k > 0) {
        std::memcpy(out + i, fPos, k);
        i += k;
        fPos += k;
        continue;
      }
      // A run byte needs its value byte as well. A run byte of exactly kRunFlag gives a run of 0,
      // which consumes two bytes and produces nothing.
      if (fEnd - fPos < 2) return false;
      const uint8_t c = *fPos++;
      fRun = c - pcx::kRunFlag;
      fValue = *fPos++;
    }
    return true;
  }

 private:
  const uint8_t* fPos;
  const uint8_t* fEnd;
  bool fRle;
  int fRun = 0;
  uint8_t fValue = 0;
};

// The palette index of pixel x of a packed or planar line.
inline int IndexAt(const uint8_t* line, const THeader& h, int x) {
  // Each plane contributes bits at the same position, and plane p lands at bit p*bits of the
  // index. With 1 bit in 4 planes, pixel 10 reads bit 5 of byte 1 in every plane.
  const int bits = h.BitsPerPixel;
  const int bit = x * bits;
  const int shift = 8 - bits - (bit & 7);
  const int mask = (1 << bits) - 1;
  int index = 0;
  for (int p = 0; p < h.Planes; ++p)
    index |= ((line[size_t(p) * h.BytesPerLine + size_t(bit >> 3)] >> shift) & mask) << (p * bits);
  return index;
}

void StoreRow(const uint8_t* line, const THeader& h, TLayout layout, const TRGB* palette, TIEBitmap& bitmap,
              int y) {
  const int w = bitmap.Width();
  const size_t bpl = h.BytesPerLine;
  uint8_t* row = bitmap.Scanline(y);
  TRGB* rgb = reinterpret_cast<TRGB*>(row);
  switch (layout) {
    case TLayout::Mono: {
      // 1-bit rows are copied as they are, and the bits beyond the width in the last byte are
      // cleared: w = 10 masks byte 1 with 0xC0.
      const int bytes = (w + 7) / 8;
      std::memcpy(row, line, size_t(bytes));
      if (w % 8 != 0) row[bytes - 1] &= uint8_t(0xFF00 >> (w % 8));
      break;
    }
    case TLayout::Indexed:
      // Four bits occur only in a single plane, so the high nibble holds the even pixel and the
      // low nibble the odd one, read without IndexAt.
      if (h.BitsPerPixel == 4) {
        for (int x = 0; x < w; ++x) rgb[x] = palette[(line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
      } else {
        for (int x = 0; x < w; ++x) rgb[x] = palette[IndexAt(line, h, x)];
      }
      break;
    case TLayout::Palette256:
      for (int x = 0; x < w; ++x) rgb[x] = palette[line[x]];
      break;
    case TLayout::RGB:
    case TLayout::RGBA: {
      const uint8_t* r = line;
      const uint8_t* g = line + bpl;
      const uint8_t* b = line + 2 * bpl;
      // The red, green and blue planes follow each other in the line, BytesPerLine bytes apart.
      for (int x = 0; x < w; ++x) rgb[x] = TRGB{b[x], g[x], r[x]};
      if (layout == TLayout::RGBA) std::memcpy(bitmap.AlphaChannel()->Scanline(y), line + 3 * bpl, size_t(w));
      break;
    }
  }
}

void FillParams(const THeader& h, TLayout layout, const TRGB* palette, TIOParamsVals& params) {
  params.Width = params.OriginalWidth = h.Width();
  params.Height = params.OriginalHeight = h.Height();
  switch (layout) {
    case TLayout::Mono:
    case TLayout::Indexed:
      // Bit planes of one index count as one sample, as a 16-colour file of 4 planes does.
      params.BitsPerSample = h.IndexBits();
      params.SamplesPerPixel = 1;
      // The map takes 2^IndexBits entries from the header palette: 16 for 4 bits, 2 for Mono.
      params.ColorMap.assign(palette, palette + (1 << h.IndexBits()));
      break;
    case TLayout::Palette256:
      params.BitsPerSample = 8;
      params.SamplesPerPixel = 1;
      params.ColorMap.assign(palette, palette + 256);
      break;
    case TLayout::RGB:
    case TLayout::RGBA:
      params.BitsPerSample = 8;
      params.SamplesPerPixel = h.Planes;
      params.FreeColorMap();
      break;
  }
  params.SetImageCount(1);
  // The header resolution is used only when both values are non-zero; otherwise both take the
  // default.
  const bool dpiGiven = h.DpiX != 0 && h.DpiY != 0;
  params.SetDpiX(dpiGiven ? h.DpiX : IEDefaultDpi().X);
  params.SetDpiY(dpiGiven ? h.DpiY : IEDefaultDpi().Y);
  params.PCX_Version = h.Version;
  params.PCX_Compression = h.Encoding == 1 ? TIOPCXCompression::ioPCX_RLE : TIOPCXCompression::ioPCX_UNCOMPRESSED;
  params.MarkFilled("PCX_Version");
  params.MarkFilled("PCX_Compression");
}

}  // namespace

// A quick probe of four header bytes. ParseHeader later checks the plane count, the size and the
// bytes per line.
bool IETryPCX(const uint8_t* data, size_t size) {
  return size >= pcx::kHeaderSize && data[0] == pcx::kManufacturer && data[2] <= 1 &&
         (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8);
}

void IEReadPCX(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
               TProgressRec& progress) {
  THeader h;
  TLayout layout;
  std::string error;
  if (!pcx::ParseHeader(data, size, h, layout, error)) {
    progress.Fail(error);
    return;
  }

  const uint8_t* pixels = data + pcx::kHeaderSize;
  const uint8_t* pixelsEnd = data + size;
  std::vector<TRGB> palette(h.Palette.begin(), h.Palette.end());
  if (layout == TLayout::Palette256) {
    if (size < pcx::kHeaderSize + pcx::kPaletteSize) {
      progress.Fail("file too short for the 256-colour palette");
      return;
    }
    // Only a byte equal to kPaletteMarker is dropped, so a file without the marker still loads.
    const uint8_t* p = data + size - pcx::kPaletteSize;
    palette.resize(256);
    for (size_t i = 0; i < 256; ++i) palette[i] = TRGB{p[3 * i + 2], p[3 * i + 1], p[3 * i]};
    // The pixel data stops before the palette and its marker byte.
    pixelsEnd = p;
    if (pixelsEnd > pixels && pixelsEnd[-1] == pcx::kPaletteMarker) --pixelsEnd;
  }

  // Each byte of data gives at most 63 decoded bytes (31.5 for a run pair):
  // a file too short for its scan lines is refused before anything is allocated.
  const size_t lineBytes = size_t(h.BytesPerLine) * h.Planes;
  const uint64_t decoded = uint64_t(lineBytes) * uint64_t(h.Height());
  const uint64_t available = uint64_t(pixelsEnd - pixels);
  // For example, 1000 lines of 300 bytes need 300000 decoded bytes, so run-length data shorter
  // than 4762 bytes is refused, while raw data needs all 300000.
  if (decoded > (h.Encoding == 1 ? available * pcx::kMaxRun : available)) {
    progress.Fail("file too short for its image");
    return;
  }

  FillParams(h, layout, palette.data(), params);
  const TIEPixelFormat format = layout == TLayout::Mono ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB;
  if (!bitmap.Allocate(h.Width(), h.Height(), format)) {
    progress.Fail("out of memory");
    return;
  }
  // A bitmap without an alpha channel of the same size counts as an allocation failure.
  if (layout == TLayout::RGBA) {
    const TIEBitmap* alpha = bitmap.AlphaChannel();
    if (alpha == nullptr || alpha->Width() != bitmap.Width() || alpha->Height() != bitmap.Height()) {
      progress.Fail("out of memory");
      return;
    }
  }

  TLineDecoder decoder(pixels, pixelsEnd, h.Encoding == 1);
  std::vector<uint8_t> line(lineBytes);
  progress.Start(h.Height());
  for (int y = 0; y < h.Height(); ++y) {
    // Progress is reported and abort checked before each row, so an abort keeps the rows already
    // stored.
    progress.Progress(y);
    if (progress.IsAborting()) return;
    if (!decoder.Next(line.data(), lineBytes)) {
      progress.Fail("pixel data ends at row " + std::to_string(y) + " of " + std::to_string(h.Height()));
      return;
    }
    StoreRow(line.data(), h, layout, palette.data(), bitmap, y);
  }
  // SyncFull runs once, only after every alpha row has been written directly.
  if (layout == TLayout::RGBA) bitmap.AlphaChannel()->SyncFull();
}

}  // namespace murolux
