#pragma once
// Small sheets and pictures drawn as text, whose islands and regions are known by hand.

#include <cmath>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "stencil/BitMask.h"

namespace murolux::testing {

// '#' is cut, anything else sheet material.
inline TBitMask MaskFromText(const std::vector<std::string>& rows) {
  TBitMask mask(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x)
      if (rows[size_t(y)][size_t(x)] == '#') mask.Set(x, y);
  return mask;
}

// A thick ring (the letter O): cut between the radii around the centre.
inline TBitMask LetterO(int size, double inner, double outer) {
  TBitMask mask(size, size);
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double r = std::hypot(x - c, y - c);
      if (r >= inner && r <= outer) mask.Set(x, y);
    }
  return mask;
}

// The 4-connected piece of clear bits at (x, y), as its pixel count and
// whether it reaches the picture's edge. Written plainly, apart from the
// code under test.
struct TPiece {
  int Pixels = 0;
  bool Held = false;
};
inline TPiece PieceAt(const TBitMask& m, int x0, int y0, std::vector<char>& seen) {
  TPiece piece;
  std::vector<std::pair<int, int>> stack{{x0, y0}};
  seen[size_t(y0) * size_t(m.Width()) + size_t(x0)] = 1;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    ++piece.Pixels;
    if (x == 0 || y == 0 || x == m.Width() - 1 || y == m.Height() - 1) piece.Held = true;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= m.Width() || ny >= m.Height() || m.Get(nx, ny)) continue;
      char& s = seen[size_t(ny) * size_t(m.Width()) + size_t(nx)];
      if (!s) {
        s = 1;
        stack.push_back({nx, ny});
      }
    }
  }
  return piece;
}

// Pieces of material larger than speckSize pixels that nothing holds.
inline int LooseIslands(const TBitMask& m, int speckSize) {
  std::vector<char> seen(size_t(m.Width()) * size_t(m.Height()), 0);
  int islands = 0;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x)
      if (!m.Get(x, y) && !seen[size_t(y) * size_t(m.Width()) + size_t(x)]) {
        const TPiece p = PieceAt(m, x, y, seen);
        if (!p.Held && p.Pixels > speckSize) ++islands;
      }
  return islands;
}

}  // namespace murolux::testing
