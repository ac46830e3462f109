/*
 * Runs image operations on whichever bitmap the engine is attached to: its own empty one, a
 * caller's bitmap, or a layer stack's current image, which is re-read whenever the stack reports a
 * bitmap change. Framed operations go through BeginImageProcessing, which takes an undo snapshot,
 * converts the pixel format if the operation needs it and, when a selection exists, copies the
 * selection's box into a temporary bitmap. The operation works on that copy, and
 * EndImageProcessing pastes it back through the mask, repaints and drops the copy. Conversions,
 * rotate and flip skip the selection step and call Update directly. Every operation ends with
 * FinishWork.
 */
#include "proc/TImageProc.h"

#include <array>
#include <cstdio>

#include "image/TIEBitmap.h"
#include "image/TIEMask.h"
#include "layers/TLayerStack.h"
#include "proc/AutoImageEnhance.h"
#include "proc/Blur.h"
#include "proc/ConvertTo.h"
#include "proc/ConvertToBW.h"
#include "proc/Grayscale.h"
#include "proc/HSLVar.h"
#include "proc/Invert.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;

// For each current format, the formats the gate tries first, in order.
constexpr std::array<std::array<TIEPixelFormat, 6>, kPixelFormatCount> kPreferredFormats = {{
    /* ienull   */ {},
    /* ie1g     */ {ie8g, ie16g, ie32f, ie24RGB},
    /* ie8p     */ {ie24RGB, ieCMYK, ie48RGB, ieCIELab},
    /* ie8g     */ {ie16g, ie32f, ie24RGB, ieCMYK, ie48RGB},
    /* ie16g    */ {ie32f, ie8g, ie48RGB, ie24RGB, ieCMYK},
    /* ie24RGB  */ {ieCMYK, ieCIELab, ie48RGB, ie8p, ie16g, ie8g},
    /* ie32f    */ {ie16g, ie8g, ie24RGB, ie48RGB, ieCIELab},
    /* ieCMYK   */ {ie24RGB, ie48RGB, ieCIELab, ie8g},
    /* ie48RGB  */ {ie24RGB, ieCMYK, ieCIELab, ie16g},
    /* ieCIELab */ {ie24RGB, ieCMYK, ie48RGB, ie8g},
    /* ie32RGB  */ {ie24RGB, ieCMYK, ie48RGB, ie8g},
}};

