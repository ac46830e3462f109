#pragma once
// The document: a layer stack that owns its processing engine and its file
// front, and loads files as new layers. Both are made on first use and attached
// to the stack; their progress and finish events go to the stack's
// OnProgress and OnFinishWork.

#include <memory>
#include <string>

#include "layers/TLayerStack.h"

namespace murolux {

class TImageProc;
class TImageIO;

class TDocument : public TLayerStack {
 public:
  TDocument();  // one layer holding an empty ie24RGB image, current
  ~TDocument() override;

  using TLayerStack::LayersAdd;
  // A new top layer loaded from a file, at (PosX, PosY); -1 when the file cannot be read.
  int LayersAdd(const std::string& FileName, int PosX, int PosY);

  TImageProc& Proc();
  TImageIO& IO();

 private:
  std::unique_ptr<TImageProc> fProc;
  std::unique_ptr<TImageIO> fIO;
};

}  // namespace murolux
