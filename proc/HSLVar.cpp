#include "proc/HSLVar.h"

#include <algorithm>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "layers/TIERenderOperation.h"
#include "proc/ParallelChunks.h"

namespace murolux {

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
        for (int y = y1 + r0; y < y1 + r1; ++y) {
          TRGB* row = reinterpret_cast<TRGB*>(bitmap.Scanline(y));
          for (int x = x1; x < x2; ++x) {
            double h, s, l;
            RGBToHSL(row[x].r, row[x].g, row[x].b, h, s, l);
            row[x] = HSLToRGB(h + dh, s + ds, l + dl);
          }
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