// Formats into a 128-byte buffer, so a caption longer than 127 characters is cut short rather than
// overflowing; the text is then copied into the returned string.
std::string Caption(const char* format, auto... args) {
  char text[128];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

// fIEBitmap is set in the body because it must point at the bitmap fOwnedBitmap has just created;
// the other constructors delegate here, so every engine starts with an owned bitmap before
// attaching elsewhere.
TImageProc::TImageProc() : fIEBitmap(nullptr), fOwnedBitmap(std::make_unique<TIEBitmap>()) {
  fIEBitmap = fOwnedBitmap.get();
}

TImageProc::TImageProc(TLayerStack& View) : TImageProc() {
  fAutoUndo = true;
  SetAttachedLayerStack(&View);
}

TImageProc::TImageProc(TIEBitmap& Bitmap) : TImageProc() { SetAttachedIEBitmap(&Bitmap); }

// Detaching unregisters the view's callbacks, whose lambdas capture this and would otherwise run
// on a destroyed engine.
TImageProc::~TImageProc() { Detach(); }

void TImageProc::Detach() {
  if (fLayerStack) {
    fLayerStack->RemoveBitmapChangeEvent(fLayerStackBitmapChangeHandle);
    fLayerStack->SetOnLayerChanging(nullptr);
  }
  fLayerStack = nullptr;
  fLayerStackBitmapChangeHandle = 0;
}

void TImageProc::SetAttachedLayerStack(TLayerStack* View) {
  Detach();
  // Without a view the engine falls back to a fresh empty bitmap of its own, not to whatever it
  // worked on before.
  if (!View) {
    fOwnedBitmap = std::make_unique<TIEBitmap>();
    fIEBitmap = fOwnedBitmap.get();
    return;
  }
  fLayerStack = View;
  // From here fIEBitmap is the view's current image, replaced by the handler below whenever the
  // view reports a bitmap change such as another current layer.
  fOwnedBitmap.reset();
  fIEBitmap = View->IEBitmap();
  fLayerStackBitmapChangeHandle = View->RegisterBitmapChangeEvent([this](bool Destroying) {
    if (Destroying) {
      // The view's bitmaps go with it: fall back to an empty bitmap of our own.
      fLayerStack = nullptr;
      fOwnedBitmap = std::make_unique<TIEBitmap>();
      fIEBitmap = fOwnedBitmap.get();
    } else {
      fIEBitmap = fLayerStack->IEBitmap();
    }
  });
  // The view announces each layer it is about to change, so an open undo group can keep that
  // layer's image first.
  View->SetOnLayerChanging([this](int Index) { KeepLayerForGroup(Index); });
}

void TImageProc::SetAttachedIEBitmap(TIEBitmap* Bitmap) {
  // A null bitmap is refused while a view is attached; otherwise null leaves fIEBitmap null, and
  // PrepareProcBitmap then fails every operation.
  if (!Bitmap && fLayerStack) return;
  Detach();
  fOwnedBitmap.reset();
  fIEBitmap = Bitmap;
}

TColor TImageProc::Background() const { return fLayerStack ? fLayerStack->Background() : fBackground; }

void TImageProc::SetBackground(TColor v) {
  if (fLayerStack) fLayerStack->SetBackground(v);
  else fBackground = v;
}

// ---------------------------------------------------------------- frame

bool TImageProc::PrepareProcBitmap(TIEPixelFormatSet allowedFormats) {
  if (!fIEBitmap) return false;
  return AdaptPixelFormat(allowedFormats);
}

// An empty set accepts any format. Otherwise the current format's preferred list is tried in
// order, then the allowed format with the highest enum value: current ie16g with allowed {ie8g,
// ie24RGB} skips ie32f and converts to ie8g. Without AutoConvertFormat a disallowed format fails
// the operation with the image untouched.
bool TImageProc::AdaptPixelFormat(TIEPixelFormatSet allowedFormats) {
  const TIEPixelFormat current = fIEBitmap->PixelFormat();
  if (allowedFormats.Empty() || allowedFormats.Contains(current)) return true;
  if (!fAutoConvertFormat) return false;
  for (TIEPixelFormat candidate : kPreferredFormats[size_t(current)]) {
    // Rows shorter than six entries are padded by value-initialisation; the first ienull ends the
    // list.
    if (candidate == ienull) break;
    if (allowedFormats.Contains(candidate)) {
      fIEBitmap->SetPixelFormat(candidate);
      return true;
    }
  }
  for (int f = kPixelFormatCount - 1; f >= 0; --f)
    if (allowedFormats.Contains(TIEPixelFormat(f))) {
      fIEBitmap->SetPixelFormat(TIEPixelFormat(f));
      return true;
    }
  return false;
}

// The outputs start as the whole image; mask is filled in whenever a view is attached, even with
// nothing selected, so callers test mask->IsEmpty rather than the result. Mask corners are
// inclusive, hence the +1: a mask from 10 to 19 gives x1 = 10, x2 = 20.
bool TImageProc::GetReSel(int& x1, int& y1, int& x2, int& y2, TIEMask*& mask) const {
  mask = nullptr;
  x1 = 0;
  y1 = 0;
  x2 = fIEBitmap ? fIEBitmap->Width() : 0;
  y2 = fIEBitmap ? fIEBitmap->Height() : 0;
  if (!fLayerStack) return false;
  mask = fLayerStack->SelectionMask();
  if (!fLayerStack->Selected()) return false;
  x1 = mask->X1();
  y1 = mask->Y1();
  x2 = mask->X2() + 1;
  y2 = mask->Y2() + 1;
  return true;
}

bool TImageProc::BeginImageProcessing(TIEPixelFormatSet allowedFormats, int& x1, int& y1, int& x2, int& y2,
                                      const std::string& OpName, TIEBitmap*& ProcBitmap, TIEMask*& mask) {
  // The snapshot is taken before the format gate, so undoing also brings back the original pixel
  // format.
  if (fAutoUndo) SaveUndoCaptioned(OpName, TIEUndoSource::ieuImage);
  if (!PrepareProcBitmap(allowedFormats)) return false;
  GetReSel(x1, y1, x2, y2, mask);
  // No selection: the operation works in place on the whole image, with the box GetReSel set.
  if (!mask || mask->IsEmpty()) {
    ProcBitmap = fIEBitmap;
    return true;
  }
  // The copy covers the mask's bounding box (X1 = 10, X2 = 19 gives w = 10); palette and alpha
  // come along so the operation sees the same pixels as in the image.
  const int w = mask->X2() - mask->X1() + 1, h = mask->Y2() - mask->Y1() + 1;
  fTempProcBitmap = std::make_unique<TIEBitmap>(w, h, fIEBitmap->PixelFormat());
  fIEBitmap->CopyPaletteTo(*fTempProcBitmap);
  fIEBitmap->CopyRectTo(*fTempProcBitmap, mask->X1(), mask->Y1(), 0, 0, w, h);
  if (const TIEBitmap* alpha = fIEBitmap->AlphaChannelIfAny())
    alpha->CopyRectTo(*fTempProcBitmap->AlphaChannel(), mask->X1(), mask->Y1(), 0, 0, w, h);
  ProcBitmap = fTempProcBitmap.get();
  // Coordinates are rebased onto the copy: the operation works on 0..w-1, 0..h-1.
  x1 = 0;
  y1 = 0;
  x2 = w;
  y2 = h;
  return true;
}

void TImageProc::EndImageProcessing(TIEBitmap* ProcBitmap, TIEMask* mask) {
  // Only a temporary copy needs pasting back; it is written into the image through the selection's
  // mask.
  if (ProcBitmap != fIEBitmap && ProcBitmap && mask) {
    mask->CopyIEBitmap(*fIEBitmap, *ProcBitmap, false, true, false);
    const TIEBitmap* alpha = ProcBitmap->AlphaChannelIfAny();
    // Alpha goes back only when the copy's alpha is not full, and the image's alpha is then marked
    // not full.
    if (alpha && !alpha->Full()) {
      mask->CopyIEBitmap(*fIEBitmap->AlphaChannel(), *alpha, false, true, false);
      fIEBitmap->AlphaChannel()->SetFull(false);
    }
  }
  // The copy is released and the view repainted on every path, including in-place work.
  fTempProcBitmap.reset();
  Update();
}

void TImageProc::Update() {
  if (!fLayerStack) return;
  fLayerStack->Update();
  fLayerStack->ImageChange();
}

// Progress reaches 100 before the finish event fires.
void TImageProc::FinishWork() {
  ReportProgress(fOnProgress, 100);
  if (fOnFinishWork) fOnFinishWork();
}

// ---------------------------------------------------------------- operations

void TImageProc::Blur(double radius) {
  int x1, y1, x2, y2;
  TIEBitmap* proc;
  TIEMask* mask;
  // Blur accepts 8-bit gray as well as 24-bit RGB, so gray images are not converted.
  if (!BeginImageProcessing({ie8g, ie24RGB}, x1, y1, x2, y2, Caption("Blur %.2f", radius), proc, mask)) return;
  murolux::Blur(*proc, radius, fOnProgress);
  EndImageProcessing(proc, mask);
  FinishWork();
}

void TImageProc::ConvertTo(int NumColors, TIEDitherMethod DitherMethod) {
  // Conversions ignore the selection and work on the whole image; the gate runs before the
  // snapshot here, so the undo entry holds the image already in ie24RGB.
  if (!PrepareProcBitmap({ie24RGB})) return;
  if (fAutoUndo) SaveUndoCaptioned(Caption("ConvertTo %d", NumColors), TIEUndoSource::ieuImage);
  murolux::ConvertTo(*fIEBitmap, NumColors, DitherMethod, fOnProgress);
  Update();
  FinishWork();
}

void TImageProc::ConvertToBWOrdered() {
  if (!PrepareProcBitmap({ie24RGB})) return;
  if (fAutoUndo) SaveUndoCaptioned("ConvertToBWOrdered", TIEUndoSource::ieuImage);
  murolux::ConvertToBWOrdered(*fIEBitmap, fOnProgress);
  Update();
  FinishWork();
}

void TImageProc::ConvertToBWThreshold(int Threshold) {
  if (!PrepareProcBitmap({ie24RGB})) return;
  if (fAutoUndo) SaveUndoCaptioned(Caption("ConvertToBWThreshold %d", Threshold), TIEUndoSource::ieuImage);
  murolux::ConvertToBWThreshold(*fIEBitmap, Threshold, fOnProgress);
  Update();
  FinishWork();
}

void TImageProc::AutoImageEnhance3(double Gamma, int Saturation) {
  int x1, y1, x2, y2;
  TIEBitmap* proc;
  TIEMask* mask;
  if (!BeginImageProcessing({ie24RGB}, x1, y1, x2, y2, Caption("AutoImageEnhance3 %.2f, %d", Gamma, Saturation),
                            proc, mask))
    return;
  murolux::AutoImageEnhance3(*proc, Gamma, Saturation, fOnProgress);
  EndImageProcessing(proc, mask);
  FinishWork();
}

void TImageProc::HSLvar(int oHue, int oSat, int oLum) {
  int x1, y1, x2, y2;
  TIEBitmap* proc;
  TIEMask* mask;
  if (!BeginImageProcessing({ie24RGB}, x1, y1, x2, y2, Caption("HSLvar %d, %d, %d", oHue, oSat, oLum), proc, mask))
    return;
  // HSLvar is the only operation here given the box; after BeginImageProcessing it is relative to
  // proc.
  murolux::HSLvar(*proc, x1, y1, x2, y2, oHue, oSat, oLum, fOnProgress);
  EndImageProcessing(proc, mask);
  FinishWork();
}

void TImageProc::Grayscale() {
  int x1, y1, x2, y2;
  TIEBitmap* proc;
  TIEMask* mask;
  if (!BeginImageProcessing({ie24RGB}, x1, y1, x2, y2, "Grayscale", proc, mask)) return;
  murolux::Grayscale(*proc);
  EndImageProcessing(proc, mask);
  FinishWork();
}

void TImageProc::Invert() {
  int x1, y1, x2, y2;
  TIEBitmap* proc;
  TIEMask* mask;
  if (!BeginImageProcessing({ie24RGB}, x1, y1, x2, y2, "Invert", proc, mask)) return;
  murolux::Invert(*proc);
  EndImageProcessing(proc, mask);
  FinishWork();
}

void TImageProc::Rotate(double fangle, bool antialias, TIEAntialiasMode AntialiasMode,
                        std::optional<TColor> BackgroundColor) {
  // A zero angle returns before any snapshot, repaint or finish event.
  if (fangle == 0) return;
  if (!PrepareProcBitmap({})) return;
  if (fAutoUndo) SaveUndoCaptioned(Caption("Rotate %.2f", fangle), TIEUndoSource::ieuImage);
  // The spare store is created once, kept between rotations and handed to Rotate on each call.
  if (!fSpareStore) fSpareStore = std::make_unique<TIEBitmap>();
  murolux::Rotate(*fIEBitmap, fangle, antialias, AntialiasMode, BackgroundColor.value_or(Background()),
                  fOnProgress, fSpareStore.get());
  Update();
  FinishWork();
}

void TImageProc::Flip(TFlipDir dir) {
  // An empty set keeps any pixel format; flip, like rotate, ignores the selection.
  if (!PrepareProcBitmap({})) return;
  if (fAutoUndo) SaveUndoCaptioned("Flip", TIEUndoSource::ieuImage);
  murolux::Flip(*fIEBitmap, dir);
  Update();
  FinishWork();
}

}  // namespace murolux
