#include "stencil/Islands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace murolux {

namespace {

// Pieces touching the picture's edge are held by the margin.
std::vector<bool> HeldPieces(const TRunRegions& m) {
  std::vector<bool> held(size_t(m.RegionCount), false);
  for (int y = 0; y < m.Height; ++y)
    for (uint32_t i = m.RowStart[size_t(y)]; i < m.RowStart[size_t(y) + 1]; ++i)
      if (y == 0 || y == m.Height - 1 || m.Runs[i].X0 == 0 || m.Runs[i].X1 == m.Width) held[m.Region[i]] = true;
  return held;
}

struct TBridge {
  int64_t Distance2 = std::numeric_limits<int64_t>::max();
  int Px = 0, Py = 0;  // on the island
  int Qx = 0, Qy = 0;  // on the held sheet; -1 or the size when on the margin
};

// For every island, its pixel nearest to held material and that material,
// by an exact Euclidean distance transform of the held pixels (the margin
// counts as held: rows -1 and Height, columns -1 and Width).
std::vector<TBridge> NearestHeld(const TIslands& islands, const std::vector<bool>& held) {
  const TRunRegions& m = islands.Material;
  const int w = m.Width, h = m.Height;
  // Per pixel, the nearest held row in its column.
  std::vector<int32_t> nearestRow(size_t(w) * size_t(h));
  std::vector<int32_t> last(size_t(w), -1);
  for (int y = 0; y < h; ++y) {
    for (uint32_t i = m.RowStart[size_t(y)]; i < m.RowStart[size_t(y) + 1]; ++i)
      if (held[m.Region[i]]) std::fill(last.begin() + m.Runs[i].X0, last.begin() + m.Runs[i].X1, y);
    std::copy(last.begin(), last.end(), nearestRow.begin() + ptrdiff_t(size_t(y) * size_t(w)));
  }
  std::fill(last.begin(), last.end(), h);
  for (int y = h - 1; y >= 0; --y) {
    for (uint32_t i = m.RowStart[size_t(y)]; i < m.RowStart[size_t(y) + 1]; ++i)
      if (held[m.Region[i]]) std::fill(last.begin() + m.Runs[i].X0, last.begin() + m.Runs[i].X1, y);
    int32_t* row = nearestRow.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x)
      if (last[size_t(x)] - y < y - row[x]) row[x] = last[size_t(x)];
  }

  std::vector<TBridge> bridges(size_t(islands.Count));
  // Along each row with island pixels: the lower envelope of the parabolas
  // (x - c)^2 + f(c) over the columns c = -1 .. w, f(c) the squared height to the
  // nearest held row of column c (0 on the margin columns).
  std::vector<int> v(size_t(w) + 2);
  std::vector<double> z(size_t(w) + 3);
  std::vector<int64_t> f(size_t(w) + 2);
  for (int y = 0; y < h; ++y) {
    const uint32_t b = m.RowStart[size_t(y)], e = m.RowStart[size_t(y) + 1];
    bool any = false;
    for (uint32_t i = b; i < e && !any; ++i) any = islands.IslandOf[m.Region[i]] >= 0;
    if (!any) continue;
    const int32_t* row = nearestRow.data() + size_t(y) * size_t(w);
    auto fOf = [&](int c) -> int64_t {
      if (c < 0 || c >= w) return 0;
      const int64_t d = y - row[c];
      return d * d;
    };
    for (int c = -1; c <= w; ++c) f[size_t(c + 1)] = fOf(c);
    int k = 0;
    v[0] = -1;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    auto meet = [&](int c, int p) {  // where the parabolas of columns c and p cross
      return ((double(f[size_t(c + 1)]) + double(c) * c) - (double(f[size_t(p + 1)]) + double(p) * p)) /
             (2.0 * (c - p));
    };
    for (int c = 0; c <= w; ++c) {
      double s = meet(c, v[size_t(k)]);
      while (s <= z[size_t(k)]) s = meet(c, v[size_t(--k)]);
      ++k;
      v[size_t(k)] = c;
      z[size_t(k)] = s;
      z[size_t(k) + 1] = std::numeric_limits<double>::infinity();
    }
    int j = 0;
    for (uint32_t i = b; i < e; ++i) {
      const int island = islands.IslandOf[m.Region[i]];
      if (island < 0) continue;
      TBridge& best = bridges[size_t(island)];
      for (int x = m.Runs[i].X0; x < m.Runs[i].X1; ++x) {
        while (z[size_t(j) + 1] < x) ++j;
        const int c = v[size_t(j)];
        const int64_t d2 = int64_t(x - c) * (x - c) + f[size_t(c + 1)];
        if (d2 < best.Distance2) best = TBridge{d2, x, y, c, c < 0 || c >= w ? y : row[c]};
      }
    }
  }
  return bridges;
}

// A bar of material from p to q: the 4-connected line between them, widened
// to Width pixels across.
void LayBar(TBitMask& sheet, const TBridge& bar, int width) {
  const int w = sheet.Width(), h = sheet.Height();
  auto open = [&](int x, int y) {
    if (x >= 0 && x < w && y >= 0 && y < h) sheet.Clear(x, y);
  };
  const double dx = bar.Qx - bar.Px, dy = bar.Qy - bar.Py;
  auto offLine = [&](int x, int y) { return std::abs((x - bar.Px) * dy - (y - bar.Py) * dx); };
  const int sx = bar.Qx > bar.Px ? 1 : -1, sy = bar.Qy > bar.Py ? 1 : -1;
  for (int x = bar.Px, y = bar.Py; x != bar.Qx || y != bar.Qy;) {
    if (x == bar.Qx) y += sy;
    else if (y == bar.Qy) x += sx;
    else if (offLine(x + sx, y) <= offLine(x, y + sy)) x += sx;
    else y += sy;
    open(x, y);
  }
  if (width <= 1) return;
  const double length = std::hypot(dx, dy), half = width / 2.0;
  const int x0 = std::max(0, int(std::floor(std::min(bar.Px, bar.Qx) - half)));
  const int x1 = std::min(w - 1, int(std::ceil(std::max(bar.Px, bar.Qx) + half)));
  const int y0 = std::max(0, int(std::floor(std::min(bar.Py, bar.Qy) - half)));
  const int y1 = std::min(h - 1, int(std::ceil(std::max(bar.Py, bar.Qy) + half)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double rx = x - bar.Px, ry = y - bar.Py;
      const double along = (rx * dx + ry * dy) / length, across = (ry * dx - rx * dy) / length;
      if (along >= 0 && along <= length && across > -half && across <= half) sheet.Clear(x, y);
    }
}

}  // namespace

TIslands FindIslands(const TBitMask& Sheet, int SpeckSize) {
  TIslands islands;
  islands.Material = RunsOfClearBits(Sheet);
  const std::vector<bool> held = HeldPieces(islands.Material);
  const std::vector<int64_t> sizes = islands.Material.RegionSizes();
  islands.IslandOf.assign(size_t(islands.Material.RegionCount), -1);
  for (int r = 0; r < islands.Material.RegionCount; ++r)
    if (!held[size_t(r)] && sizes[size_t(r)] > SpeckSize) islands.IslandOf[size_t(r)] = islands.Count++;
  return islands;
}

int AddBridges(TBitMask& Sheet, const TIslands& Islands, int Width) {
  if (Islands.Count == 0 || Width <= 0) return 0;
  const std::vector<TBridge> bars = NearestHeld(Islands, HeldPieces(Islands.Material));
  for (const TBridge& bar : bars) LayBar(Sheet, bar, Width);
  return int(bars.size());
}

}  // namespace murolux
