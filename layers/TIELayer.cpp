/*
 * Implements one document layer: an owned image plus the settings that place, rotate, blend and
 * show it, and a random 16-byte identity made at construction. Both constructors and SetBitmap
 * keep the image pointer non-null by substituting an empty bitmap. SetDefaults resets settings
 * while keeping image, owner and identity; Assign, AssignState and SameState copy or compare
 * different subsets of fields.
 */
#include "layers/TIELayer.h"

#include <cmath>
#include <random>
#include <tuple>

namespace murolux {

namespace {

// Fills the 16 bytes from 64-bit draws, low byte first, then forces the version and variant bits
// of the standard random UUID layout.
TIEGUID NewGUID() {
  // One generator per thread: layers are also made on worker threads (previews).
  thread_local std::mt19937_64 generator{std::random_device{}()};
  TIEGUID id;
  for (size_t i = 0; i < id.size(); i += 8) {
    const uint64_t v = generator();
    for (size_t k = 0; k < 8; ++k) id[i + k] = uint8_t(v >> (8 * k));
  }
  id[6] = uint8_t((id[6] & 0x0F) | 0x40);  // version 4: random
  id[8] = uint8_t((id[8] & 0x3F) | 0x80);
  return id;
}

}  // namespace

TIELayer::TIELayer(TLayerStack* Owner, const TIEBitmap* TemplateBitmap)
    : fOwner(Owner), fBitmap(std::make_unique<TIEBitmap>()), fGUID(NewGUID()) {
  if (TemplateBitmap) {
    fBitmap->SetLocation(TemplateBitmap->Location());
    // An empty template still passes on its pixel format, but the image is left unallocated.
    if (!TemplateBitmap->IsEmpty())
      fBitmap->Allocate(TemplateBitmap->Width(), TemplateBitmap->Height(), TemplateBitmap->PixelFormat());
    else fBitmap->SetPixelFormat(TemplateBitmap->PixelFormat());
  } else {
    fBitmap->SetPixelFormat(TIEPixelFormat::ie24RGB);
  }
  SetDefaults();
}

TIELayer::TIELayer(TLayerStack* Owner, std::unique_ptr<TIEBitmap> Bitmap)
    : fOwner(Owner), fBitmap(std::move(Bitmap)), fGUID(NewGUID()) {
  if (!fBitmap) fBitmap = std::make_unique<TIEBitmap>();
  SetDefaults();
}

TIELayer::~TIELayer() {
  if (!fFreeBitmapOnDestroy) (void)fBitmap.release();  // someone else owns it
}

void TIELayer::SetBitmap(std::unique_ptr<TIEBitmap> v) {
  // The old image is released, not deleted, when the layer does not own it; the flag is left as it
  // is, so it also governs the new image.
  if (!fFreeBitmapOnDestroy) (void)fBitmap.release();
  fBitmap = v ? std::move(v) : std::make_unique<TIEBitmap>();
}

// Leaves the image, owner, identity, FreeBitmapOnDestroy and the cached mask untouched.
void TIELayer::SetDefaults() {
  fResizedWidth = fResizedHeight = 0;
  SetRotate(0);
  fVisible = true;
  fVisibleBox = true;
  fTransparency = 255;
  fPosX = fPosY = 0;
  fClientAreaBox = TRect{};
  fCropped = false;
  fLocked = false;
  fSelectable = true;
  fMagnify = TIELayerMagnify{};
  fOperation = TIERenderOperation::ielNormal;
  fUserData.clear();
  fResampleFilter = TResampleFilter::rfNone;
  fUseResampleFilter = false;
  fName.clear();
  fIsMask = false;
  fDrawOuter = false;
  fRotateCenterX = fRotateCenterY = 0.5;
  fDrawingInfo = TIELayerDrawingInfo{};
}

void TIELayer::Assign(const TIELayer& Source) {
  if (&Source == this) return;
  fBitmap->Assign(*Source.fBitmap);
  AssignSettings(Source);
}

void TIELayer::AssignState(const TIELayer& Source) {
  if (&Source == this) return;
  AssignSettings(Source);
  fRotate = Source.fRotate;
  fRotateCenterX = Source.fRotateCenterX;
  fRotateCenterY = Source.fRotateCenterY;
  fUserData = Source.fUserData;
  fDrawingInfo = Source.fDrawingInfo;
  fGUID = Source.fGUID;
}

// Compares all listed fields as one tuple, so a single difference, the identity included, makes
// the layers unequal.
bool TIELayer::SameState(const TIELayer& o) const {
  auto fields = [](const TIELayer& l) {
    return std::tie(l.fResizedWidth, l.fResizedHeight, l.fVisible, l.fVisibleBox, l.fSelectable, l.fTransparency,
                    l.fPosX, l.fPosY, l.fClientAreaBox, l.fCropped, l.fLocked, l.fMagnify, l.fOperation,
                    l.fResampleFilter, l.fUseResampleFilter, l.fName, l.fIsMask, l.fDrawOuter, l.fRotate,
                    l.fRotateCenterX, l.fRotateCenterY, l.fUserData, l.fGUID);
  };
  return fields(*this) == fields(o);
}

void TIELayer::AssignSettings(const TIELayer& Source) {
  fResizedWidth = Source.fResizedWidth;
  fResizedHeight = Source.fResizedHeight;
  fVisible = Source.fVisible;
  fVisibleBox = Source.fVisibleBox;
  fSelectable = Source.fSelectable;
  fTransparency = Source.fTransparency;
  fPosX = Source.fPosX;
  fPosY = Source.fPosY;
  fClientAreaBox = Source.fClientAreaBox;
  fCropped = Source.fCropped;
  fLocked = Source.fLocked;
  fMagnify = Source.fMagnify;
  fOperation = Source.fOperation;
  fResampleFilter = Source.fResampleFilter;
  fUseResampleFilter = Source.fUseResampleFilter;
  fName = Source.fName;
  fIsMask = Source.fIsMask;
  fDrawOuter = Source.fDrawOuter;
}

// A resized width of 0 means unset: with a 640-pixel-wide image and no resize, Width returns 640.
int TIELayer::Width() const { return fResizedWidth != 0 ? fResizedWidth : fBitmap->Width(); }
int TIELayer::Height() const { return fResizedHeight != 0 ? fResizedHeight : fBitmap->Height(); }

void TIELayer::SetRotate(double v) {
  double whole;
  // modf keeps the fraction, so only integral multiples of 360 collapse: 720 and -360 store 0,
  // while 90 and 360.5 are kept as given.
  const bool wholeTurn = std::modf(v, &whole) == 0 && std::fmod(whole, 360) == 0;
  fRotate = wholeTurn ? 0 : v;
}

}  // namespace murolux
