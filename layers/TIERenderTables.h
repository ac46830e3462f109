#pragma once
// Row and column tables of one drawing, kept by a caller that draws several
// sources with the same geometry into one destination.

#include <vector>

namespace murolux {

struct TIERenderTables {
  std::vector<int> XLUT;  // source column per drawn destination column
  std::vector<int> YLUT;  // source row per drawn destination row

  // The geometry the tables were built for; tables of another geometry are rebuilt.
  struct TKey {
    double sx = 0, sy = 0;
    int x0 = 0, y0 = 0, sx0 = 0, sy0 = 0;
    int SrcWidth = 0, SrcHeight = 0;
    int FirstX = 0, LastX = -1, FirstY = 0, LastY = -1;
    friend bool operator==(const TKey&, const TKey&) = default;
  };
  TKey Key;
  bool Valid = false;

  void Clear() {
    XLUT.clear();
    YLUT.clear();
    Valid = false;
  }
};

}  // namespace murolux
