#pragma once
// Islands of a cut sheet: pieces of sheet material that cut area surrounds,
// so that they would fall out. The sheet runs on beyond the picture, so
// material at the picture's edge is held by that margin. Material joins
// across pixel edges only (4-connected): a diagonal touch holds nothing.

#include <vector>

#include "stencil/BitMask.h"
#include "stencil/RunRegions.h"

namespace murolux {

struct TIslands {
  TRunRegions Material;       // runs of the sheet's clear bits, joined into pieces
  std::vector<int> IslandOf;  // per piece: its island number, or -1 when held or a speck
  int Count = 0;
};

// Pieces of SpeckSize pixels or fewer are not counted: tracing drops them.
TIslands FindIslands(const TBitMask& Sheet, int SpeckSize);

// Holds every island with a straight bar of material Width pixels wide,
// along the shortest way through the cut area to the held sheet (or to the
// margin). Returns the number of bars laid.
int AddBridges(TBitMask& Sheet, const TIslands& Islands, int Width);

}  // namespace murolux
