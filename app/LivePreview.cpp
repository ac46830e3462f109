#include "app/LivePreview.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "app/BitmapImage.h"
#include "app/TCanvasView.h"
#include "image/TIEBitmap.h"
#include "proc/PosterPreview.h"

namespace murolux::app {

namespace {

bool SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  const size_t rowBytes = (size_t(a.Width()) * size_t(a.BitCount()) + 7) / 8;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Scanline(y), b.Scanline(y), rowBytes) != 0) return false;
  const TIEBitmap *alphaA = a.AlphaChannelIfAny(), *alphaB = b.AlphaChannelIfAny();
  if (!alphaA || !alphaB) return !alphaA && !alphaB;
  return SamePixels(*alphaA, *alphaB);
}

}  // namespace

TLivePreview::TLivePreview(TCanvasView& view) : QObject(&view), fCanvas(view) {
  connect(&fCanvas, &TCanvasView::DisplayChanged, this, [this] {
    if (fActive) Request();
  });
  fWorker = std::thread([this] { Work(); });
}

TLivePreview::~TLivePreview() {
  {
    const std::lock_guard lock(fMutex);
    fQuit = true;
  }
  ++fGeneration;  // abandons the work under way
  fWake.notify_one();
  fWorker.join();
}

void TLivePreview::Show(const TIEBitmap& photo, const TPosterOptions& options, bool photoMayHaveChanged) {
  if (!fPhoto || (photoMayHaveChanged && !SamePixels(photo, *fPhoto))) {
    // Another picture: the old preview must not stand for it, even briefly.
    fPhoto = std::make_shared<const TIEBitmap>(photo);
    fCanvas.SetOverlay({});
  }
  fOptions = options;
  fActive = true;
  Request();
}

void TLivePreview::Stop() {
  if (!fActive) return;
  fActive = false;
  ++fGeneration;
  {
    const std::lock_guard lock(fMutex);
    fPending.reset();
  }
  fPhoto.reset();
  fCanvas.SetOverlay({});
}

void TLivePreview::Request() {
  // The document's size on screen, at most the view's area in pixels: zoomed
  // in, the part in sight is what matters, and the work stays bounded.
  const double zoom = fCanvas.Zoom() / 100.0;
  double w = fPhoto->Width() * zoom, h = fPhoto->Height() * zoom;
  const double budget = std::max(1.0, double(fCanvas.viewport()->width()) * fCanvas.viewport()->height());
  if (w * h > budget) {
    const double f = std::sqrt(budget / (w * h));
    w *= f;
    h *= f;
  }
  TJob job;
  job.Generation = ++fGeneration;
  job.Photo = fPhoto;
  // Rounded as the view rounds the document's place, so that at a zoom such as
  // 66.7 % the picture fits it exactly and is not smoothed.
  job.MaxWidth = std::max(1, int(std::lround(w)));
  job.MaxHeight = std::max(1, int(std::lround(h)));
  job.Options = fOptions;
  {
    const std::lock_guard lock(fMutex);
    fPending = std::move(job);
  }
  fWake.notify_one();
}

void TLivePreview::Work() {
  // The reduced copy is kept while only the settings change; it does not keep
  // a photo the interface has let go of alive.
  std::weak_ptr<const TIEBitmap> reducedFrom;
  int reducedWidth = 0, reducedHeight = 0;
  TIEBitmap reduced;
  for (;;) {
    TJob job;
    {
      std::unique_lock lock(fMutex);
      fWake.wait(lock, [this] { return fQuit || fPending; });
      if (fQuit) return;
      job = std::move(*fPending);
      fPending.reset();
    }
    const auto stale = [this, &job] { return fGeneration != job.Generation; };
    try {
      if (reducedFrom.lock() != job.Photo || reducedWidth != job.MaxWidth || reducedHeight != job.MaxHeight) {
        reducedFrom.reset();  // should the reduction fail, no half-made copy is reused
        ReduceForPreview(*job.Photo, job.MaxWidth, job.MaxHeight, reduced);
        reducedFrom = job.Photo;
        reducedWidth = job.MaxWidth;
        reducedHeight = job.MaxHeight;
      }
      TIEBitmap poster;
      if (stale() || !ConvertForPreview(reduced, job.Photo->Width(), job.Options, poster, stale)) continue;
      QImage picture = ToQImage(poster);
      // Widgets belong to the interface thread: the picture goes there queued.
      QMetaObject::invokeMethod(
          this, [this, generation = job.Generation, picture] { Deliver(generation, picture); },
          Qt::QueuedConnection);
    } catch (const std::exception&) {
      // Out of memory, say: the view keeps showing what it showed; the preview is a convenience.
    }
  }
}

void TLivePreview::Deliver(uint64_t generation, const QImage& picture) {
  if (!fActive || generation != fGeneration) return;
  fCanvas.SetOverlay(picture);
  emit Shown();
}

}  // namespace murolux::app
