#pragma once
// A poster cut into stencils in one step: the reduced layer of a conversion
// separated by colour, each sheet checked for islands (and bridged), traced,
// and written to a folder with the stacked poster and a summary.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "image/TResult.h"
#include "stencil/StencilOptions.h"

namespace murolux {

class TIEBitmap;
struct TSeparations;

struct TStencilSheet {
  TRGB Colour{};
  int64_t Pixels = 0;  // pixels the sheet opens, as written (bridges closed)
  int Paths = -1;      // traced outlines; -1 when the sheet was not traced (no SVG asked for)
  int Islands = 0;     // pieces that would fall out before bridging
  int Bridges = 0;
};

// The step under way and its percentage.
using TStencilProgress = std::function<void(const char* Step, int Percent)>;

// "stencil-NN-RRGGBB" for the sheet at Index (0 for the lightest).
std::string StencilSheetName(int Index, TRGB Colour);

// {"sheets": [{"colour": "#RRGGBB", "pixels": N, "share": F, "paths": N, "islands": N, "bridges": N}, ...]}
std::string StencilsJson(const std::vector<TStencilSheet>& Sheets, int64_t PicturePixels);

// Creates OutDir and writes poster.svg, the sheets (stencil-NN-RRGGBB.svg
// and/or .png) and stencils.json into it. Every file is written aside first
// and they replace what is there only once all were written, so a failure
// leaves the folder as it was.
// The separations are used up (small regions merged, then freed once the masks are made).
TResult ExportStencils(TSeparations&& Separations, int DpiX, int DpiY, const std::string& OutDir,
                       const TStencilOptions& Options, std::vector<TStencilSheet>& Sheets,
                       const TStencilProgress& OnProgress = {});

// Only the stacked poster, as FileName.
TResult SavePosterSvg(const TIEBitmap& Reduced, int DpiX, int DpiY, const std::string& FileName,
                      const TStencilProgress& OnProgress = {});

}  // namespace murolux
