#pragma once
// A quick picture of what the poster conversion would give, worked out on a
// copy of the photograph reduced to the size it is shown at, for following
// the conversion's settings while they change.

#include <functional>

#include "image/TResult.h"
#include "proc/PosterConversion.h"

namespace murolux {

class TIEBitmap;

// Asked between the conversion's steps; true abandons the work.
using TCancelledFn = std::function<bool()>;

// Source reduced to fit MaxWidth x MaxHeight (never enlarged; a source that
// fits is used as it is).
void ReduceForPreview(const TIEBitmap& Source, int MaxWidth, int MaxHeight, TIEBitmap& Reduced);

// The conversion's steps run on a throwaway layer stack made from Reduced, a
// copy of a photograph SourceWidth pixels wide, with the smoothing radius
// scaled by the reduction; Result receives the stack flattened onto white, as
// Save would give it. Result is unspecified unless done: cancelled, or failed
// when Reduced is empty or its flattening cannot be drawn.
TResult ConvertForPreview(const TIEBitmap& Reduced, int SourceWidth, const TPosterOptions& Options,
                          TIEBitmap& Result, const TCancelledFn& cancelled = {});

// Both of the above.
TResult MakePosterPreview(const TIEBitmap& Source, int MaxWidth, int MaxHeight, const TPosterOptions& Options,
                          TIEBitmap& Result, const TCancelledFn& cancelled = {});

}  // namespace murolux
