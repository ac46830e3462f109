#pragma once
// A picture as runs of equal pixels row by row, with the runs joined into
// 4-connected regions. Working on runs instead of pixels keeps region
// finding fast and small on large pictures.

#include <cstdint>
#include <vector>

#include "stencil/BitMask.h"

namespace murolux {

struct TRun {
  int X0, X1;  // the columns [X0, X1)
};

struct TRunRegions {
  int Width = 0, Height = 0;
  std::vector<uint32_t> RowStart;  // the runs of row y: [RowStart[y], RowStart[y + 1])
  std::vector<TRun> Runs;
  std::vector<uint8_t> Values;   // per run
  std::vector<uint32_t> Region;  // per run: its region, 0 .. RegionCount - 1
  int RegionCount = 0;

  // Pixel count of every region.
  std::vector<int64_t> RegionSizes() const;
};

// Runs of equal labels, covering the picture; runs of one label join.
TRunRegions RunsOfLabels(const uint8_t* Labels, int Width, int Height);
// Runs of the clear bits only.
TRunRegions RunsOfClearBits(const TBitMask& Mask);

}  // namespace murolux
