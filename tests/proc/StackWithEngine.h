#pragma once
// A layer stack with a processing engine attached, as a document has (the
// document, in document/, sits above proc/): the engine's AutoUndo is on.

#include "layers/TLayerStack.h"
#include "proc/TImageProc.h"

namespace murolux::testing {

class TStackWithEngine : public TLayerStack {
 public:
  TImageProc& Proc() { return fProc; }

 private:
  TImageProc fProc{*this};
};

}  // namespace murolux::testing
