#include "proc/Rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "proc/ParallelChunks.h"

namespace murolux {

namespace {

// Moves one pixel of src at (sx, sy) to dst at (dx, dy).
void CopyPixel(const TIEBitmap& src, int sx, int sy, TIEBitmap& dst, int dx, int dy, size_t bpp) {
  if (bpp == 0) {  // ie1g: dst starts all 0, so only set bits are copied
    if (src.PixelBit(sx, sy)) dst.Scanline(dy)[dx >> 3] |= uint8_t(0x80 >> (dx & 7));
    return;
  }
  std::memcpy(dst.Scanline(dy) + size_t(dx) * bpp, src.Scanline(sy) + size_t(sx) * bpp, bpp);
}

// Square tiles of the result, so that the source rows a quarter turn reads
// column-wise stay in the cache while a tile is filled.
constexpr int kTile = 64;

// The result rows [r0, r1) of a turn by k degrees, for pixels of N bytes.
template <size_t N>
void TurnRows(const TIEBitmap& src, TIEBitmap& dst, int k, int r0, int r1) {
  const int w = src.Width(), h = src.Height(), dw = dst.Width();
  const uint8_t* rows[kTile];
  for (int c0 = 0; c0 < dw; c0 += kTile) {
    const int c1 = std::min(c0 + kTile, dw);
    // Result column c reads source row c (90) or h - 1 - c (270); 0 and 180 read one row per result row.
    if (k == 90 || k == 270)
      for (int c = c0; c < c1; ++c) rows[c - c0] = src.Scanline(k == 90 ? c : h - 1 - c);
    for (int r = r0; r < r1; ++r) {
      uint8_t* out = dst.Scanline(r) + size_t(c0) * N;
      switch (k) {
        case 90: {
          const size_t sx = size_t(w - 1 - r) * N;
          for (int c = c0; c < c1; ++c, out += N) std::memcpy(out, rows[c - c0] + sx, N);
          break;
        }
        case 270: {
          const size_t sx = size_t(r) * N;
          for (int c = c0; c < c1; ++c, out += N) std::memcpy(out, rows[c - c0] + sx, N);
          break;
        }
        case 180: {
          const uint8_t* in = src.Scanline(h - 1 - r) + size_t(w - 1 - c0) * N;
          for (int c = c0; c < c1; ++c, out += N, in -= N) std::memcpy(out, in, N);
          break;
        }
        default:
          std::memcpy(out, src.Scanline(r) + size_t(c0) * N, size_t(c1 - c0) * N);
          break;
      }
    }
  }
}

void TurnBits(const TIEBitmap& src, TIEBitmap& dst, int k, int r0, int r1) {
  const int w = src.Width(), h = src.Height();
  for (int r = r0; r < r1; ++r)
    for (int c = 0; c < dst.Width(); ++c) {
      switch (k) {
        case 90:
          CopyPixel(src, w - 1 - r, c, dst, c, r, 0);
          break;  // (x, y) to (y, w - 1 - x)
        case 180:
          CopyPixel(src, w - 1 - c, h - 1 - r, dst, c, r, 0);
          break;
        case 270:
          CopyPixel(src, r, h - 1 - c, dst, c, r, 0);
          break;  // (x, y) to (h - 1 - y, x)
        default:
          CopyPixel(src, c, r, dst, c, r, 0);
          break;
      }
    }
}

// Turns src into dst, which has the turned size and src's format; every byte
// of dst's rows is written (row padding as 0), so its store may hold anything before.
void QuarterTurnInto(const TIEBitmap& src, int k, TIEBitmap& dst) {
  const size_t bpp = size_t(BytesPerPixelOf(src.PixelFormat()));
  const size_t used = bpp ? size_t(dst.Width()) * bpp : size_t(dst.Width() + 7) / 8;
  // Each result row is filled from the source, so bands of rows can be shared among the cores.
  const int bands = (dst.Height() + kTile - 1) / kTile;
  ParallelChunks(bands, bands, [&](int b0, int b1) {
    const int r0 = b0 * kTile, r1 = std::min(b1 * kTile, dst.Height());
    for (int r = r0; r < r1; ++r) {
      // Bits are set one by one into zeroed rows; the padding of every row is 0.
      const size_t from = bpp ? used : 0;
      std::memset(dst.Scanline(r) + from, 0, size_t(dst.RowLen()) - from);
    }
    switch (bpp) {
      case 0:
        TurnBits(src, dst, k, r0, r1);
        break;
      case 1:
        TurnRows<1>(src, dst, k, r0, r1);
        break;
      case 2:
        TurnRows<2>(src, dst, k, r0, r1);
        break;
      case 3:
        TurnRows<3>(src, dst, k, r0, r1);
        break;
      case 4:
        TurnRows<4>(src, dst, k, r0, r1);
        break;
      case 6:
        TurnRows<6>(src, dst, k, r0, r1);
        break;
      default:
        break;
    }
  });
}

std::unique_ptr<TIEBitmap> QuarterTurn(const TIEBitmap& src, int k) {
  const bool swap = k == 90 || k == 270;
  auto dst = std::make_unique<TIEBitmap>(swap ? src.Height() : src.Width(), swap ? src.Width() : src.Height(),
                                         src.PixelFormat());
  if (!dst->IsEmpty()) QuarterTurnInto(src, k, *dst);
  return dst;
}

// Turns bitmap's pixels in spare's store and exchanges the stores, so the old
// store becomes the spare for the next turn (a quarter turn of W x H needs the
// same bytes as the picture before it, and reusing them saves mapping fresh memory).
bool QuarterTurnWithSpare(TIEBitmap& bitmap, int k, TIEBitmap& spare) {
  if (spare.Origin() != bitmap.Origin() || spare.BitAlignment() != bitmap.BitAlignment() ||
      spare.Location() != bitmap.Location()) {
    spare.FreeImage(true);
    spare.SetOrigin(bitmap.Origin());
    spare.SetBitAlignment(bitmap.BitAlignment());
    spare.SetLocation(bitmap.Location());
  }
  spare.SetMinFileSize(bitmap.MinFileSize());
  spare.SetMemoryAllocator(bitmap.MemoryAllocator());
  const bool swap = k == 90 || k == 270;
  if (!spare.AllocateKeepingStore(swap ? bitmap.Height() : bitmap.Width(), swap ? bitmap.Width() : bitmap.Height(),
                                  bitmap.PixelFormat()) ||
      spare.PixelFormat() != bitmap.PixelFormat() || spare.Origin() != bitmap.Origin() ||
      spare.BitAlignment() != bitmap.BitAlignment() || spare.Location() != bitmap.Location())
    return false;
  QuarterTurnInto(bitmap, k, spare);
  bitmap.ExchangeStore(spare);
  bitmap.SetFull(false);
  return true;
}

struct TGeometry {
  double Cos, Sin, Cxs, Cys, Cxd, Cyd;
  int Width, Height;  // of the result
};

// Weights of the source taps around a position with fractional part f:
// two (linear) or four (cubic convolution, a = -0.5); returns the first tap's offset.
int InterpolationWeights(TIEAntialiasMode mode, double f, double* weights, int& taps) {
  if (mode != TIEAntialiasMode::ierBicubic) {
    taps = 2;
    weights[0] = 1 - f;
    weights[1] = f;
    return 0;
  }
  auto cubic = [](double d) {
    d = std::abs(d);
    if (d < 1) return (1.5 * d - 2.5) * d * d + 1;
    if (d < 2) return ((-0.5 * d + 2.5) * d - 4) * d + 2;
    return 0.0;
  };
  taps = 4;
  for (int i = 0; i < 4; ++i) weights[i] = cubic(f - (i - 1));
  return -1;
}

TRGB Interpolated(const TIEBitmap& src, double fx, double fy, TIEAntialiasMode mode) {
  const int w = src.Width(), h = src.Height();
  // fx and fy lie within the image (the caller checks), so these stay small.
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  double wx[4], wy[4];
  int tx, ty;
  const int ox = InterpolationWeights(mode, fx - x0, wx, tx);
  const int oy = InterpolationWeights(mode, fy - y0, wy, ty);
  double sum[3] = {0, 0, 0};
  for (int j = 0; j < ty; ++j)
    for (int i = 0; i < tx; ++i) {
      const TRGB p = src.Pixel24(std::clamp(x0 + ox + i, 0, w - 1), std::clamp(y0 + oy + j, 0, h - 1));
      const double k = wx[i] * wy[j];
      sum[0] += k * p.b;
      sum[1] += k * p.g;
      sum[2] += k * p.r;
    }
  return TRGB{uint8_t(RoundClamp(sum[0], 0, 255)), uint8_t(RoundClamp(sum[1], 0, 255)),
              uint8_t(RoundClamp(sum[2], 0, 255))};
}

// Nearest source pixels, or with interpolate an interpolated ie24RGB colour.
std::unique_ptr<TIEBitmap> FreeTurn(const TIEBitmap& src, const TGeometry& g, bool interpolate,
                                    TIEAntialiasMode mode, double background, const TIEProgressFn& progress) {
  const int w = src.Width(), h = src.Height();
  auto dst = std::make_unique<TIEBitmap>(g.Width, g.Height, src.PixelFormat());
  if (dst->IsEmpty()) return nullptr;
  if (src.PixelFormat() != TIEPixelFormat::ie1g) dst->Fill(background);
  const size_t bpp = size_t(BytesPerPixelOf(src.PixelFormat()));
  for (int y = 0; y < g.Height; ++y) {
    const double dy = y - g.Cyd;
    const int rowSin = RoundClamp(dy * g.Sin, INT32_MIN / 2, INT32_MAX / 2);
    const int rowCos = RoundClamp(dy * g.Cos, INT32_MIN / 2, INT32_MAX / 2);
    for (int x = 0; x < g.Width; ++x) {
      const double dx = x - g.Cxd;
      if (interpolate) {
        const double fx = dx * g.Cos + g.Cxs - dy * g.Sin, fy = dx * g.Sin + g.Cys + dy * g.Cos;
        if (fx > -0.5 && fx < w - 0.5 && fy > -0.5 && fy < h - 0.5)
          dst->SetPixel24(x, y, Interpolated(src, fx, fy, mode));
        continue;
      }
      const int sx = RoundClamp(dx * g.Cos + g.Cxs, INT32_MIN / 2, INT32_MAX / 2) - rowSin;
      const int sy = RoundClamp(dx * g.Sin + g.Cys, INT32_MIN / 2, INT32_MAX / 2) + rowCos;
      if (sx >= 0 && sx < w && sy >= 0 && sy < h) CopyPixel(src, sx, sy, *dst, x, y, bpp);
    }
    ReportProgress(progress, TruncClamp(y * (100.0 / g.Height), 0, 100));
  }
  return dst;
}

}  // namespace

void Rotate(TIEBitmap& bitmap, double angle, bool antialias, TIEAntialiasMode AntialiasMode, TColor Background,
            const TIEProgressFn& progress, TIEBitmap* spare) {
  if (!std::isfinite(angle) || bitmap.IsEmpty()) return;
  std::unique_ptr<TIEBitmap> turned, turnedAlpha;
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  if (angle == std::trunc(angle) && std::fmod(angle, 90) == 0) {
    int k = TruncClamp(std::fmod(angle, 360), -359, 359);
    if (k < 0) k += 360;
    if (alpha) turnedAlpha = QuarterTurn(*alpha, k);
    if (spare && QuarterTurnWithSpare(bitmap, k, *spare)) {
      if (turnedAlpha) bitmap.SetAlphaChannel(std::move(turnedAlpha));
      return;
    }
    turned = QuarterTurn(bitmap, k);
  } else {
    const double theta = angle * std::numbers::pi / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    const int w = bitmap.Width(), h = bitmap.Height();
    const double nw = std::nearbyint(std::abs(w * c) + std::abs(h * s));
    const double nh = std::nearbyint(std::abs(w * s) + std::abs(h * c));
    if (!ImageSizeAllowed(ClampToInt64(nw), ClampToInt64(nh))) return;
    const TGeometry g{c, s, (w - 1) / 2.0, (h - 1) / 2.0, (nw - 1) / 2, (nh - 1) / 2, int(nw), int(nh)};
    const bool interpolate = antialias && bitmap.PixelFormat() == TIEPixelFormat::ie24RGB;
    turned = FreeTurn(bitmap, g, interpolate, AntialiasMode, double(Background), progress);
    if (alpha) turnedAlpha = FreeTurn(*alpha, g, false, AntialiasMode, 0, {});
    if (!turned || (alpha && !turnedAlpha)) return;
  }
  bitmap.CopyPaletteTo(*turned);
  bitmap.AssignImage(*turned);
  if (turnedAlpha) bitmap.SetAlphaChannel(std::move(turnedAlpha));
}

void Rotate(TIEBitmap& bitmap, double angle, bool antialias, TColor Background, const TIEProgressFn& progress) {
  Rotate(bitmap, angle, antialias, TIEAntialiasMode::ierBilinear, Background, progress);
}

}  // namespace murolux
