#pragma once
// One command's undo record of a whole layer stack: every layer's settings and
// identity, the current layer, the selection and the editor's own state, plus
// the images of the layers the command changed. Images are kept where the
// engine keeps its snapshots (a temporary file with ieFile).

#include <map>
#include <memory>
#include <vector>

#include "image/IETypes.h"
#include "layers/TIELayer.h"

namespace murolux {

class TIEBitmap;
class TIEMask;
class TLayerStack;

class TLayerStackSnapshot {
 public:
  // Records View's arrangement without any image.
  TLayerStackSnapshot(const TLayerStack& View, TIELocation ImageLocation, int UserState);
  ~TLayerStackSnapshot();

  // The snapshot that takes View back to where it is now once this one has been
  // restored: the images of the layers this one holds, and of the layers
  // it does not know (restoring removes them).
  std::unique_ptr<TLayerStackSnapshot> Counterpart(const TLayerStack& View, int UserState) const;

  bool Knows(const TIEGUID& Layer) const;
  bool HasImage(const TIEGUID& Layer) const { return fImages.count(Layer) != 0; }
  // Keeps Layer's image unless this snapshot already has one or does not know
  // the layer (a layer made later is simply removed on restore). False when no copy could be made.
  bool KeepImage(const TIELayer& Layer);
  // True when View stands as recorded and no image was kept: the command changed nothing.
  bool Unchanged(const TLayerStack& View) const;

  // Puts View back: its layers in the recorded order with their settings,
  // kept images written back into the same layer objects, the layers it did not
  // know removed, the current layer and the selection restored.
  void Restore(TLayerStack& View) const;
  int UserState() const { return fUserState; }

 private:
  std::vector<std::unique_ptr<TIELayer>> fLayers;  // settings only, image left empty
  std::map<TIEGUID, std::unique_ptr<TIEBitmap>> fImages;
  int fCurrent = 0;
  std::unique_ptr<TIEMask> fSelection;  // none when nothing was selected
  TIELocation fLocation;
  int fUserState = 0;
};

}  // namespace murolux
