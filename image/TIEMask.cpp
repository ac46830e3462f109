/*
 * Implements a selection mask of 1 or 8 bits per pixel, with rows padded to 32 bits, a bounding
 * box fX1..fY2 and a Full flag. Some edits update the box and Full directly (SetPixel,
 * DrawPolygon, TranslateBitmap). Others rescan with SyncRect and SyncFull. Copying between bitmaps
 * goes through CopyIEBitmap, then CopyRange, which finds the shared range, then CopyPixels. Alpha
 * optionally follows through CopyIEBitmapAlpha and CopyAlpha. An empty box is fX1 = fY1 =
 * kEmptyBox with fX2 = fY2 = 0.
 */
#include "image/TIEMask.h"

#include <algorithm>
#include <new>

#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux {

namespace {

// Bits are taken most significant first: x = 10 gives 0x80 >> 2 = 0x20.
uint8_t BitOf(int x) { return uint8_t(0x80 >> (x & 7)); }

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// floor(dy * dx / height) for a non-zero height of either sign (edges run up
// or down); the product of two coordinate differences can exceed 64 bits.
int64_t EdgeStep(int64_t dy, int64_t dx, int64_t height) {
  __int128 p = __int128(dy) * dx;
  // The sign of the divisor is moved to the product, so the floor correction below only has to
  // handle a positive divisor.
  if (height < 0) {
    p = -p;
    height = -height;
  }
  const __int128 q = p / height;
  // Division truncates toward zero, so a negative inexact quotient is stepped down: p = -7, height
  // = 2 gives q = -3, and since -6 > -7 the result is -4.
  return int64_t(q * height > p ? q - 1 : q);
}

// d + floor((s - d) * m / 256): m = 0 keeps d, m = 255 comes within one step of s.
uint8_t Mix(uint8_t d, uint8_t s, int m) { return uint8_t(d + (((int(s) - int(d)) * m) >> 8)); }

// Pixel formats a 1-bit mask copies onto the same format.
bool OneBitMaskCopies(TIEPixelFormat f) {
  using enum TIEPixelFormat;
  // Any format not listed, including formats added later, is refused by CopyPixels under a 1-bit
  // mask.
  switch (f) {
    case ie24RGB:
    case ie8g:
    case ie8p:
    case ie1g:
    case ie16g:
    case ie32f:
    case ieCMYK:
    case ie48RGB:
    case ieCIELab:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The old bits, box and Full are cleared before validation, so a failed call leaves a mask with no
// bits. The row length and total size are overflow-checked, bad_alloc becomes false, and new bits
// are zero.
bool TIEMask::AllocateBits(int width, int height, int bitsperpixel) {
  FreeBits();
  MakeBoxEmpty();
  fFull = false;
  if (bitsperpixel != 1 && bitsperpixel != 8) return false;
  if (!ImageSizeAllowed(width, height)) return false;
  const auto rowlen = CheckedRowLen(width, bitsperpixel, 32);
  const auto size = rowlen ? CheckedMul(*rowlen, height) : std::nullopt;
  if (!size) return false;
  try {
    fBits.assign(size_t(*size), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fWidth = width;
  fHeight = height;
  fBitsperpixel = bitsperpixel;
  fRowlen = int(*rowlen);
  return true;
}

void TIEMask::FreeBits() {
  // Swapping with a temporary releases the capacity, which clear would keep.
  std::vector<uint8_t>().swap(fBits);
  fWidth = fHeight = fBitsperpixel = fRowlen = 0;
}

// Bits, box and Full are all copied; a null source or self-assignment is ignored.
void TIEMask::Assign(const TIEMask* Source) {
  if (!Source || Source == this) return;
  fWidth = Source->fWidth;
  fHeight = Source->fHeight;
  fBitsperpixel = Source->fBitsperpixel;
  fRowlen = Source->fRowlen;
  fBits = Source->fBits;
  fX1 = Source->fX1;
  fY1 = Source->fY1;
  fX2 = Source->fX2;
  fY2 = Source->fY2;
  fFull = Source->fFull;
}

int TIEMask::Value(int x, int y) const {
  const uint8_t* row = Scanline(y);
  // Returns 0 or 1 for 1-bit masks and 0..255 for 8-bit masks; coordinates are not checked.
  if (fBitsperpixel == 1) return (row[x >> 3] & BitOf(x)) ? 1 : 0;
  return row[x];
}

void TIEMask::Store(int x, int y, int Alpha) {
  uint8_t* row = Scanline(y);
  if (fBitsperpixel == 1) {
    // On a 1-bit mask any non-zero Alpha sets the bit.
    if (Alpha != 0) row[x >> 3] |= BitOf(x);
    else row[x >> 3] &= uint8_t(~BitOf(x));
  } else {
    row[x] = uint8_t(Alpha);
  }
}

void TIEMask::MakeBoxEmpty() {
  fX1 = fY1 = kEmptyBox;
  fX2 = fY2 = 0;
}

bool TIEMask::ClippedBox(TRect& r) const {
  if (IsEmpty() || fBits.empty()) return false;
  r.Left = std::max(fX1, 0);
  r.Top = std::max(fY1, 0);
  r.Right = std::min(fX2, fWidth - 1);
  r.Bottom = std::min(fY2, fHeight - 1);
  return r.Left <= r.Right && r.Top <= r.Bottom;
}

void TIEMask::SetPixel(int x, int y, int Alpha) {
  if (!Inside(x, y)) return;
  // The box only grows here; writing 0 never shrinks it, so it may overstate the selection until
  // SyncRect runs.
  if (Alpha != 0) {
    fX1 = std::min(fX1, x);
    fY1 = std::min(fY1, y);
    fX2 = std::max(fX2, x);
    fY2 = std::max(fY2, y);
  }
  // Full can only drop here. On an 8-bit mask only the low byte of Alpha is compared with 255.
  if (fFull) fFull = fBitsperpixel == 1 ? Alpha != 0 : uint8_t(Alpha) == 255;
  Store(x, y, Alpha);
}

int TIEMask::GetPixel(int x, int y) const {
  if (!Inside(x, y)) return 0;
  const uint8_t* row = Scanline(y);
  // On a 1-bit mask this returns the bit's own value (0x20 for x = 10), not 1 as Value does.
  if (fBitsperpixel == 1) return row[x >> 3] & BitOf(x);
  return row[x];
}

void TIEMask::Empty() {
  // Unlike Fill, Empty also resets the box.
  Fill(0);
  MakeBoxEmpty();
}

void TIEMask::Fill(int Alpha) {
  const uint8_t v = uint8_t(Alpha);
  // Every byte is written, padding included. On a 1-bit mask only 255 sets all eight pixels of a
  // byte, and the box is left as it was.
  std::fill(fBits.begin(), fBits.end(), v);
  fFull = v == 255;
}

void TIEMask::SyncRect() {
  MakeBoxEmpty();
  // The box is rebuilt from scratch from the non-zero pixels; an all-zero mask leaves it empty.
  for (int y = 0; y < fHeight; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < fWidth; ++x) {
      if (fBitsperpixel == 1 && (x & 7) == 0 && Scanline(y)[x >> 3] == 0) {
        // The loop's own ++x then lands on the first pixel of the next byte.
        x += 7;  // skip a whole empty byte
        continue;
      }
      if (Value(x, y) != 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    fX1 = std::min(fX1, first);
    fX2 = std::max(fX2, last);
    fY1 = std::min(fY1, y);
    fY2 = std::max(fY2, y);
  }
}

void TIEMask::SyncFull() {
  fFull = false;
  if (fBits.empty()) return;
  // Full is true only when every pixel equals MaxValue(); the first mismatch returns with Full
  // false.
  const int maxValue = MaxValue();
  for (int y = 0; y < fHeight; ++y)
    for (int x = 0; x < fWidth; ++x)
      if (Value(x, y) != maxValue) return;
  fFull = true;
}

void TIEMask::Negative(int MaxVal) {
  if (IsEmpty() || fBits.empty()) return;
  for (int y = 0; y < fHeight; ++y)
    for (int x = 0; x < fWidth; ++x) Store(x, y, Value(x, y) != 0 ? 0 : MaxVal);
  SyncRect();
  fFull = false;
}

void TIEMask::Intersect(int x1, int y1, int x2, int y2) {
  TRect box;
  // Only pixels inside the clipped box are visited; those outside the inclusive rectangle x1..x2,
  // y1..y2 are cleared.
  if (ClippedBox(box))
    for (int y = box.Top; y <= box.Bottom; ++y)
      for (int x = box.Left; x <= box.Right; ++x)
        if (x < x1 || x > x2 || y < y1 || y > y2) Store(x, y, 0);
  SyncRect();
  SyncFull();
}

void TIEMask::CombineWithAlpha(const TIEBitmap& SourceAlpha, int ox, int oy, bool SynchronizeBoundingRect) {
  using enum TIEPixelFormat;
  // Only 8-bit alpha formats are combined; any other format returns with no change.
  if (SourceAlpha.PixelFormat() != ie8g && SourceAlpha.PixelFormat() != ie8p) return;
  // Clipped on every side: the alpha may start left of or above the mask.
  const int64_t xa = std::max<int64_t>(ox, 0);
  const int64_t ya = std::max<int64_t>(oy, 0);
  // With ox = -5, an alpha 20 wide and a mask 100 wide, x runs from 0 to 14 and reads alpha column
  // x + 5.
  const int64_t xb = std::min<int64_t>(int64_t(ox) + SourceAlpha.Width(), fWidth);
  const int64_t yb = std::min<int64_t>(int64_t(oy) + SourceAlpha.Height(), fHeight);
  for (int64_t y = ya; y < yb; ++y) {
    const uint8_t* alpha = SourceAlpha.Scanline(int(y - oy));
    for (int64_t x = xa; x < xb; ++x) {
      const uint8_t a = alpha[x - ox];
      if (fBitsperpixel == 1) {
        // A 1-bit mask loses a pixel only where the alpha is 0. An 8-bit mask takes the minimum,
        // so the selection never grows.
        if (a == 0) Store(int(x), int(y), 0);
      } else {
        Store(int(x), int(y), std::min<int>(a, Value(int(x), int(y))));
      }
    }
  }
  // The box is rescanned only on request, but Full is rechecked every time.
  if (SynchronizeBoundingRect) SyncRect();
  SyncFull();
}

bool TIEMask::Resize(int NewWidth, int NewHeight) {
  TIEMask resized;
  // A mask without bits (0 bits per pixel) is resized as an 8-bit mask.
  if (!resized.AllocateBits(NewWidth, NewHeight, fBitsperpixel == 0 ? 8 : fBitsperpixel)) return false;
  // Only the old pixels themselves move over: padding bits and bytes of the old
  // rows (set by Fill) must not turn into selected pixels of a wider mask.
  const int w = std::min(fWidth, NewWidth);
  const int h = std::min(fHeight, NewHeight);
  const int wholeBytes = fBitsperpixel == 1 ? w / 8 : w;
  const int tailBits = fBitsperpixel == 1 ? w % 8 : 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = Scanline(y);
    uint8_t* dst = resized.Scanline(y);
    std::copy(src, src + wholeBytes, dst);
    // For w = 13, wholeBytes is 1 and tailBits is 5; 0xFF00 >> 5 cast to a byte is 0xF8, which
    // keeps the top five pixels.
    if (tailBits) dst[wholeBytes] = src[wholeBytes] & uint8_t(0xFF00 >> tailBits);
  }
  if (!IsEmpty()) {
    // The box is clamped into the new size, not rescanned.
    resized.fX1 = int(Clamp64(fX1, 0, NewWidth - 1));
    resized.fY1 = int(Clamp64(fY1, 0, NewHeight - 1));
    resized.fX2 = int(Clamp64(fX2, 0, NewWidth - 1));
    resized.fY2 = int(Clamp64(fY2, 0, NewHeight - 1));
  }
  // Full survives only when neither dimension grows, since new pixels are zero.
  resized.fFull = fFull && NewWidth <= fWidth && NewHeight <= fHeight;
  *this = std::move(resized);
  return true;
}

std::unique_ptr<TIEMask> TIEMask::CreateResampledMask(int NewWidth, int NewHeight) const {
  auto result = std::make_unique<TIEMask>();
  if (!result->AllocateBits(NewWidth, NewHeight, fBitsperpixel == 0 ? 8 : fBitsperpixel)) return result;
  if (fBits.empty()) return result;
  for (int j = 0; j < NewHeight; ++j) {
    // Nearest-neighbour sampling with truncation: going from height 4 to height 8, row j = 5 reads
    // source row 5 * 4 / 8 = 2.
    const int y = int(int64_t(j) * fHeight / NewHeight);
    for (int i = 0; i < NewWidth; ++i) {
      const int x = int(int64_t(i) * fWidth / NewWidth);
      result->Store(i, j, Value(x, y));
    }
  }
  if (!IsEmpty()) {
    auto scaled = [](int64_t v, int64_t to, int64_t from, int64_t last) {
      // Box edges are scaled with floor division: fX1 = 1 going from width 4 to width 8 gives 2.
      return int(Clamp64(FloorDiv(v * to, from), 0, last));
    };
    result->fX1 = scaled(fX1, NewWidth, fWidth, NewWidth - 1);
    result->fX2 = scaled(fX2, NewWidth, fWidth, NewWidth - 1);
    result->fY1 = scaled(fY1, NewHeight, fHeight, NewHeight - 1);
    result->fY2 = scaled(fY2, NewHeight, fHeight, NewHeight - 1);
  }
  result->fFull = fFull;
  return result;
}

void TIEMask::DrawPolygon(int Alpha, std::span<const TPoint> SelPoly) {
  if (fBits.empty()) return;
  // Even-odd scanline fill. An edge counts on rows lo ≤ y < hi, and sorted crossings are paired
  // into half-open spans [xs[i], xs[i+1]) filled with Alpha.
  auto fillOne = [&](std::span<const TPoint> poly) {
    if (poly.size() < 3) return;
    int64_t minY = poly[0].y, maxY = poly[0].y;
    for (const TPoint& p : poly) {
      minY = std::min<int64_t>(minY, p.y);
      maxY = std::max<int64_t>(maxY, p.y);
    }
    std::vector<int64_t> xs;
    // Rows run up to maxY exclusive, clipped to the mask height.
    const int64_t yEnd = std::min<int64_t>(maxY, fHeight);
    for (int64_t y = std::max<int64_t>(minY, 0); y < yEnd; ++y) {
      xs.clear();
      for (size_t i = 0; i < poly.size(); ++i) {
        const TPoint& a = poly[i];
        const TPoint& b = poly[(i + 1) % poly.size()];
        if (a.y == b.y) continue;
        const int64_t lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        if (y < lo || y >= hi) continue;
        // The crossing is floored: edge (0,0)-(10,4) at y = 1 gives 0 + floor(10 / 4) = 2.
        xs.push_back(a.x + EdgeStep(y - a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const int64_t xa = std::max<int64_t>(xs[i], 0);
        const int64_t xb = std::min<int64_t>(xs[i + 1], fWidth);
        for (int64_t x = xa; x < xb; ++x) Store(int(x), int(y), Alpha);
      }
    }
  };
  size_t start = 0;
  for (size_t i = 0; i <= SelPoly.size(); ++i) {
    // An x equal to kPolygonSeparator splits the list into polygons filled one by one; i == size
    // closes the last one.
    if (i < SelPoly.size() && SelPoly[i].x != kPolygonSeparator) continue;
    fillOne(SelPoly.subspan(start, i - start));
    start = i + 1;
  }
  if (Alpha != 0) {
    for (const TPoint& p : SelPoly) {
      if (p.x == kPolygonSeparator) continue;
      fX1 = std::min(fX1, int(Clamp64(p.x, 0, fWidth - 1)));
      fY1 = std::min(fY1, int(Clamp64(p.y, 0, fHeight - 1)));
      // Spans are half-open, so a right or bottom vertex lies one past the last filled pixel;
      // hence the minus one.
      fX2 = std::max(fX2, int(Clamp64(int64_t(p.x) - 1, 0, fWidth - 1)));
      fY2 = std::max(fY2, int(Clamp64(int64_t(p.y) - 1, 0, fHeight - 1)));
    }
  }
  SyncFull();
}

void TIEMask::TranslateBitmap(int& ox, int& oy, bool CutSel) {
  // An empty box is rescanned first, in case pixels were stored without updating it.
  if (IsEmpty()) SyncRect();
  TRect box;
  if (!ClippedBox(box)) return;
  if (!CutSel) {
    // Without CutSel the offset is clamped so the box stays inside: box.Left = 10 with ox = -20
    // becomes -10.
    ox = int(Clamp64(ox, -int64_t(box.Left), int64_t(fWidth) - 1 - box.Right));
    oy = int(Clamp64(oy, -int64_t(box.Top), int64_t(fHeight) - 1 - box.Bottom));
  }
  if (ox == 0 && oy == 0) return;
  const int w = box.Right - box.Left + 1, h = box.Bottom - box.Top + 1;
  // The box contents are saved and cleared before writing, so overlapping source and destination
  // areas don't overwrite each other.
  std::vector<uint8_t> moved(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      moved[size_t(y) * size_t(w) + size_t(x)] = uint8_t(Value(box.Left + x, box.Top + y));
      Store(box.Left + x, box.Top + y, 0);
    }
  // With CutSel, the parts moved outside the mask are dropped, and the box becomes the clipped
  // destination area.
  const int64_t nx1 = std::max<int64_t>(int64_t(box.Left) + ox, 0);
  const int64_t ny1 = std::max<int64_t>(int64_t(box.Top) + oy, 0);
  const int64_t nx2 = std::min<int64_t>(int64_t(box.Right) + ox, fWidth - 1);
  const int64_t ny2 = std::min<int64_t>(int64_t(box.Bottom) + oy, fHeight - 1);
  fFull = false;
  if (nx1 > nx2 || ny1 > ny2) {
    MakeBoxEmpty();
    return;
  }
  for (int64_t y = ny1; y <= ny2; ++y)
    for (int64_t x = nx1; x <= nx2; ++x)
      Store(int(x), int(y), moved[size_t(y - oy - box.Top) * size_t(w) + size_t(x - ox - box.Left)]);
  fX1 = int(nx1);
  fY1 = int(ny1);
  fX2 = int(nx2);
  fY2 = int(ny2);
}

bool TIEMask::CopyRange(const TIEBitmap& Dest, const TIEBitmap& Source, bool dstonlymask, bool srconlymask,
                        TRect& range, TPoint& s, TPoint& d) const {
  if (IsEmpty() || fBits.empty() || Source.IsEmpty() || Dest.IsEmpty()) return false;
  // Mask point x reads Source at x - s.x and writes Dest at x - d.x. An "only mask" side has its
  // (0,0) at the box's top-left corner.
  s = srconlymask ? TPoint{fX1, fY1} : TPoint{0, 0};
  d = dstonlymask ? TPoint{fX1, fY1} : TPoint{0, 0};
  int64_t x2 = fX2, y2 = fY2;
  if (srconlymask) {
    // With srconlymask, the range is also limited to the source and dest sizes measured from the
    // box corner.
    x2 = int64_t(fX1) + std::min<int64_t>({int64_t(fX2) - fX1, Source.Width() - 1, Dest.Width() - 1});
    y2 = int64_t(fY1) + std::min<int64_t>({int64_t(fY2) - fY1, Source.Height() - 1, Dest.Height() - 1});
  }
  // Every point of the range must lie in the mask, in Source and in Dest.
  const int64_t left = std::max<int64_t>({fX1, 0, s.x, d.x});
  const int64_t top = std::max<int64_t>({fY1, 0, s.y, d.y});
  const int64_t right =
      std::min<int64_t>({x2, fWidth - 1, int64_t(s.x) + Source.Width() - 1, int64_t(d.x) + Dest.Width() - 1});
  const int64_t bottom =
      std::min<int64_t>({y2, fHeight - 1, int64_t(s.y) + Source.Height() - 1, int64_t(d.y) + Dest.Height() - 1});
  // Returns false when the mask, Source and Dest share no point.
  if (left > right || top > bottom) return false;
  range = TRect{int(left), int(top), int(right), int(bottom)};
  return true;
}

void TIEMask::CopyIEBitmap(TIEBitmap& Dest, const TIEBitmap& Source, bool dstonlymask, bool srconlymask,
                           bool UseAlphaChannel) const {
  TRect range;
  TPoint s, d;
  if (CopyRange(Dest, Source, dstonlymask, srconlymask, range, s, d)) CopyPixels(Dest, Source, range, s, d);
  // The alpha step runs even when no pixel range was found.
  if (UseAlphaChannel) CopyIEBitmapAlpha(Dest, Source, dstonlymask, srconlymask);
}

void TIEMask::CopyPixels(TIEBitmap& Dest, const TIEBitmap& Source, const TRect& range, TPoint s, TPoint d) const {
  using enum TIEPixelFormat;
  const TIEPixelFormat format = Source.PixelFormat();
  // Source and Dest must share a format; an 8-bit mask accepts only four formats, and anything
  // else is a no-op.
  if (Dest.PixelFormat() != format) return;
  const bool oneBit = fBitsperpixel == 1;
  if (oneBit ? !OneBitMaskCopies(format) : format != ie24RGB && format != ie8g && format != ie8p && format != ie1g)
    return;
  const int bytes = BytesPerPixelOf(format);
  for (int y = range.Top; y <= range.Bottom; ++y) {
    const uint8_t* mask = Scanline(y);
    const uint8_t* src = Source.Scanline(y - s.y);
    uint8_t* dst = Dest.Scanline(y - d.y);
    for (int x = range.Left; x <= range.Right; ++x) {
      // A set bit counts as full strength, 255.
      const int m = oneBit ? ((mask[x >> 3] & BitOf(x)) ? 255 : 0) : mask[x];
      if (m == 0) continue;
      const int sx = x - s.x, dx = x - d.x;
      // ie1g pixels are copied bit by bit wherever the mask is non-zero, whatever its level.
      if (format == ie1g) {
        if (src[sx >> 3] & BitOf(sx)) dst[dx >> 3] |= BitOf(dx);
        else dst[dx >> 3] &= uint8_t(~BitOf(dx));
      } else if (oneBit) {
        // Under a 1-bit mask the whole pixel is copied, for example 6 bytes for ie48RGB.
        std::copy_n(src + size_t(sx) * bytes, bytes, dst + size_t(dx) * bytes);
      } else {
        // Each byte is blended by the mask level: d = 0, s = 200, m = 128 gives 100.
        for (int c = 0; c < bytes; ++c)
          dst[size_t(dx) * bytes + c] = Mix(dst[size_t(dx) * bytes + c], src[size_t(sx) * bytes + c], m);
      }
    }
  }
  Dest.SetFull(false);
}

void TIEMask::CopyIEBitmapAlpha(TIEBitmap& Dest, const TIEBitmap& Source, bool dstonlymask,
                                bool srconlymask) const {
  // AlphaChannel() creates Dest's alpha channel when it is absent.
  TIEBitmap* destAlpha = Dest.AlphaChannel();
  if (!destAlpha || destAlpha->PixelFormat() != TIEPixelFormat::ie8g) return;
  const TIEBitmap* sourceAlpha = Source.AlphaChannelIfAny();
  // A source alpha that is not ie8g is treated as absent, which makes the source fully opaque
  // (255).
  if (sourceAlpha && sourceAlpha->PixelFormat() != TIEPixelFormat::ie8g) sourceAlpha = nullptr;
  TRect range;
  TPoint s, d;
  // Without a source alpha, the range is measured against Source itself.
  if (!CopyRange(*destAlpha, sourceAlpha ? *sourceAlpha : Source, dstonlymask, srconlymask, range, s, d)) return;
  CopyAlpha(*destAlpha, sourceAlpha, range, s, d);
}

void TIEMask::CopyAlpha(TIEBitmap& DestAlpha, const TIEBitmap* SourceAlpha, const TRect& range, TPoint s,
                        TPoint d) const {
  for (int y = range.Top; y <= range.Bottom; ++y) {
    const uint8_t* mask = Scanline(y);
    const uint8_t* src = SourceAlpha ? SourceAlpha->Scanline(y - s.y) : nullptr;
    uint8_t* dst = DestAlpha.Scanline(y - d.y);
    for (int x = range.Left; x <= range.Right; ++x) {
      const uint8_t a = src ? src[x - s.x] : 255;
      // Inside the range, unselected pixels become transparent (0). On an 8-bit mask a selected
      // pixel gets the smaller of the source alpha and the mask level.
      if (fBitsperpixel == 1) dst[x - d.x] = (mask[x >> 3] & BitOf(x)) ? a : 0;
      else dst[x - d.x] = mask[x] != 0 ? std::min(a, mask[x]) : 0;
    }
  }
  // Full is cleared because the copy can write alpha values below 255.
  DestAlpha.SetFull(false);
}

}  // namespace murolux
