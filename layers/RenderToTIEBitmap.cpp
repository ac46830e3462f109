/*
 * Draws a source rectangle of any pixel format into a rectangle of an ie24RGB bitmap. Both
 * rectangles are clipped in 64 bits against the destination, the source trimmed in proportion,
 * then limited to an optional update rectangle. Filtered scaling resamples the source rectangle to
 * the drawn size and draws that copy again unscaled and unfiltered. Otherwise an unadjusted
 * unscaled 24-bit source is copied byte for byte, and every other case maps destination columns
 * and rows to source ones through lookup tables that a caller may keep between drawings, reading
 * rows through TRowReader and writing them with the row writers.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "image/FilteredResample.h"
#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "layers/RenderToTIEBitmap.h"
#include "layers/RowRenderers.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;
using enum TIERenderOperation;

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Marks the source read-only for the drawing and restores its access after.
// A source already marked is left alone, so drawings of row bands on several
// threads only read the mark.
class TReadAccess {
 public:
  explicit TReadAccess(TIEBitmap& b) : fBitmap(b), fSaved(b.Access()) {
    // The saved access is restored by the destructor only when this object changed it.
    if (fSaved != iedRead) b.SetAccess(iedRead);
  }
  ~TReadAccess() {
    if (fSaved != iedRead) fBitmap.SetAccess(fSaved);
  }

 private:
  TIEBitmap& fBitmap;
  TIEDataAccess fSaved;
};

// table[i - first] := trunc((i - origin) * scale + srcOrigin), clamped to the source; e.g. origin
// 10, scale 0.5, srcOrigin 4: i 13 gives 5.5, so 5.
void BuildTable(std::vector<int>& table, int64_t first, int64_t last, int64_t origin, double scale,
                int64_t srcOrigin, int srcSize) {
  table.resize(size_t(last - first + 1));
  for (int64_t i = first; i <= last; ++i)
    table[size_t(i - first)] = TruncClamp(double(i - origin) * scale + double(srcOrigin), 0, srcSize - 1);
}

}  // namespace

void RenderToTIEBitmap(TIEBitmap& Source, TIEBitmap& ABitmap, TIERenderTables* Tables, const TRect* UpdRect,
                       int xDst_, int yDst_, int dxDst_, int dyDst_, int xSrc_, int ySrc_, int dxSrc_, int dySrc_,
                       bool EnableAlpha, bool SolidBackground, int Transparency, TResampleFilter Filter,
                       TIERenderOperation RenderOperation) {
  // Drawing into itself, into a non-24-bit bitmap or with an empty bitmap does nothing.
  if (&ABitmap == &Source || ABitmap.PixelFormat() != ie24RGB || ABitmap.IsEmpty() || Source.IsEmpty()) return;
  // 64 bits: positions of a zoomed view may lie far outside 32-bit sums.
  int64_t xDst = xDst_, yDst = yDst_, dxDst = dxDst_, dyDst = dyDst_;
  int64_t xSrc = xSrc_, ySrc = ySrc_, dxSrc = dxSrc_, dySrc = dySrc_;
  if (dxDst <= 0 || dyDst <= 0 || dxSrc <= 0 || dySrc <= 0) return;
  const int64_t W = ABitmap.Width(), H = ABitmap.Height();
  const int SW = Source.Width(), SH = Source.Height();
  // Starts past the right or bottom edge draw nothing; starts left of or above the destination are
  // trimmed below.
  if (yDst > H - 1 || xDst > W - 1) return;
  const double sy = double(dySrc) / double(dyDst), sx = double(dxSrc) / double(dxDst);

  if (yDst < 0) {
    // Skipped destination rows become source rows at the scale, rounded: yDst -10 with sy 2 skips
    // 20 source rows while the drawn height shrinks by 10.
    const int64_t k = ClampToInt64(std::nearbyint(double(-yDst) * sy));
    dyDst += yDst;
    dySrc -= k;
    ySrc += k;
    yDst = 0;
  }
  if (xDst < 0) {
    const int64_t k = ClampToInt64(std::nearbyint(double(-xDst) * sx));
    dxDst += xDst;
    dxSrc -= k;
    xSrc += k;
    xDst = 0;
  }
  if (yDst + dyDst > H) {
    // The overhang is converted to source rows truncated, so a partly covered source row is kept.
    dySrc -= ClampToInt64(std::trunc(double(yDst + dyDst - H) * sy));
    dyDst = H - yDst;
  }
  if (xDst + dxDst > W) {
    dxSrc -= ClampToInt64(std::trunc(double(xDst + dxDst - W) * sx));
    dxDst = W - xDst;
  }
  // Sizes are clamped against what is left after the start, so a rectangle
  // never reaches past the end of a row or the last row.
  const int64_t x0 = Clamp64(xDst, 0, W - 1), y0 = Clamp64(yDst, 0, H - 1);
  const int64_t w = Clamp64(dxDst, 0, W - x0), h = Clamp64(dyDst, 0, H - y0);
  const int64_t sx0 = Clamp64(xSrc, 0, SW - 1), sy0 = Clamp64(ySrc, 0, SH - 1);
  const int64_t sw = Clamp64(dxSrc, 0, SW - sx0), sh = Clamp64(dySrc, 0, SH - sy0);
  // Clipping can leave nothing, e.g. a destination start further left than the drawn width.
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return;
  Transparency = std::clamp(Transparency, 0, 255);
  if (Transparency == 0) return;  // t = 0 leaves every destination pixel unchanged

  // Held until this call returns or throws, so the resampling below also reads the marked source.
  TReadAccess readOnly(Source);
  try {
    const TIEPixelFormat pf = Source.PixelFormat();
    // Filtered scaling applies only to ie1g and ie24RGB sources; other formats are scaled through
    // the tables.
    if (Filter != TResampleFilter::rfNone && (w != sw || h != sh) && (pf == ie1g || pf == ie24RGB)) {
      const bool withAlpha = EnableAlpha && Source.HasAlphaChannel();
      std::unique_ptr<TIEBitmap> tmp =
          ResampleRect(Source, int(sx0), int(sy0), int(sw), int(sh), int(w), int(h), Filter, withAlpha);
      if (!tmp) return;
      // The copy carries the source's contrast and channel offsets, so the second drawing applies
      // them.
      tmp->SetContrast(Source.Contrast());
      tmp->SetEnableChannelOffset(Source.EnableChannelOffset());
      for (int i = 0; i < 4; ++i) tmp->SetChannelOffset(i, Source.ChannelOffset(i));
      // Drawn 1:1 without a filter, so this call cannot recurse again; Tables is not passed, since
      // this geometry differs from the caller's.
      RenderToTIEBitmap(*tmp, ABitmap, nullptr, UpdRect, int(x0), int(y0), int(w), int(h), 0, 0, int(w), int(h),
                        EnableAlpha, SolidBackground, Transparency, TResampleFilter::rfNone, RenderOperation);
      return;
    }

    // Drawn area, within the destination and the update rectangle.
    int64_t x1 = x0, x2 = std::min(x0 + w - 1, W - 1);
    int64_t y1 = y0, y2 = std::min(y0 + h - 1, H - 1);
    if (UpdRect) {
      x1 = std::max<int64_t>(x1, UpdRect->Left);
      x2 = std::min<int64_t>(x2, UpdRect->Right);
      y1 = std::max<int64_t>(y1, UpdRect->Top);
      y2 = std::min<int64_t>(y2, UpdRect->Bottom);
    }
    if (x1 > x2 || y1 > y2) return;
    const int n = int(x2 - x1 + 1);

    const TIEBitmap* alpha = Source.AlphaChannelIfAny();
    // Alpha counts only when enabled, present, not Full and of the source's size.
    const bool alphaActive =
        EnableAlpha && alpha && !alpha->Full() && alpha->Width() == SW && alpha->Height() == SH;

    // A ratio counts as unscaled when ratio * 16384 truncates to exactly 16384, e.g. sw 100 and w
    // 100.
    const bool unscaled = TruncClamp(double(sw) / double(w) * 16384, 0, INT32_MAX) == 16384 &&
                          TruncClamp(double(sh) / double(h) * 16384, 0, INT32_MAX) == 16384;
    // With no adjustment, opacity, alpha or blend, each destination run is a byte copy of the
    // source run at the same offset into the source rectangle.
    if (unscaled && pf == ie24RGB && Transparency >= 255 && !alphaActive && !Source.EnableChannelOffset() &&
        Source.Contrast() == 0 && RenderOperation == ielNormal && Source.BlackValue() == 0 &&
        Source.WhiteValue() == 0) {
      for (int64_t y = y1; y <= y2; ++y)
        std::memcpy(ABitmap.Scanline(int(y)) + 3 * x1, Source.Scanline(int(y - y0 + sy0)) + 3 * (x1 - x0 + sx0),
                    size_t(n) * 3);
      return;
    }

    // Tables of another geometry are never reused.
    TIERenderTables local;
    // Without caller tables, local ones serve this drawing only.
    TIERenderTables& tables = Tables ? *Tables : local;
    // The key holds every input of both BuildTable calls, so an equal key means equal tables.
    const TIERenderTables::TKey key{sx, sy, int(x0), int(y0), int(sx0), int(sy0),
                                    SW, SH, int(x1), int(x2), int(y1),  int(y2)};
    if (!tables.Valid || !(tables.Key == key)) {
      BuildTable(tables.XLUT, x1, x2, x0, sx, sx0, SW);
      BuildTable(tables.YLUT, y1, y2, y0, sy, sy0, SH);
      tables.Key = key;
      tables.Valid = true;
    }
    const int* xl = tables.XLUT.data();

    const bool blended = Transparency < 255 || alphaActive;
    // An unblended reader also applies black and white points to ie24RGB sources.
    const TRowReader reader(Source, RenderOperation, !blended);
    std::vector<TRGB> srcRow(static_cast<size_t>(n));
    std::vector<uint8_t> alphaRow(alphaActive ? size_t(n) : 0);
    const std::vector<uint8_t> mixTable =
        blended && !alphaActive ? MixTable(reader.Operation(), Transparency) : std::vector<uint8_t>();
    // An opaque, unblended row is the source row itself: read it straight into
    // the destination, and copy it for the next row when that reads the same.
    const bool straight = !blended && reader.Operation() == ielNormal;
    // -1 matches no source row, so the first row is always read.
    int lastSrcRow = -1;
    for (int64_t y = y1; y <= y2; ++y) {
      const int sr = tables.YLUT[size_t(y - y1)];
      TRGB* d = reinterpret_cast<TRGB*>(ABitmap.Scanline(int(y))) + x1;
      if (straight) {
        // At y1 lastSrcRow is -1, so a copy from the row above only happens from the second row
        // on, when upscaling repeats a source row.
        if (sr == lastSrcRow)
          std::memcpy(d, reinterpret_cast<TRGB*>(ABitmap.Scanline(int(y - 1))) + x1, size_t(n) * 3);
        else reader.Read(sr, xl, n, d);
        lastSrcRow = sr;
        continue;
      }
      // Copying the row above replaces blending anew; only SolidBackground drawings do it, and
      // only for readers that allow it.
      if (SolidBackground && y > y1 && sr == lastSrcRow && reader.CopiesRepeatedRows()) {
        std::memcpy(d, reinterpret_cast<TRGB*>(ABitmap.Scanline(int(y - 1))) + x1, size_t(n) * 3);
        continue;
      }
      // A repeated source row keeps its read pixels and alpha; the destination run is still
      // blended again, as it changes each row.
      if (sr != lastSrcRow) {
        reader.Read(sr, xl, n, srcRow.data());
        if (alphaActive) {
          const uint8_t* a = alpha->Scanline(sr);
          for (int i = 0; i < n; ++i) alphaRow[size_t(i)] = a[xl[i]];
        }
        lastSrcRow = sr;
      }
      // A mix table wins, then per-pixel blending for alpha or opacity, else the opaque writer.
      if (!mixTable.empty()) PutMixedRow(srcRow.data(), d, n, mixTable.data());
      else if (blended)
        PutBlendedRow(srcRow.data(), d, n, reader.Operation(), int(y), alphaActive ? alphaRow.data() : nullptr,
                      Transparency);
      else PutOpaqueRow(srcRow.data(), d, n, reader.Operation(), int(y));
    }
  } catch (const std::exception&) {
    // The destination keeps what was drawn so far.
  }
}

void RenderToTIEBitmapEx(TIEBitmap& Source, TIEBitmap& Dest, int xDst, int yDst, int dxDst, int dyDst, int xSrc,
                         int ySrc, int dxSrc, int dySrc, int Transparency, TResampleFilter Filter,
                         TIERenderOperation RenderOperation) {
  // No stored tables and no update rectangle; alpha on, no solid background.
  RenderToTIEBitmap(Source, Dest, nullptr, nullptr, xDst, yDst, dxDst, dyDst, xSrc, ySrc, dxSrc, dySrc, true,
                    false, Transparency, Filter, RenderOperation);
}

}  // namespace murolux
