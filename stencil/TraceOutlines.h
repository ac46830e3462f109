#pragma once
// Tracing a sheet's mask into closed Bezier outlines with libpotrace,
// written out as SVG path elements in the mask's pixel coordinates.

#include <string>

#include "image/TResult.h"
#include "stencil/BitMask.h"
#include "stencil/StencilOptions.h"

namespace murolux {

struct TTracedOutlines {
  std::string PathElements;  // one <path> per outline with the holes it holds
  int PathCount = 0;         // outlines and holes
};

// Fails with a reason when potrace fails (out of memory).
TResult TraceOutlines(const TBitMask& Mask, const TTraceOptions& Options, TTracedOutlines& Out);

}  // namespace murolux
