#pragma once
// Turns an image, and its alpha channel, by an angle in degrees
// (positive counter-clockwise as seen on screen).

#include <cstdint>

#include "image/IETypes.h"
#include "proc/ProcProgress.h"

namespace murolux {

class TIEBitmap;

enum class TIEAntialiasMode : uint8_t { ierFast, ierBilinear, ierBicubic };

// Quarter turns move pixels exactly; other angles take the nearest source
// pixel, or with antialias on ie24RGB a bicubic (ierBicubic) or bilinear
// (ierFast, ierBilinear) mix, and uncovered areas get Background (0 for ie1g;
// fully transparent in the alpha channel, which always takes nearest pixels).
// A non-finite angle, or a result beyond the size limits, changes nothing.
// A quarter turn given a spare bitmap fills the spare's store and exchanges it
// for the picture's, leaving the old store in the spare for the next turn.
void Rotate(TIEBitmap& bitmap, double angle, bool antialias, TIEAntialiasMode AntialiasMode, TColor Background,
            const TIEProgressFn& progress = {}, TIEBitmap* spare = nullptr);
// The same with bilinear antialiasing.
void Rotate(TIEBitmap& bitmap, double angle, bool antialias, TColor Background,
            const TIEProgressFn& progress = {});

}  // namespace murolux
