#pragma once
// What the user chooses when cutting a poster into stencil sheets.

namespace murolux {

// How much of the picture each colour's sheet opens.
enum class TStencilLayering {
  Exact,    // only the colour's own pixels: the sheets partition the picture
  Overlap,  // the colour's pixels and every darker colour's, so later coats cover the edges
};

enum class TStencilFormat { Svg, Png, Both };

// Potrace's own settings, with its defaults.
struct TTraceOptions {
  int SpeckSize = 2;             // outlines enclosing this many pixels or fewer are dropped
  double CornerThreshold = 1.0;  // 0 gives only corners, 4/3 or more no corners
  bool OptimiseCurves = true;    // join neighbouring Bezier segments where they fit
  double CurveTolerance = 0.2;   // how far a joined curve may stray
};

struct TStencilOptions {
  TStencilLayering Layering = TStencilLayering::Exact;
  int MinArea = 0;      // regions smaller than this join a neighbouring colour; 0: off
  int BridgeWidth = 0;  // width of the bars that hold islands; 0: no bridges
  bool Registration = false;
  TStencilFormat Format = TStencilFormat::Svg;
  TTraceOptions Trace;
};

}  // namespace murolux
