#include "image/Thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "image/Checkerboard.h"

namespace murolux {

namespace {

constexpr int kMaxSamplesPerAxis = 4;
constexpr int kCheckerCell = 4;  // thumbnail pixels

// The source positions sampled for each of count destination pixels along an
// axis of length source: samples per pixel, evenly spread over its span.
std::vector<int> SamplePositions(int source, int count, int samples) {
  std::vector<int> positions(size_t(count) * size_t(samples));
  const int64_t steps = int64_t(count) * samples;
  for (int64_t i = 0; i < steps; ++i)
    positions[size_t(i)] = int(std::min<int64_t>((2 * i + 1) * source / (2 * steps), source - 1));
  return positions;
}

int SamplesPerAxis(int source, int count) { return std::clamp(source / count, 1, kMaxSamplesPerAxis); }

}  // namespace

void MakeThumbnail(const TIEBitmap& Source, int MaxWidth, int MaxHeight, TIEBitmap& Dest,
                   TThumbnailBackdrop Backdrop) {
  Dest.FreeImage(true);
  if (Source.IsEmpty() || MaxWidth < 1 || MaxHeight < 1) return;
  const int sw = Source.Width(), sh = Source.Height();
  // The smaller of the two scales, and no enlargement; compared in integers to keep exact fits exact.
  int w = sw, h = sh;
  if (int64_t(sw) * MaxHeight >= int64_t(sh) * MaxWidth) {
    if (sw > MaxWidth) w = MaxWidth, h = int(std::max<int64_t>(1, (int64_t(sh) * MaxWidth + sw / 2) / sw));
  } else if (sh > MaxHeight) {
    h = MaxHeight, w = int(std::max<int64_t>(1, (int64_t(sw) * MaxHeight + sh / 2) / sh));
  }
  if (!Dest.Allocate(w, h, TIEPixelFormat::ie24RGB)) return;

  const int kx = SamplesPerAxis(sw, w), ky = SamplesPerAxis(sh, h);
  const std::vector<int> xs = SamplePositions(sw, w, kx), ys = SamplePositions(sh, h, ky);
  const TIEBitmap* alpha = Source.AlphaChannelIfAny();
  const uint32_t divisor = uint32_t(kx * ky) * 255, half = divisor / 2;
  // The usual 24-bit rows are read in place; other formats through PixelRGB.
  const bool direct = Source.PixelFormat() == TIEPixelFormat::ie24RGB;
  auto reduceRows = [&](int y0, int y1, std::vector<uint32_t>& sum) {
    for (int y = y0; y < y1; ++y) {
      std::fill(sum.begin(), sum.end(), 0u);
      for (int j = 0; j < ky; ++j) {
        const int sy = ys[size_t(y) * ky + j];
        const TRGB* sourceRow = direct ? reinterpret_cast<const TRGB*>(Source.Scanline(sy)) : nullptr;
        const uint8_t* alphaRow = alpha ? alpha->Scanline(sy) : nullptr;
        if (sourceRow && !alphaRow) {
          // The common case, summed in registers.
          for (int x = 0; x < w; ++x) {
            const int* sx = &xs[size_t(x) * kx];
            uint32_t b = 0, g = 0, r = 0;
            for (int i = 0; i < kx; ++i) {
              const TRGB c = sourceRow[sx[i]];
              b += c.b, g += c.g, r += c.r;
            }
            uint32_t* s = &sum[size_t(x) * 3];
            s[0] += b * 255u, s[1] += g * 255u, s[2] += r * 255u;
          }
          continue;
        }
        for (int x = 0; x < w; ++x) {
          uint32_t* s = &sum[size_t(x) * 3];
          for (int i = 0; i < kx; ++i) {
            const int sx = xs[size_t(x) * kx + i];
            const TRGB c = sourceRow ? sourceRow[sx] : Source.PixelRGB(sx, sy);
            if (alphaRow) {
              // Over the backdrop: c * a + grey * (255 - a), kept scaled by 255 until the end.
              const uint32_t a = alphaRow[sx];
              const uint32_t grey =
                  Backdrop == TThumbnailBackdrop::White ? 255 : CheckerboardGrey(x, y, kCheckerCell);
              const uint32_t under = grey * (255 - a);
              s[0] += c.b * a + under, s[1] += c.g * a + under, s[2] += c.r * a + under;
            } else {
              s[0] += c.b * 255u, s[1] += c.g * 255u, s[2] += c.r * 255u;
            }
          }
        }
      }
      TRGB* row = Dest.Pixel24Ptr(0, y);
      for (int x = 0; x < w; ++x) {
        const uint32_t* s = &sum[size_t(x) * 3];
        row[x] = TRGB{uint8_t((s[0] + half) / divisor), uint8_t((s[1] + half) / divisor),
                      uint8_t((s[2] + half) / divisor)};
      }
    }
  };
  // Large reductions (a photograph shown in a view) go in two bands of rows.
  std::vector<uint32_t> upperSum(size_t(w) * 3), lowerSum;
  std::thread lower;
  if (h >= 64 && int64_t(w) * h * kx * ky >= (1 << 20) && std::thread::hardware_concurrency() > 1) {
    lowerSum.resize(upperSum.size());
    try {
      lower = std::thread([&] { reduceRows(h / 2, h, lowerSum); });
    } catch (const std::system_error&) {
      // No thread to be had: one band does it all.
    }
  }
  reduceRows(0, lower.joinable() ? h / 2 : h, upperSum);
  if (lower.joinable()) lower.join();
}

}  // namespace murolux
