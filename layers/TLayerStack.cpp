/*
 * Keeps the ordered layers, the index of the current one and the view's zoom and scroll. Layer
 * edits raise OnLayerChanging for each layer they remove or overwrite before touching it, and
 * mostly end by selecting a layer, which fires the bitmap change listeners and Update. A layer
 * flagged IsMask belongs to the layer directly below it; insert, remove and move keep that pair
 * together. Update recomputes the document size from the layers and repaints, and zoom and scroll
 * are clamped against that size.
 */
#include "layers/TLayerStack.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "image/Limits.h"
#include "image/TIEMask.h"

namespace murolux {

// Layer 0 starts locked and without a box; LayersClear restores the same two settings.
TLayerStack::TLayerStack() {
  fLayers.push_back(std::make_unique<TIELayer>(this, nullptr));
  fLayers[0]->SetVisibleBox(false);
  fLayers[0]->SetLocked(true);
  fLayersCurrent = 0;
}

TLayerStack::~TLayerStack() {
  // Each listener is told of the destruction once, from a copy, so a listener removing itself does
  // not disturb the loop.
  const auto events = fBitmapChangeEvents;
  for (const auto& e : events) e.second(true);
}

TIELayer* TLayerStack::Layers(int idx) const {
  return idx >= 0 && idx < LayersCount() ? fLayers[size_t(idx)].get() : nullptr;
}

TIEBitmap* TLayerStack::IEBitmap() const {
  const TIELayer* layer = CurrentLayer();
  return layer ? layer->Bitmap() : nullptr;
}

void TLayerStack::SetLayersCurrent(int v) {
  if (v < 0 || v >= LayersCount() || v == fLayersCurrent) return;
  // Walks down past unselectable layers, stopping at layer 0 or when constraints are off: with
  // layers 2 and 3 unselectable, asking for 3 ends on 1. Events fire even if the walk ends on the
  // previous current layer.
  for (;;) {
    fLayersCurrent = v;
    if (fLayers[size_t(v)]->Selectable() || v == 0 || !fLayersSelectConstrains) break;
    --v;
  }
  CallBitmapChangeEvents();
  Update();
}

void TLayerStack::SelectAfterChange(int idx) {
  // -1 defeats the already-current check, so events and Update run even when idx was current
  // before.
  fLayersCurrent = -1;
  SetLayersCurrent(idx);
}

void TLayerStack::ClearLayer(TIELayer& layer) {
  TIEBitmap& b = *layer.Bitmap();
  if (!b.IsEmpty()) {
    using enum TIEPixelFormat;
    // Grey formats get the background's grey level scaled to their range: a grey of 255 becomes 1,
    // 255, 65535 or 1.0.
    const int gray = GrayOf(TColor2TRGB(fBackGround));
    switch (b.PixelFormat()) {
      case ie1g:
        b.Fill(gray >= 128 ? 1 : 0);
        break;
      case ie8g:
        b.Fill(gray);
        break;
      case ie16g:
        b.Fill(gray * 257);
        break;
      case ie32f:
        b.Fill(gray / 255.0);
        break;
      default:
        // Other formats take the colour value itself.
        b.Fill(double(fBackGround));
        break;
    }
  }
  // Runs whether or not the image was empty.
  b.RemoveAlphaChannel();
}

int TLayerStack::LayersAdd() {
  // The new layer takes the current image's location, size and pixel format, not its pixels; with
  // no current layer it gets an empty ie24RGB image.
  fLayers.push_back(std::make_unique<TIELayer>(this, IEBitmap()));
  const int idx = LayersCount() - 1;
  SetLayersCurrent(idx);
  ClearLayer(*fLayers[size_t(idx)]);
  // Selection repainted before the fill; this Update shows the cleared pixels.
  Update();
  return idx;
}

int TLayerStack::LayersAdd(int Width, int Height, TIEPixelFormat PixelFormat) {
  return LayersAdd(std::make_unique<TIEBitmap>(Width, Height, PixelFormat));
}

int TLayerStack::LayersAdd(std::unique_ptr<TIEBitmap> Bitmap) {
  fLayers.push_back(std::make_unique<TIELayer>(this, std::move(Bitmap)));
  const int idx = LayersCount() - 1;
  // Not cleared: the given image keeps its pixels.
  SetLayersCurrent(idx);
  return idx;
}

int TLayerStack::LayersAdd(const TIEBitmap& Bitmap) { return LayersAdd(std::make_unique<TIEBitmap>(Bitmap)); }

void TLayerStack::LayersInsert(int Position) {
  if (Position < 0 || Position > LayersCount()) return;
  // No layer may come between a layer and its mask.
  if (Position < LayersCount() && Position > 0 && fLayers[size_t(Position)]->IsMask()) --Position;
  // Example: with [bg, A, maskA], Position 2 becomes 1, giving [bg, new, A, maskA].
  fLayers.insert(fLayers.begin() + Position, std::make_unique<TIELayer>(this, IEBitmap()));
  SelectAfterChange(Position);
}

void TLayerStack::LayerChanging(int idx) {
  if (fOnLayerChanging) fOnLayerChanging(idx);
}

void TLayerStack::LayersRemove(int idx) {
  const int count = LayersCount();
  if (count < 2 || idx < 0 || idx >= count) return;
  // Removing layer idx also removes idx+1 when that layer is a mask.
  const bool withMask = idx + 1 < count && fLayers[size_t(idx) + 1]->IsMask();
  // A layer goes with its mask; the stack keeps at least one layer.
  if (withMask && count < 3) return;
  // Listeners are told before anything is erased, while the indices still match the old list.
  LayerChanging(idx);
  if (withMask) LayerChanging(idx + 1);
  const TIELayer* current = CurrentLayer();
  const int oldCurrent = fLayersCurrent;
  if (withMask) fLayers.erase(fLayers.begin() + idx + 1);
  fLayers.erase(fLayers.begin() + idx);

  // The old current layer is found again by address only. Removing 1 of four layers with 3 current
  // finds it at 2 and reselects it; removing the current 3 itself selects min(3, 2) = 2.
  int stillThere = -1;
  for (int i = 0; i < LayersCount(); ++i)
    if (fLayers[size_t(i)].get() == current) stillThere = i;
  if (stillThere == oldCurrent) {
    Update();
    return;
  }
  SelectAfterChange(stillThere >= 0 ? stillThere : std::min(idx, LayersCount() - 1));
}

void TLayerStack::LayersClear() {
  for (int i = 0; i < LayersCount(); ++i) LayerChanging(i);
  // Destroys every layer but 0, which keeps its image size and identity and is then reset and
  // filled with the background.
  fLayers.resize(1);
  SelectAfterChange(0);
  TIELayer& layer0 = *fLayers[0];
  layer0.SetDefaults();
  layer0.SetVisibleBox(false);
  layer0.SetLocked(true);
  ClearLayer(layer0);
  Update();
}

void TLayerStack::LayersMove(int CurIndex, int NewIndex) {
  const int count = LayersCount();
  if (NewIndex < 0 || NewIndex >= count || CurIndex < 0 || CurIndex >= count) return;
  const TIELayer* current = CurrentLayer();
  // -1 makes the closing SetLayersCurrent fire even when the current index is unchanged.
  fLayersCurrent = -1;

  const bool withMask = CurIndex + 1 < count && fLayers[size_t(CurIndex) + 1]->IsMask();
  if (withMask && NewIndex == CurIndex + 1) ++NewIndex;  // jump over its own mask
  std::unique_ptr<TIELayer> layer = std::move(fLayers[size_t(CurIndex)]);
  fLayers.erase(fLayers.begin() + CurIndex);
  // The jump over the mask may point past the end of the shortened list.
  NewIndex = std::min(NewIndex, LayersCount());
  const TIELayer* moved = layer.get();
  fLayers.insert(fLayers.begin() + NewIndex, std::move(layer));

  auto indexOf = [&](const TIELayer* l) {
    for (int i = 0; i < LayersCount(); ++i)
      if (fLayers[size_t(i)].get() == l) return i;
    return -1;
  };
  // Example: with [bg, A, mA, B], moving 1 to 2 becomes 3, A lands after B, then mA is taken from
  // 1 and put back above A, giving [bg, B, A, mA].
  if (withMask) {
    // The mask sat right above the layer's old place; put it back above the layer.
    const int maskIndex = CurIndex < NewIndex ? CurIndex : CurIndex + 1;
    std::unique_ptr<TIELayer> mask = std::move(fLayers[size_t(maskIndex)]);
    fLayers.erase(fLayers.begin() + maskIndex);
    fLayers.insert(fLayers.begin() + indexOf(moved) + 1, std::move(mask));
  }
  // max turns a missing current layer into 0.
  SetLayersCurrent(std::max(indexOf(current), 0));
}

std::vector<std::unique_ptr<TIELayer>> TLayerStack::LayersTakeAll() {
  // Leaves the view with no layers; CurrentLayer and IEBitmap return null until LayersPutAll.
  fLayersCurrent = -1;
  return std::exchange(fLayers, {});
}

void TLayerStack::LayersPutAll(std::vector<std::unique_ptr<TIELayer>> Layers, int Current) {
  fLayers = std::move(Layers);
  // An empty list is replaced by one default layer, so the stack is not left empty.
  if (fLayers.empty()) fLayers.push_back(std::make_unique<TIELayer>(this, nullptr));
  SelectAfterChange(std::clamp(Current, 0, LayersCount() - 1));
}

int TLayerStack::LayersCreateFromSelection() {
  const int c = fLayersCurrent;
  const int r = LayersAdd();
  // The source is made current again during the copy and the new layer after it, so events and
  // Update run both times.
  SetLayersCurrent(c);
  TIELayer& source = *fLayers[size_t(c)];
  TIELayer& copy = *fLayers[size_t(r)];
  if (Selected()) {
    if (fSelectionMask->BitsPerPixel() == 1)
      source.Bitmap()->CopyWithMask1(*copy.Bitmap(), *fSelectionMask, fBackGround);
    else source.Bitmap()->CopyWithMask1(*copy.Bitmap(), *fSelectionMask);
    // Offsets the copy from the source's position by the selection's corner X1, Y1.
    copy.SetPosX(fSelectionMask->X1() + source.PosX());
    copy.SetPosY(fSelectionMask->Y1() + source.PosY());
  } else {
    copy.Bitmap()->Assign(*source.Bitmap());
    copy.SetPosX(source.PosX());
    copy.SetPosY(source.PosY());
  }
  SetLayersCurrent(r);
  return r;
}

bool TLayerStack::Selected() const { return fSelectionMask && !fSelectionMask->IsEmpty(); }

void TLayerStack::SetBackground(TColor v) {
  // Update repaints, and UpdateLayers fills any area it adds to a layer with this colour.
  fBackGround = v;
  Update();
  ImageChange();
}

void TLayerStack::SetBackgroundStyle(TIEBackgroundStyle v) {
  fBackgroundStyle = v;
  Update();
}

void TLayerStack::UpdateLayers() {
  // Cached masks are dropped on every Update, locked or not.
  for (auto& layer : fLayers) layer->SetCachedLayerMask(nullptr);
  const TIEBitmap& base = *fLayers[0]->Bitmap();
  fMaxLayerWidth = base.Width();
  fMaxLayerHeight = base.Height();
  // Without sync, or with one layer, the document is layer 0's size alone.
  if (!fLayersSync || LayersCount() < 2) return;
  for (const auto& layer : fLayers) {
    fMaxLayerWidth = std::max(fMaxLayerWidth, layer->Bitmap()->Width());
    fMaxLayerHeight = std::max(fMaxLayerHeight, layer->Bitmap()->Height());
  }
  for (auto& layer : fLayers) {
    TIEBitmap& b = *layer->Bitmap();
    if (b.IsEmpty() || (b.Width() == fMaxLayerWidth && b.Height() == fMaxLayerHeight)) continue;
    b.AlphaChannel();  // opaque where the image was, transparent in the added area
    // Example: layers of 800x600 and 1024x400 give 1024x600; the first gains 224 columns on the
    // right and the second 200 rows at the bottom, in the background colour.
    b.Resize(fMaxLayerWidth, fMaxLayerHeight, double(fBackGround), 0, TIEHAlign::iehLeft, TIEVAlign::ievTop);
  }
}

void TLayerStack::Update() {
  UpdateLayers();
  // Locking holds back only the repaint; the layer pass still runs.
  if (fUpdateLock == 0 && fOnRepaint) fOnRepaint();
}

void TLayerStack::UnLockUpdate() {
  // Unlocking at zero does nothing; only the step from 1 to 0 updates.
  if (fUpdateLock > 0 && --fUpdateLock == 0) Update();
}

void TLayerStack::UnLockUpdateEx() {
  if (fUpdateLock > 0) --fUpdateLock;
}

void TLayerStack::ImageChange() {
  if (fOnImageChange) fOnImageChange();
}

int TLayerStack::RegisterBitmapChangeEvent(TBitmapChangeEvent e) {
  // Handles start at 1 and are not reused; removing an unknown handle does nothing.
  const int handle = fNextBitmapChangeHandle++;
  fBitmapChangeEvents.emplace_back(handle, std::move(e));
  return handle;
}

void TLayerStack::RemoveBitmapChangeEvent(int handle) {
  std::erase_if(fBitmapChangeEvents, [&](const auto& e) { return e.first == handle; });
}

void TLayerStack::CallBitmapChangeEvents() {
  // A copy: a listener may register or remove while being told.
  const auto events = fBitmapChangeEvents;
  for (const auto& e : events) e.second(false);
}

// --- display ---

double TLayerStack::ZoomLimit() const {
  // The zoomed document must stay well inside 32-bit view coordinates.
  const double largest = std::max({fMaxLayerWidth, fMaxLayerHeight, 1});
  // Keeps the zoomed largest side at most 2^30 pixels; this falls below kMaxZoom only past
  // 16,777,216 pixels, e.g. a 2^25-pixel side gives 3200 %.
  return std::min(kMaxZoom, double(int64_t(1) << 30) / largest * 100);
}

void TLayerStack::SetZoom(double v) {
  if (!(v > 0)) return;
  fZoom = std::min(v, ZoomLimit());
  SetViewXY(fViewX, fViewY);
  // Repaints without Update, since zoom does not change the document size.
  if (fUpdateLock == 0 && fOnRepaint) fOnRepaint();
}

void TLayerStack::Fit() {
  UpdateLayers();
  if (fMaxLayerWidth <= 0 || fMaxLayerHeight <= 0) return;
  // Soft shadow keeps 9 pixels free on each side. An 800x600 view and a 1600x900 document give
  // min(50, 66.7) = 50 %; a view narrower than the margins yields a zoom of 0 or less, which
  // SetZoom ignores.
  const int margin = fBackgroundStyle == TIEBackgroundStyle::iebsSoftShadow ? 9 : 0;
  SetZoom(std::min(double(fViewWidth - 2 * margin) * 100 / fMaxLayerWidth,
                   double(fViewHeight - 2 * margin) * 100 / fMaxLayerHeight));
}

void TLayerStack::SetViewSize(int Width, int Height) {
  fViewWidth = std::max(Width, 0);
  fViewHeight = std::max(Height, 0);
  SetViewXY(fViewX, fViewY);
}

namespace {
// Document pixels to view pixels, rounded down.
int64_t Zoomed(int64_t v, double zoom) { return ClampToInt64(std::floor(double(v) * zoom / 100)); }
}  // namespace

void TLayerStack::SetViewXY(int x, int y) {
  const int64_t spanX = Zoomed(fMaxLayerWidth, fZoom) - fViewWidth;
  const int64_t spanY = Zoomed(fMaxLayerHeight, fZoom) - fViewHeight;
  // Scroll stays within 0 to zoomed size minus view size: a 1000-pixel width at 150 % in an
  // 800-pixel view allows 0 to 700, and a document smaller than the view pins it to 0.
  fViewX = int(std::clamp<int64_t>(x, 0, std::max<int64_t>(spanX, 0)));
  fViewY = int(std::clamp<int64_t>(y, 0, std::max<int64_t>(spanY, 0)));
}

int TLayerStack::OffsetX() const {
  const int64_t scaled = Zoomed(fMaxLayerWidth, fZoom);
  // A document narrower than the view is centred (500 pixels in 800 gives 150); otherwise the
  // origin moves left by the scroll.
  return scaled < fViewWidth ? int((fViewWidth - scaled) / 2) : -fViewX;
}

int TLayerStack::OffsetY() const {
  const int64_t scaled = Zoomed(fMaxLayerHeight, fZoom);
  return scaled < fViewHeight ? int((fViewHeight - scaled) / 2) : -fViewY;
}

void TLayerStack::SetDPI(int x, int y) {
  // Not checked: zero or negative values are stored as given.
  fDpiX = x;
  fDpiY = y;
}
void TLayerStack::SetDPIX(int v) { fDpiX = v; }
void TLayerStack::SetDPIY(int v) { fDpiY = v; }

}  // namespace murolux
