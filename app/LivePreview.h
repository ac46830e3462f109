#pragma once
// The live preview of the conversion: while the photograph awaits conversion,
// the view shows what Start Conversion would give for the current settings,
// worked out on a worker thread at the size the view shows the document.
// The document itself, its layers and its history are never touched.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "proc/PosterConversion.h"

class QImage;

namespace murolux {
class TIEBitmap;
}

namespace murolux::app {

class TCanvasView;

class TLivePreview : public QObject {
  Q_OBJECT
 public:
  explicit TLivePreview(TCanvasView& view);
  ~TLivePreview() override;

  // Shows the poster that options would make of photo, once worked out; a
  // later call supersedes work under way, whose result is then dropped. The
  // photo is copied on the first call and, when photoMayHaveChanged, again
  // whenever its pixels differ from the copy kept.
  void Show(const TIEBitmap& photo, const TPosterOptions& options, bool photoMayHaveChanged);
  // Back to the plain document; work under way is dropped.
  void Stop();
  bool Active() const { return fActive; }

 signals:
  // A worked-out preview reached the view.
  void Shown();

 private:
  struct TJob {
    uint64_t Generation = 0;
    std::shared_ptr<const TIEBitmap> Photo;
    int MaxWidth = 0, MaxHeight = 0;
    TPosterOptions Options;
  };
  // Queues the work for the view's present zoom and size.
  void Request();
  void Work();
  void Deliver(uint64_t generation, const QImage& picture);

  TCanvasView& fCanvas;
  bool fActive = false;
  TPosterOptions fOptions;
  std::shared_ptr<const TIEBitmap> fPhoto;
  // Raised by every change; work started under an older value is stale.
  std::atomic<uint64_t> fGeneration{0};
  std::mutex fMutex;
  std::condition_variable fWake;
  std::optional<TJob> fPending;  // under fMutex
  bool fQuit = false;            // under fMutex
  std::thread fWorker;           // started last, joined first
};

}  // namespace murolux::app
