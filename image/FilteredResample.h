#pragma once
// Resampling of a rectangle with a filter kernel, for drawings at another size.

#include <memory>

#include "image/TResampleFilter.h"

namespace murolux {

class TIEBitmap;

// The rectangle (x, y, w, h) of an ie1g or ie24RGB Source resampled to
// NewWidth x NewHeight: ie24RGB, or ie1g for an ie1g source with the projection
// filters. With WithAlpha the source's alpha rectangle is resampled alike.
std::unique_ptr<TIEBitmap> ResampleRect(const TIEBitmap& Source, int x, int y, int w, int h, int NewWidth,
                                        int NewHeight, TResampleFilter Filter, bool WithAlpha);

}  // namespace murolux
