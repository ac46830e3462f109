#include "proc/HSLVar.h"

#include <algorithm>
#include <array>
#include <memory>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "layers/TIERenderOperation.h"
#include "proc/ParallelChunks.h"

namespace murolux {

namespace {

// The colour a shift gives is a pure function of the colour, and pictures
// repeat their colours (a posterised layer holds a handful), so each worker
// remembers recent answers in a small direct-mapped table.
class TShiftCache {
 public:
  TShiftCache(double dh, double ds, double dl) : fDh(dh), fDs(ds), fDl(dl) { fKeys.fill(kEmpty); }

  TRGB Shift(TRGB c) {
    const uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    const uint32_t slot = (key * 0x9E3779B1u) >> (32 - kBits);
    if (fKeys[slot] != key) {
      double h, s, l;
      RGBToHSL(c.r, c.g, c.b, h, s, l);
      fKeys[slot] = key;
      fValues[slot] = HSLToRGB(h + fDh, s + fDs, l + fDl);
    }
    return fValues[slot];
  }

 private:
  static constexpr int kBits = 12;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour has this key
  double fDh, fDs, fDl;
  std::array<uint32_t, 1 << kBits> fKeys;
  std::array<TRGB, 1 << kBits> fValues;
};

}  // namespace

void HSLvar(TIEBitmap& bitmap, int x1, int y1, int x2, int y2, int oHue, int oSat, int oLum,
            const TIEProgressFn& progress) {
  if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, bitmap.Width());
  y2 = std::min(y2, bitmap.Height());
  const double dh = oHue / 360.0, ds = oSat / 100.0, dl = oLum / 100.0;
  const int rows = y2 - y1;
  if (rows <= 0 || x2 <= x1) return;
  // Pixels are independent, so rows are shared among the cores.
  ParallelChunks(
      rows, 64,
      [&](int r0, int r1) {
        auto cache = std::make_unique<TShiftCache>(dh, ds, dl);
        for (int y = y1 + r0; y < y1 + r1; ++y) {
          TRGB* row = reinterpret_cast<TRGB*>(bitmap.Scanline(y));
          for (int x = x1; x < x2; ++x) row[x] = cache->Shift(row[x]);
        }
      },
      [&](int done, int count) {
        // The last rows report a little more than 100, as the formula gives.
        const int k = int(int64_t(rows) * done / count);
        ReportProgress(progress, TruncClamp(k * (100 / (rows - 0.5)), 0, INT32_MAX));
      });
}

void HSLvar(TIEBitmap& bitmap, int oHue, int oSat, int oLum, const TIEProgressFn& progress) {
  HSLvar(bitmap, 0, 0, bitmap.Width(), bitmap.Height(), oHue, oSat, oLum, progress);
}

}  // namespace murolux
