/*
 * Holds a reduced copy of an image. For each preview it runs the operation on a fresh copy of that
 * thumbnail, so operations never pile up between previews.
 */
#include "app/ProcPreview.h"

#include <algorithm>

#include "app/BitmapImage.h"
#include "image/TIEBitmap.h"
#include "proc/ImageResize.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {
constexpr int kPreviewSide = 240;
}

TProcPreview::TProcPreview(const TIEBitmap& Source, QWidget* parent)
    : QLabel(parent), fThumbnail(std::make_unique<TIEBitmap>(Source)) {
  const int longer = std::max(Source.Width(), Source.Height());
  // For example, a 1200 x 800 source becomes 240 x 160. std::max keeps a very thin side at least 1
  // pixel wide.
  if (longer > kPreviewSide)
    ResizeImage(*fThumbnail, std::max(1, Source.Width() * kPreviewSide / longer),
                std::max(1, Source.Height() * kPreviewSide / longer), TResampleFilter::rfTriangle);
  setFixedSize(kPreviewSide, kPreviewSide);
  setAlignment(Qt::AlignCenter);
  setAccessibleName(QStringLiteral("Preview"));
}

TProcPreview::~TProcPreview() = default;

void TProcPreview::ShowWith(const std::function<void(TImageProc&)>& op) {
  // Working on a copy keeps fThumbnail as the untouched source for the next preview.
  TIEBitmap copy(*fThumbnail);
  TImageProc proc(copy);
  op(proc);
  setPixmap(QPixmap::fromImage(ToQImage(copy)));
}

}  // namespace murolux::app
