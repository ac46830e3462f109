#pragma once
// Drawing a tiled wall poster: one page per sheet (the picture's part at its
// full resolution, cut and overlap marks, the sheet's label) and an optional
// overview page, onto a printer or into a PDF file.

#include <QString>
#include <functional>

#include "tiling/PosterTiling.h"

class QImage;
class QPagedPaintDevice;
class QPainter;

namespace murolux::app {

struct TPosterPageOptions {
  bool Marks = true;      // cut marks at the trim lines and the overlap strips
  bool Overview = false;  // a first page with the whole poster and its grid
};

// The pages drawn: one per sheet and the overview.
int PosterPageCount(const TTilingLayout& layout, const TPosterPageOptions& options);

// Page layout of the device for the layout's sheets: the paper as it lies, no margins.
void SetPosterPageLayout(QPagedPaintDevice& device, const TTilingLayout& layout);

// Draws every page on device (begun by painter), starting new pages in between.
// onPage(done, total) follows the pages; false from it stops the drawing.
bool PaintPosterPages(QPagedPaintDevice& device, QPainter& painter, const QImage& picture,
                      const TTilingLayout& layout, const TPosterPageOptions& options,
                      const std::function<bool(int, int)>& onPage = {});

// Writes the pages as a PDF file, replacing fileName only once it is complete.
// False with error set when the file cannot be written.
bool WritePosterPdf(const QString& fileName, const QImage& picture, const TTilingLayout& layout,
                    const TPosterPageOptions& options, QString& error,
                    const std::function<bool(int, int)>& onPage = {});

// One sheet in its own right (the preview draws with it too).
void PaintSheet(QPainter& painter, double unitsPerMm, const QImage& picture, const TTilingLayout& layout,
                const TSheet& sheet, const TPosterPageOptions& options);

}  // namespace murolux::app
