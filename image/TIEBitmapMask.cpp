// Exchange between a bitmap and a selection mask.

#include <algorithm>

#include "image/TIEBitmap.h"
#include "image/TIEMask.h"

namespace murolux {

void TIEBitmap::CopyToTIEMask(TIEMask& Dest) const {
  using enum TIEPixelFormat;
  if (IsEmpty()) return;
  const TIEPixelFormat format = fPixelFormat;
  if (format != ie1g && format != ie8g && format != ie24RGB) return;
  if (!Dest.AllocateBits(fWidth, fHeight, format == ie1g ? 1 : 8)) return;
  if (format == ie24RGB) {
    for (int y = 0; y < fHeight; ++y) {
      const TRGB* src = reinterpret_cast<const TRGB*>(Scanline(y));
      uint8_t* dst = Dest.Scanline(y);
      for (int x = 0; x < fWidth; ++x) dst[x] = uint8_t(GrayOf(src[x]) >> 2);
    }
    return;
  }
  // Only the pixel bytes: this bitmap's row padding may differ from the mask's.
  const size_t bytes = format == ie1g ? (size_t(fWidth) + 7) / 8 : size_t(fWidth);
  for (int y = 0; y < fHeight; ++y) std::copy_n(Scanline(y), bytes, Dest.Scanline(y));
  Dest.SetFull(fFull);
}

void TIEBitmap::CopyFromTIEMask(const TIEMask* Source) {
  if (!Source) {
    Fill(255);
    return;
  }
  const bool oneBit = Source->BitsPerPixel() == 1;
  if (!Allocate(Source->Width(), Source->Height(), oneBit ? TIEPixelFormat::ie1g : TIEPixelFormat::ie8g)) return;
  const size_t bytes = oneBit ? (size_t(fWidth) + 7) / 8 : size_t(fWidth);
  for (int y = 0; y < fHeight; ++y) std::copy_n(Source->Scanline(y), bytes, Scanline(y));
  fFull = Source->Full();
}

namespace {

// Allocates Dest to the mask's bounding box in Source's format; false when the
// mask is empty or the box cannot be allocated.
bool AllocateToBox(const TIEBitmap& Source, TIEBitmap& Dest, const TIEMask& Mask) {
  if (Mask.IsEmpty()) return false;
  const int64_t w = int64_t(Mask.X2()) - Mask.X1() + 1;
  const int64_t h = int64_t(Mask.Y2()) - Mask.Y1() + 1;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  if (!Dest.Allocate(int(w), int(h), Source.PixelFormat())) return false;
  // Indices mean the same colours in the copy.
  if (Source.PixelFormat() == TIEPixelFormat::ie8p) Source.CopyPaletteTo(Dest);
  return true;
}

}  // namespace

void TIEBitmap::CopyWithMask1(TIEBitmap& Dest, TIEMask& SourceMask) {
  if (!AllocateToBox(*this, Dest, SourceMask)) return;
  CopyRectTo(Dest, SourceMask.X1(), SourceMask.Y1(), 0, 0, Dest.Width(), Dest.Height());
  SourceMask.CopyIEBitmap(Dest, *this, true, false, true);
}

void TIEBitmap::CopyWithMask1(TIEBitmap& Dest, TIEMask& SourceMask, TColor Background) {
  if (!AllocateToBox(*this, Dest, SourceMask)) return;
  Dest.Fill(double(Background));
  SourceMask.CopyIEBitmap(Dest, *this, true, false, true);
}

void TIEBitmap::CopyWithMask2(TIEBitmap& Dest, TIEMask& DestMask) {
  DestMask.CopyIEBitmap(Dest, *this, false, true, false);
  if (!fAlphaChannel && !Dest.HasAlphaChannel()) return;
  TIEBitmap* destAlpha = Dest.AlphaChannel();
  if (!destAlpha) return;
  // The alpha goes back the same way as the pixels: mixed by the mask's level.
  if (fAlphaChannel) {
    DestMask.CopyIEBitmap(*destAlpha, *fAlphaChannel, false, true, false);
  } else {
    TIEBitmap opaque(fWidth, fHeight, TIEPixelFormat::ie8g);
    opaque.Fill(255);
    DestMask.CopyIEBitmap(*destAlpha, opaque, false, true, false);
  }
  destAlpha->SetFull(false);
}

}  // namespace murolux
