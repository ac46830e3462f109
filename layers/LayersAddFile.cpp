// Kept apart from the rest of the view: only callers that load files pull in the I/O front.
#include "io/TImageIO.h"
#include "layers/TDocument.h"

namespace murolux {

int TDocument::LayersAdd(const std::string& FileName, int PosX, int PosY) {
  const int idx = LayersAdd();
  TImageIO io(IEBitmap());
  io.LoadFromFile(FileName);
  if (io.Aborting()) {
    // A file that cannot be read leaves no blank layer behind.
    LayersRemove(idx);
    return -1;
  }
  TIELayer& layer = *fLayers[size_t(idx)];
  layer.SetPosX(PosX);
  layer.SetPosY(PosY);
  Update();
  return idx;
}

}  // namespace murolux
