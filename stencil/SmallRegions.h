#pragma once
// Small regions of the separations join their neighbours so that a
// cutter is not asked for crumbs, while every pixel keeps exactly one colour.

#include "stencil/Separations.h"

namespace murolux {

// Every 4-connected region of one colour smaller than MinArea pixels takes the
// colour of the neighbours it shares the longest border with (the lighter
// colour on a tie), until no such region is left. A region without
// neighbours (a picture of one colour) stays.
void MergeSmallRegions(TSeparations& Separations, int MinArea);

}  // namespace murolux
