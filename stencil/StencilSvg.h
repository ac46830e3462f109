#pragma once
// The SVG documents of a stencil set: a sheet (its traced outlines filled
// black, optionally with registration marks outside the picture's corners)
// and the poster (every colour's shape stacked, lightest first). Both carry
// the physical size from the picture's resolution and a viewBox in pixels.

#include <ostream>
#include <string>
#include <vector>

#include "image/IETypes.h"

namespace murolux {

struct TSvgPage {
  int Width = 0, Height = 0;  // the picture, in pixels
  int DpiX = 300, DpiY = 300;
};

// "#RRGGBB"
std::string HexColour(TRGB c);

void WriteSheetSvg(std::ostream& Out, const TSvgPage& Page, const std::string& PathElements, bool Registration);

// The lightest colour, Colours[0], covers the whole picture; Layers[i - 1]
// holds the path elements of Colours[i]'s shape.
void WritePosterSvg(std::ostream& Out, const TSvgPage& Page, const std::vector<TRGB>& Colours,
                    const std::vector<std::string>& Layers);

// How far the registration marks reach beyond the picture, in pixels.
int RegistrationMargin(const TSvgPage& Page);

}  // namespace murolux
