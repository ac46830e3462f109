/*
 * Copies a source rectangle into a rectangle of an ie24RGB destination, scaling by
 * nearest-neighbour lookup through fixed-point tables of source columns and rows. When a
 * resampling filter is given and the size changes, ResampleRect first resamples the rectangle into
 * a temporary bitmap, which is then copied one to one by a second call. The destination's alpha
 * channel receives the source alpha capped by Transparency, or Transparency alone.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "image/FilteredResample.h"
#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;

// Source positions in 14-bit fixed point, clamped into the source.
std::vector<int> FixedPointTable(int first, int last, int origin, int src, int srcSize, int64_t step) {
  std::vector<int> t(static_cast<size_t>(last - first + 1));
  for (int i = first; i <= last; ++i)
    t[size_t(i - first)] = int(std::clamp<int64_t>(src + ((int64_t(i - origin) * step) >> 14), 0, srcSize - 1));
  return t;
}

}  // namespace

void TIEBitmap::StretchRectTo(TIEBitmap& Dest, int xDst, int yDst, int dxDst, int dyDst, int xSrc, int ySrc,
                              int dxSrc, int dySrc, TResampleFilter Filter, int Transparency) {
  if (&Dest == this || Dest.PixelFormat() != ie24RGB || Dest.IsEmpty() || IsEmpty()) return;
  if (dxDst <= 0 || dyDst <= 0 || dxSrc <= 0 || dySrc <= 0) return;
  Transparency = std::clamp(Transparency, 0, 255);
  const int SW = Width(), SH = Height();
  // The source rectangle must lie inside the source.
  const int sx0 = std::clamp(xSrc, 0, SW - 1), sy0 = std::clamp(ySrc, 0, SH - 1);
  // Width and height stay at least 1 and inside the source, so every table entry is a valid pixel.
  const int sw = std::clamp(dxSrc, 1, SW - sx0), sh = std::clamp(dySrc, 1, SH - sy0);

  if (Filter != TResampleFilter::rfNone && (dxDst != sw || dyDst != sh)) {
    std::unique_ptr<TIEBitmap> tmp =
        ResampleRect(*this, sx0, sy0, sw, sh, dxDst, dyDst, Filter, HasAlphaChannel());
    // A failed resample draws nothing.
    if (tmp)
      tmp->StretchRectTo(Dest, xDst, yDst, dxDst, dyDst, 0, 0, dxDst, dyDst, TResampleFilter::rfNone,
                         Transparency);
    return;
  }

  const int W = Dest.Width(), H = Dest.Height();
  const int x1 = std::max(xDst, 0), y1 = std::max(yDst, 0);
  // Summed in 64 bits, so a large xDst plus dxDst cannot overflow.
  const int x2 = int(std::min<int64_t>(int64_t(xDst) + dxDst - 1, W - 1));
  const int y2 = int(std::min<int64_t>(int64_t(yDst) + dyDst - 1, H - 1));
  if (x1 > x2 || y1 > y2) return;
  const int n = x2 - x1 + 1;

  const TIEBitmap* alpha = AlphaChannelIfAny();
  // A full alpha, or one of another size, is treated as none, so only Transparency is written.
  const bool alphaInUse = alpha && !alpha->Full() && alpha->Width() == SW && alpha->Height() == SH;
  const int64_t stepX = TruncClamp(double(sw) / dxDst * 16384, 0, INT32_MAX);
  const int64_t stepY = TruncClamp(double(sh) / dyDst * 16384, 0, INT32_MAX);
  const std::vector<int> xl = FixedPointTable(x1, x2, xDst, sx0, SW, stepX);
  const std::vector<int> yl = FixedPointTable(y1, y2, yDst, sy0, SH, stepY);

  // Dest.AlphaChannel creates an opaque channel on demand, so the destination gains one here.
  TIEBitmap* destAlpha = Dest.AlphaChannel();
  if (destAlpha) {
    for (int y = y1; y <= y2; ++y) {
      uint8_t* a = destAlpha->Scanline(y) + x1;
      if (alphaInUse) {
        const uint8_t* s = alpha->Scanline(yl[size_t(y - y1)]);
        for (int i = 0; i < n; ++i) a[i] = std::min<uint8_t>(uint8_t(Transparency), s[xl[size_t(i)]]);
      } else {
        std::memset(a, Transparency, size_t(n));
      }
    }
    if (alphaInUse || Transparency < 255) destAlpha->SetFull(false);
  }

  const TIEPixelFormat pf = PixelFormat();
  if (pf != ie1g && pf != ie24RGB) return;  // other formats leave the pixels as they are
  for (int y = y1; y <= y2; ++y) {
    TRGB* d = reinterpret_cast<TRGB*>(Dest.Scanline(y)) + x1;
    const uint8_t* s = Scanline(yl[size_t(y - y1)]);
    for (int i = 0; i < n; ++i) {
      const int sx = xl[size_t(i)];
      if (pf == ie24RGB) {
        d[i] = reinterpret_cast<const TRGB*>(s)[sx];
      } else {
        // ie1g bits run from the high bit: column 9 is bit 0x40 of byte 1.
        const uint8_t v = (s[sx >> 3] & (0x80 >> (sx & 7))) ? 255 : 0;
        d[i] = TRGB{v, v, v};
      }
    }
  }
}

}  // namespace murolux
