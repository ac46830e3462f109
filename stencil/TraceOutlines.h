#pragma once
// Tracing a sheet's mask into closed Bezier outlines with libpotrace,
// written out as SVG path elements in the mask's pixel coordinates.

#include <string>

#include "stencil/BitMask.h"
#include "stencil/StencilOptions.h"

namespace murolux {

struct TTracedOutlines {
  std::string PathElements;  // one <path> per outline with the holes it holds
  int PathCount = 0;         // outlines and holes
};

// False with a reason when potrace fails (out of memory).
bool TraceOutlines(const TBitMask& Mask, const TTraceOptions& Options, TTracedOutlines& Out, std::string& Error);

}  // namespace murolux
