#pragma once
// Median-cut style palette: splits a 32x32x32 colour histogram into boxes and
// maps each cell of the cube to the box holding it.

#include <array>
#include <cstdint>
#include <vector>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

class TIEBoxSplitQuantizer {
 public:
  // At most 256 boxes can exist; a larger NCol leaves the extra entries untouched.
  static constexpr int kMaxBoxes = 256;

  // Src must be ie24RGB and not empty; writes one entry per box into ColorMap.
  TIEBoxSplitQuantizer(const TIEBitmap& Src, TRGB* ColorMap, int NCol);

  int IndexOf(TRGB c) const { return fInverseMap[CellOf(c.r >> 3, c.g >> 3, c.b >> 3)]; }
  // The box of every cell.
  const std::array<uint8_t, 32768>& InverseMap() const { return fInverseMap; }
  int BoxCount() const { return int(fBoxes.size()); }

  static constexpr int CellOf(int r, int g, int b) { return r * 1024 + g * 32 + b; }

 private:
  struct TBox {
    double Measure = 0;
    double Mean[3] = {0, 0, 0};  // red, green, blue in cell units
    int64_t Count = 0;
    int64_t Hist[3][32] = {};
    int Lo[3] = {0, 0, 0};     // inclusive
    int Hi[3] = {32, 32, 32};  // exclusive
  };

  void ComputeStatistics(TBox& box) const;
  bool SplitAxis(const TBox& box, int axis, TBox& first, TBox& second) const;
  bool SplitBox(int index);

  std::vector<uint32_t> fHistogram;  // 32768 cells
  std::vector<TBox> fBoxes;
  std::array<uint8_t, 32768> fInverseMap{};
  double fTotal = 0;  // pixel count of the image
};

}  // namespace murolux
