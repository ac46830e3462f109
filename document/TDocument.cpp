#include "document/TDocument.h"

#include "io/TImageIO.h"
#include "proc/TImageProc.h"

namespace murolux {

TDocument::TDocument() = default;

TDocument::~TDocument() {
  // The engine and the front unregister themselves while the stack still stands.
  fProc.reset();
  fIO.reset();
}

int TDocument::LayersAdd(const std::string& FileName, int PosX, int PosY) {
  const int idx = LayersAdd();
  TImageIO io(IEBitmap());
  if (!io.LoadFromFile(FileName)) {
    // A file that cannot be read leaves no blank layer behind.
    LayersRemove(idx);
    return -1;
  }
  TIELayer& layer = *Layers(idx);
  layer.SetPosX(PosX);
  layer.SetPosY(PosY);
  Update();
  return idx;
}

TImageProc& TDocument::Proc() {
  if (!fProc) {
    fProc = std::make_unique<TImageProc>(*this);
    // Forward to whatever handlers the document has at the time of the event.
    fProc->SetOnProgress([this](int percent) {
      if (OnProgress()) OnProgress()(percent);
    });
    fProc->SetOnFinishWork([this] {
      if (OnFinishWork()) OnFinishWork()();
    });
  }
  return *fProc;
}

TImageIO& TDocument::IO() {
  if (!fIO) {
    fIO = std::make_unique<TImageIO>();
    fIO->SetAttachedLayerStack(this);
    // Forward to whatever handlers the document has at the time of the event.
    fIO->SetOnProgress([this](void*, int percent) {
      if (OnProgress()) OnProgress()(percent);
    });
    fIO->SetOnFinishWork([this](void*) {
      if (OnFinishWork()) OnFinishWork()();
    });
  }
  return *fIO;
}

}  // namespace murolux
