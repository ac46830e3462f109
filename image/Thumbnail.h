#pragma once
// A small picture of a bitmap, as lists of layers show it: reduced to fit a
// box, keeping its proportions, and never enlarged. Only a few rows of the
// source are read, so a large photograph costs no more than a small one.

#include <cstdint>

#include "image/TIEBitmap.h"

namespace murolux {

// What shows through where Source is transparent: white, as when it is
// flattened for output, or the checkerboard that marks transparency on screen.
enum class TThumbnailBackdrop : uint8_t { White, Checkerboard };

// Makes Dest an ie24RGB reduction of Source that fits MaxWidth x MaxHeight.
// Each pixel averages up to 4 x 4 evenly spread samples of the area it covers;
// where Source has an alpha channel the samples are laid over the backdrop.
// An empty Source or box leaves Dest empty.
void MakeThumbnail(const TIEBitmap& Source, int MaxWidth, int MaxHeight, TIEBitmap& Dest,
                   TThumbnailBackdrop Backdrop = TThumbnailBackdrop::White);

}  // namespace murolux
