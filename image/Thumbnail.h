#pragma once
// A small picture of a bitmap, as lists of layers show it: reduced to fit a
// box, keeping its proportions, and never enlarged. Only a few rows of the
// source are read, so a large photograph costs no more than a small one.

#include "image/TIEBitmap.h"

namespace murolux {

// Makes Dest an ie24RGB reduction of Source that fits MaxWidth x MaxHeight.
// Each pixel averages up to 4 x 4 evenly spread samples of the area it covers;
// where Source has an alpha channel the samples are laid over white.
// An empty Source or box leaves Dest empty.
void MakeThumbnail(const TIEBitmap& Source, int MaxWidth, int MaxHeight, TIEBitmap& Dest);

}  // namespace murolux
