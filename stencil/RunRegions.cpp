/*
 * Turns a picture into runs row by row and joins them into 4-connected regions with a union-find
 * over run indices. RunsOfLabels covers every pixel with runs of equal bytes and records each byte
 * in Values, so only equal labels join. RunsOfClearBits makes runs of clear bits only, all valued
 * 0. Both close RowStart and then call JoinRegions, which needs the runs stored row by row, left
 * to right.
 */
#include "stencil/RunRegions.h"

#include <algorithm>
#include <bit>

namespace murolux {

namespace {

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i) {
  while (parent[i] != i) {
    // Path halving: each step points the run at its grandparent, which shortens the chain for
    // later lookups.
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Joins runs of equal value that touch across neighbouring rows, then numbers the regions.
void JoinRegions(TRunRegions& r) {
  const uint32_t n = uint32_t(r.Runs.size());
  std::vector<uint32_t> parent(n);
  for (uint32_t i = 0; i < n; ++i) parent[i] = i;
  for (int y = 0; y + 1 < r.Height; ++y) {
    uint32_t i = r.RowStart[size_t(y)], j = r.RowStart[size_t(y) + 1];
    const uint32_t iEnd = r.RowStart[size_t(y) + 1], jEnd = r.RowStart[size_t(y) + 2];
    // Walks the two rows' runs like a merge. Runs join only when they share a column: [2,5) above
    // [5,8) touch diagonally and stay apart.
    while (i < iEnd && j < jEnd) {
      const TRun a = r.Runs[i], b = r.Runs[j];
      if (a.X0 < b.X1 && b.X0 < a.X1 && r.Values[i] == r.Values[j]) {
        const uint32_t ra = Root(parent, i), rb = Root(parent, j);
        // Linking the larger root under the smaller keeps each root the earliest run of its
        // region, which the numbering below relies on.
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
      }
      if (a.X1 <= b.X1) ++i;
      else ++j;
    }
  }
  // Roots come before the runs they hold, so one pass numbers them in order.
  r.Region.assign(n, 0);
  r.RegionCount = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t root = Root(parent, i);
    r.Region[i] = root == i ? uint32_t(r.RegionCount++) : r.Region[root];
  }
}

// The first column from x on whose bit equals want, or width.
int NextWithBit(const uint64_t* row, int words, int x, int width, bool want) {
  if (x >= width) return width;
  int wi = x >> 6;
  // Keeps only the columns from x on: for x = 3 the shift clears the word's top three bits. A
  // search for clear bits inverts the word first.
  uint64_t word = (want ? row[wi] : ~row[wi]) & (~uint64_t(0) >> (x & 63));
  while (word == 0) {
    if (++wi >= words) return width;
    word = want ? row[wi] : ~row[wi];
  }
  // The clamp matters when searching for clear bits: inverted bits past the width read as set, so
  // the search could otherwise land on a column past the picture.
  return std::min(width, wi * 64 + std::countl_zero(word));
}

}  // namespace

std::vector<int64_t> TRunRegions::RegionSizes() const {
  std::vector<int64_t> sizes(size_t(RegionCount), 0);
  for (size_t i = 0; i < Runs.size(); ++i) sizes[Region[i]] += Runs[i].X1 - Runs[i].X0;
  return sizes;
}

TRunRegions RunsOfLabels(const uint8_t* Labels, int Width, int Height) {
  TRunRegions r;
  r.Width = Width;
  r.Height = Height;
  r.RowStart.reserve(size_t(Height) + 1);
  for (int y = 0; y < Height; ++y) {
    r.RowStart.push_back(uint32_t(r.Runs.size()));
    const uint8_t* row = Labels + size_t(y) * size_t(Width);
    for (int x = 0; x < Width;) {
      int end = x + 1;
      while (end < Width && row[end] == row[x]) ++end;
      r.Runs.push_back(TRun{x, end});
      r.Values.push_back(row[x]);
      x = end;
    }
  }
  // The closing entry gives the last row an end, and JoinRegions also reads RowStart[y + 2].
  r.RowStart.push_back(uint32_t(r.Runs.size()));
  JoinRegions(r);
  return r;
}

TRunRegions RunsOfClearBits(const TBitMask& Mask) {
  TRunRegions r;
  r.Width = Mask.Width();
  r.Height = Mask.Height();
  r.RowStart.reserve(size_t(r.Height) + 1);
  for (int y = 0; y < r.Height; ++y) {
    r.RowStart.push_back(uint32_t(r.Runs.size()));
    const uint64_t* row = Mask.Row(y);
    for (int x = NextWithBit(row, Mask.WordsPerRow(), 0, r.Width, false); x < r.Width;) {
      const int end = NextWithBit(row, Mask.WordsPerRow(), x, r.Width, true);
      r.Runs.push_back(TRun{x, end});
      x = NextWithBit(row, Mask.WordsPerRow(), end, r.Width, false);
    }
  }
  r.RowStart.push_back(uint32_t(r.Runs.size()));
  r.Values.assign(r.Runs.size(), 0);
  JoinRegions(r);
  return r;
}

}  // namespace murolux
