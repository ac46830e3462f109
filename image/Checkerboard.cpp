/*
 * Paints a clipped rectangle of an ie24RGB bitmap with the grey squares that CheckerboardGrey
 * defines. It builds the two possible row patterns once and copies one into each scanline, picked
 * by which band of squares that row falls in.
 */
#include "image/Checkerboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/TIEBitmap.h"

namespace murolux {

void FillCheckerboard(TIEBitmap& Dest, const TRect& Area, int Cell) {
  // If Cell is below 1 or Dest is not ie24RGB, Dest is left untouched.
  if (Cell < 1 || Dest.PixelFormat() != TIEPixelFormat::ie24RGB) return;
  const int x1 = std::max(Area.Left, 0), x2 = std::min(Area.Right, Dest.Width());
  const int y1 = std::max(Area.Top, 0), y2 = std::min(Area.Bottom, Dest.Height());
  if (x1 >= x2 || y1 >= y2) return;
  // Two kinds of row, by the row of squares they cross: each made once, then copied.
  const size_t bytes = size_t(x2 - x1) * 3;
  // rows[1] is built with y = Cell, so its pattern starts one square later: the dark grey comes
  // first at Area's left edge.
  std::vector<uint8_t> rows[2] = {std::vector<uint8_t>(bytes), std::vector<uint8_t>(bytes)};
  for (int kind = 0; kind < 2; ++kind)
    for (int x = x1; x < x2; ++x)
      std::memset(&rows[kind][size_t(x - x1) * 3], CheckerboardGrey(x - Area.Left, kind * Cell, Cell), 3);
  // y is never below Area.Top, so the band index is never negative; with Cell 8 and Area.Top 0,
  // row 9 gives (9 / 8) & 1 = 1.
  for (int y = y1; y < y2; ++y)
    std::memcpy(Dest.Scanline(y) + size_t(x1) * 3, rows[((y - Area.Top) / Cell) & 1].data(), bytes);
}

}  // namespace murolux
