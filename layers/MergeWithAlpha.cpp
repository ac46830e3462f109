/*
 * Composites one bitmap over an ie24RGB destination at a position and size, writing both its
 * colours and its alpha channel by the source-over rule. The source is brought to the drawn size
 * by a filtered resample or by mapping drawn columns and rows back to source pixels. Each pixel is
 * blended with the layer operation, then weighted by source and destination alpha.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "image/FilteredResample.h"
#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "layers/RenderToTIEBitmap.h"

namespace murolux {

void MergeWithAlpha(TIEBitmap& Dest, TIEBitmap& Bitmap, int DstX, int DstY, int DstWidth, int DstHeight,
                    int Transparency, TResampleFilter ResampleFilter, TIERenderOperation Operation) {
  using enum TIEPixelFormat;
  if (&Bitmap == &Dest || Dest.PixelFormat() != ie24RGB || Dest.IsEmpty() || Bitmap.IsEmpty()) return;
  const int SW = Bitmap.Width(), SH = Bitmap.Height();
  // A size of -1 takes the source's own width or height.
  const int w = DstWidth == -1 ? SW : DstWidth, h = DstHeight == -1 ? SH : DstHeight;
  if (w <= 0 || h <= 0) return;
  Transparency = std::clamp(Transparency, 0, 255);

  // The source at the drawn size: itself, a filtered copy, or nearest-neighbour positions.
  const TIEBitmap* src = &Bitmap;
  std::unique_ptr<TIEBitmap> resampled;
  if ((w != SW || h != SH) && ResampleFilter != TResampleFilter::rfNone) {
    resampled = ResampleRect(Bitmap, 0, 0, SW, SH, w, h, ResampleFilter, Bitmap.HasAlphaChannel());
    // If resampling yields nothing, the original stays and the column and row maps below scale it.
    if (resampled) src = resampled.get();
  }
  const int srcW = src->Width(), srcH = src->Height();
  // Truncated ratio in 64 bits, e.g. srcW 100, w 50, c 7 gives column 14; for a resampled source
  // the map is the identity.
  auto sourceColumn = [&](int c) { return int(int64_t(c) * srcW / w); };
  auto sourceRow = [&](int r) { return int(int64_t(r) * srcH / h); };

  const TIEBitmap* srcAlpha = src->AlphaChannelIfAny();
  // An alpha channel of another size than its image is ignored, so the source counts as opaque.
  if (srcAlpha && (srcAlpha->Width() != srcW || srcAlpha->Height() != srcH)) srcAlpha = nullptr;
  TIEBitmap* dstAlpha = Dest.AlphaChannel();
  if (!dstAlpha) return;

  // Negative positions skip source columns and rows; 64 bits, as -INT_MIN has no int.
  const int c1 = int(std::min<int64_t>(w, std::max<int64_t>(0, -int64_t(DstX))));
  const int r1 = int(std::min<int64_t>(h, std::max<int64_t>(0, -int64_t(DstY))));
  // When DstX lies past the right edge, c2 falls below c1 and no column is drawn.
  const int c2 = int(std::min<int64_t>(w, int64_t(Dest.Width()) - DstX)) - 1;
  const int r2 = int(std::min<int64_t>(h, int64_t(Dest.Height()) - DstY)) - 1;
  for (int r = r1; r <= r2; ++r) {
    const int y = DstY + r, sy = sourceRow(r);
    TRGB* d = reinterpret_cast<TRGB*>(Dest.Scanline(y));
    uint8_t* da = dstAlpha->Scanline(y);
    for (int c = c1; c <= c2; ++c) {
      const int x = DstX + c, sx = sourceColumn(c);
      const TRGB s = src->PixelRGB(sx, sy);
      const int sa = srcAlpha ? srcAlpha->Pixel8(sx, sy) : 255;
      // Opacity caps the pixel alpha; ao = as + (1 - as) * ad, e.g. as 0.5 and ad 0.5 give t 0.25
      // and ao 0.75.
      const double as = std::min(sa, Transparency) / 255.0, ad = da[x] / 255.0;
      const double t = (1 - as) * ad, ao = as + t;
      TRGB b = d[x];
      BlendPixel(s, b, Operation, y);
      if (ao != 0) {
        // Dividing by ao turns the alpha-weighted sum back into a plain colour.
        d[x].r = uint8_t(RoundClamp((b.r * as + d[x].r * t) / ao, 0, 255));
        d[x].g = uint8_t(RoundClamp((b.g * as + d[x].g * t) / ao, 0, 255));
        d[x].b = uint8_t(RoundClamp((b.b * as + d[x].b * t) / ao, 0, 255));
      } else {
        // With both alphas zero the pixel takes the blended colour and keeps alpha 0.
        d[x] = b;
      }
      da[x] = uint8_t(RoundClamp(ao * 255, 0, 255));
    }
  }
  dstAlpha->SyncFull();
}

}  // namespace murolux
