/*
 * Replaces a view's selection mask. SelectRect fills the clipped rectangle of a fresh mask sized
 * to the view's image. SelectAll and SelectNone come down to that or to clearing, and
 * InvertSelection negates a copy of the current mask. A successful change stores the mask and then
 * calls Update.
 */
#include "layers/ViewSelection.h"

#include <algorithm>
#include <memory>

#include "image/TIEMask.h"
#include "layers/TLayerStack.h"

namespace murolux {

namespace {

std::shared_ptr<TIEMask> BlankMask(const TLayerStack& View) {
  const TIEBitmap* image = View.IEBitmap();
  auto mask = std::make_shared<TIEMask>();
  if (!image || !mask->AllocateBits(image->Width(), image->Height(), View.SelectionMaskDepth())) return nullptr;
  return mask;
}

}  // namespace

bool SelectRect(TLayerStack& View, int X, int Y, int Width, int Height) {
  std::shared_ptr<TIEMask> mask = BlankMask(View);
  // Cleared before any check, so a failed call leaves nothing selected.
  View.SetSelectionMask(nullptr);
  if (!mask) return false;
  const int x1 = std::max(X, 0), y1 = std::max(Y, 0);
  // Summed in long long so X + Width cannot overflow int; X = -5, Width = 10 on a 100-wide mask
  // gives columns 0 to 4.
  const int x2 = std::min<long long>(0LL + X + Width, mask->Width()) - 1;
  const int y2 = std::min<long long>(0LL + Y + Height, mask->Height()) - 1;
  if (Width < 1 || Height < 1 || x1 > x2 || y1 > y2) return false;
  const int full = mask->BitsPerPixel() == 1 ? 1 : View.SelectionIntensity();
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) mask->SetPixel(x, y, full);
  View.SetSelectionMask(std::move(mask));
  View.Update();
  return true;
}

void SelectAll(TLayerStack& View) {
  const TIEBitmap* image = View.IEBitmap();
  if (image) SelectRect(View, 0, 0, image->Width(), image->Height());
}

void SelectNone(TLayerStack& View) {
  View.SetSelectionMask(nullptr);
  View.Update();
}

void InvertSelection(TLayerStack& View) {
  if (!View.Selected()) {
    SelectAll(View);
    return;
  }
  auto mask = std::make_shared<TIEMask>();
  mask->Assign(View.SelectionMask());
  mask->Negative(mask->BitsPerPixel() == 1 ? 1 : 255);
  // Inverting a full selection gives an empty mask, which is stored as no selection.
  View.SetSelectionMask(mask->IsEmpty() ? nullptr : std::move(mask));
  View.Update();
}

}  // namespace murolux
