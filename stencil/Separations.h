#pragma once
// The reduced layer of a conversion split by colour: every pixel labelled
// with its colour's sheet, the sheets ordered from the lightest colour to the
// darkest, and the one-bit sheet masks made from the labels.

#include <cstdint>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "image/TResult.h"
#include "stencil/BitMask.h"
#include "stencil/StencilOptions.h"

namespace murolux {

class TIEBitmap;

struct TSeparations {
  int Width = 0, Height = 0;
  std::vector<TRGB> Colours;    // one per sheet, lightest first
  std::vector<uint8_t> Labels;  // per pixel, row by row: its sheet
};

// At most this many colours can be separated.
constexpr int kMaxSeparations = 256;

// Fails with a reason when the picture is empty or has too many colours.
TResult SeparateColours(const TIEBitmap& Reduced, TSeparations& Out);

// One mask per sheet: the pixels each sheet opens under the layering.
std::vector<TBitMask> SheetMasks(const TSeparations& Separations, TStencilLayering Layering);

// Lighter colours first; the gray weights decide, then the channels, so the order is total.
bool LighterThan(TRGB a, TRGB b);

}  // namespace murolux
