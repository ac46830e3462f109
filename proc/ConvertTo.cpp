#include "proc/ConvertTo.h"

#include <algorithm>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "proc/ConvertToBW.h"
#include "proc/ParallelChunks.h"
#include "proc/QuantizerBoxSplit.h"
#include "proc/TIEQuantizer.h"

namespace murolux {

void ConvertTo(TIEBitmap& bitmap, int NumColors, TIEDitherMethod DitherMethod, const TIEProgressFn& progress) {
  if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) return;
  if (NumColors < 3) {
    if (DitherMethod == TIEDitherMethod::ieOrdered) ConvertToBWOrdered(bitmap, progress);
    else ConvertToBWThreshold(bitmap, -1, progress);
    return;
  }
  if (NumColors > 1024 || bitmap.IsEmpty()) return;

  std::vector<TRGB> colorMap(static_cast<size_t>(NumColors));
  const TIEQuantizer quantizer(bitmap, colorMap.data(), NumColors);
  const int w = bitmap.Width(), h = bitmap.Height();
  // Where the index depends only on a colour's cell, each cell's colour is
  // looked up once (while every index is in the palette, so every pixel changes).
  std::vector<TRGB> cellColours;
  if (const auto* cells = quantizer.CellIndexes();
      cells && std::all_of(cells->begin(), cells->end(), [&](uint8_t index) { return index < NumColors; })) {
    cellColours.resize(cells->size());
    for (size_t cell = 0; cell < cells->size(); ++cell) cellColours[cell] = colorMap[(*cells)[cell]];
  }
  // Lookups only read the quantizer, so rows can be mapped on every core.
  ParallelChunks(
      h, 64,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          TRGB* row = reinterpret_cast<TRGB*>(bitmap.Scanline(y));
          if (!cellColours.empty()) {
            for (int x = 0; x < w; ++x) {
              const TRGB c = row[x];
              row[x] = cellColours[size_t(TIEBoxSplitQuantizer::CellOf(c.r >> 3, c.g >> 3, c.b >> 3))];
            }
            continue;
          }
          for (int x = 0; x < w; ++x) {
            const int index = quantizer.PaletteIndexOf(row[x]);
            if (index >= 0 && index < NumColors) row[x] = colorMap[size_t(index)];
          }
        }
      },
      [&](int done, int count) {
        const int y = int(int64_t(h) * done / count) - 1;
        ReportProgress(progress, TruncClamp((y + 1) * (100 / (h + 0.5)), 0, 100));
      });
}

}  // namespace murolux
