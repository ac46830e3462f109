/*
 * Records and restores a layer stack for undo. The constructor copies each layer's settings into
 * an image-less record, along with the current index and a copy of the selection, and KeepImage
 * adds copies of the bitmaps a command is about to change, keyed by layer GUID. Restore matches
 * records to the stack's layers by GUID and writes the kept images back. Counterpart builds the
 * redo snapshot from the stack before Restore runs.
 */
#include "proc/LayerStackSnapshot.h"

#include <stdexcept>

#include "image/TIEBitmap.h"
#include "image/TIEMask.h"
#include "layers/TLayerStack.h"

namespace murolux {

namespace {

// Two missing masks are equal and a single missing one is not. Otherwise size, depth, rectangle
// and Full must all match before any bits are compared, and a mask of zero bytes skips the
// comparison.
bool SameMask(const TIEMask* a, const TIEMask* b) {
  if (!a || !b) return a == b;
  if (a->Width() != b->Width() || a->Height() != b->Height() || a->BitsPerPixel() != b->BitsPerPixel() ||
      a->X1() != b->X1() || a->Y1() != b->Y1() || a->X2() != b->X2() || a->Y2() != b->Y2() ||
      a->Full() != b->Full())
    return false;
  const size_t bytes = size_t(a->Rowlen()) * size_t(a->Height());
  return bytes == 0 || std::equal(a->Bits(), a->Bits() + bytes, b->Bits());
}

std::unique_ptr<TIEMask> CopyOfSelection(const TLayerStack& View) {
  if (!View.Selected()) return nullptr;
  auto copy = std::make_unique<TIEMask>();
  copy->Assign(View.SelectionMask());
  return copy;
}

}  // namespace

TLayerStackSnapshot::TLayerStackSnapshot(const TLayerStack& View, TIELocation ImageLocation, int UserState)
    : fCurrent(View.LayersCurrent()),
      fSelection(CopyOfSelection(View)),
      fLocation(ImageLocation),
      fUserState(UserState) {
  for (int i = 0; i < View.LayersCount(); ++i) {
    // A record has no stack and no bitmap. It keeps only what AssignState copies, which must
    // include the GUID that Knows and Restore match on.
    auto record = std::make_unique<TIELayer>(nullptr, nullptr);
    record->AssignState(*View.Layers(i));
    fLayers.push_back(std::move(record));
  }
}

TLayerStackSnapshot::~TLayerStackSnapshot() = default;

bool TLayerStackSnapshot::Knows(const TIEGUID& Layer) const {
  for (const auto& record : fLayers)
    if (record->GUID() == Layer) return true;
  return false;
}

bool TLayerStackSnapshot::KeepImage(const TIELayer& Layer) {
  // Unknown layers and layers already kept report success with nothing copied, so the first image
  // kept for a layer is the one that Restore writes back.
  if (!Knows(Layer.GUID()) || HasImage(Layer.GUID())) return true;
  auto image = std::make_unique<TIEBitmap>();
  // A minimum file size of 0 sends every kept image in ieFile to a temporary file.
  image->SetMinFileSize(0);
  image->SetLocation(fLocation);
  image->Assign(*Layer.Bitmap());
  if (image->IsEmpty() != Layer.Bitmap()->IsEmpty()) return false;  // no room for the copy
  fImages.emplace(Layer.GUID(), std::move(image));
  return true;
}

std::unique_ptr<TLayerStackSnapshot> TLayerStackSnapshot::Counterpart(const TLayerStack& View,
                                                                      int UserState) const {
  auto other = std::make_unique<TLayerStackSnapshot>(View, fLocation, UserState);
  for (int i = 0; i < View.LayersCount(); ++i) {
    const TIELayer& layer = *View.Layers(i);
    // A layer's present image must go into the counterpart when this snapshot will overwrite it or
    // drop it. A failed copy throws rather than leave the redo step incomplete.
    if ((HasImage(layer.GUID()) || !Knows(layer.GUID())) && !other->KeepImage(layer))
      throw std::runtime_error("Not enough memory to keep the redo step");
  }
  return other;
}

bool TLayerStackSnapshot::Unchanged(const TLayerStack& View) const {
  // Any kept image counts as a change, even if its pixels turned out the same.
  if (!fImages.empty() || View.LayersCount() != int(fLayers.size()) || View.LayersCurrent() != fCurrent)
    return false;
  for (int i = 0; i < View.LayersCount(); ++i)
    if (!fLayers[size_t(i)]->SameState(*View.Layers(i))) return false;
  return SameMask(fSelection.get(), View.Selected() ? View.SelectionMask() : nullptr);
}

void TLayerStackSnapshot::Restore(TLayerStack& View) const {
  std::vector<std::unique_ptr<TIELayer>> present = View.LayersTakeAll();
  std::vector<std::unique_ptr<TIELayer>> restored;
  for (const auto& record : fLayers) {
    std::unique_ptr<TIELayer> layer;
    // Moving a match out leaves a null in present, which the candidate check skips. Layers still
    // in present at the end are destroyed along with it.
    for (auto& candidate : present)
      if (candidate && candidate->GUID() == record->GUID()) layer = std::move(candidate);
    const auto image = fImages.find(record->GUID());
    // A layer that left the stack comes back from its kept image.
    if (!layer && image == fImages.end()) continue;
    if (!layer) layer = std::make_unique<TIELayer>(&View, nullptr);
    // The same bitmap object stays in place, so references to it remain valid.
    if (image != fImages.end()) layer->Bitmap()->Assign(*image->second);
    layer->AssignState(*record);
    restored.push_back(std::move(layer));
  }
  View.LayersPutAll(std::move(restored), fCurrent);
  if (fSelection) {
    auto selection = std::make_shared<TIEMask>();
    selection->Assign(fSelection.get());
    View.SetSelectionMask(std::move(selection));
  } else {
    View.SetSelectionMask(nullptr);
  }
  View.Update();
}

}  // namespace murolux
