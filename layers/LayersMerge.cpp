/*
 * Merges two layers of the stack into one image. Each layer is first brought to 24-bit RGB at its
 * shown size. An optional mask layer directly above the upper one becomes gray levels, and all are
 * placed in a common frame shifted to non-negative coordinates. MergeLayers then composites pixel
 * by pixel with the upper layer's blend operation and alpha-over mixing. Its RGB result keeps
 * alpha only when some pixel is not opaque. LayersMerge puts the result in place of the lower
 * layer, and LayersMergeAll flattens the whole stack into layer 0 through LayersDrawTo.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "image/Limits.h"
#include "layers/TLayerStack.h"

namespace murolux {

using enum TIEPixelFormat;

namespace {

// A layer's image read as ie24RGB at the layer's shown size.
struct TMergeSource {
  // Holds any converted or scaled copy; Image points either into it or at the layer's own bitmap,
  // so the source must live as long as Image is read.
  std::unique_ptr<TIEBitmap> Owned;
  TIEBitmap* Image = nullptr;
  const TIEBitmap* Alpha = nullptr;
  int Width = 0, Height = 0;
  int Transparency = 255;
};

// When format conversion fails, pixels are copied one by one through PixelRGB; an alpha channel is
// copied as well. Returns null if the RGB image could not be allocated.
std::unique_ptr<TIEBitmap> AsRGB24(TIEBitmap& image) {
  auto rgb = std::make_unique<TIEBitmap>(image.Width(), image.Height(), ie24RGB);
  if (rgb->IsEmpty()) return nullptr;
  if (!rgb->CopyAndConvertFormat(image))
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) rgb->SetPixel24(x, y, image.PixelRGB(x, y));
  if (const TIEBitmap* alpha = image.AlphaChannelIfAny())
    rgb->SetAlphaChannel(std::make_unique<TIEBitmap>(*alpha));
  return rgb;
}

// Image stays null when the layer is empty or its conversion or scaling fails, and MergeLayers
// then treats that layer as absent.
TMergeSource PrepareSource(TIELayer& layer, TResampleFilter filter) {
  TMergeSource s;
  s.Transparency = layer.Transparency();
  TIEBitmap* image = layer.Bitmap();
  // Every format is read through a conversion to ie24RGB, never as raw bits.
  if (!image->IsEmpty() && image->PixelFormat() != ie24RGB) {
    s.Owned = AsRGB24(*image);
    if (!s.Owned) return s;
    image = s.Owned.get();
  }
  const int w = layer.Width(), h = layer.Height();
  if (!image->IsEmpty() && w > 0 && h > 0 && (w != image->Width() || h != image->Height())) {
    auto scaled = std::make_unique<TIEBitmap>(w, h, ie24RGB);
    if (scaled->IsEmpty()) return s;
    image->StretchRectTo(*scaled, 0, 0, w, h, 0, 0, image->Width(), image->Height(), filter, 255);
    s.Owned = std::move(scaled);
    image = s.Owned.get();
  }
  if (image->IsEmpty()) return s;
  s.Image = image;
  s.Width = image->Width();
  s.Height = image->Height();
  const TIEBitmap* alpha = image->AlphaChannelIfAny();
  // Alpha is used only when its size matches the image; otherwise the layer reads as opaque.
  if (alpha && alpha->Width() == s.Width && alpha->Height() == s.Height) s.Alpha = alpha;
  return s;
}

// The mask layer's levels, 8-bit gray at its shown size.
std::unique_ptr<TIEBitmap> MaskLevels(TIELayer& mask) {
  const TIEBitmap& image = *mask.Bitmap();
  const int w = mask.Width(), h = mask.Height();
  if (image.IsEmpty() || w <= 0 || h <= 0) return nullptr;
  auto levels = std::make_unique<TIEBitmap>(w, h, ie8g);
  if (levels->IsEmpty()) return nullptr;
  for (int y = 0; y < h; ++y) {
    // Nearest-neighbour sampling: an image 100 rows high shown at 50 reads row 20 for y = 10.
    const int sy = int(int64_t(y) * image.Height() / h);
    for (int x = 0; x < w; ++x)
      levels->SetPixel8(x, y, uint8_t(GrayOf(image.PixelRGB(int(int64_t(x) * image.Width() / w), sy))));
  }
  return levels;
}

bool AllOpaque(const TIEBitmap& alpha) {
  for (int y = 0; y < alpha.Height(); ++y) {
    const uint8_t* a = alpha.Scanline(y);
    for (int x = 0; x < alpha.Width(); ++x)
      if (a[x] != 255) return false;
  }
  return true;
}

}  // namespace

void TLayerStack::LayersMergeTo(int Layer0, int Layer1, TIEBitmap& Destination) {
  TPoint origin;
  MergeLayers(Layer0, Layer1, Destination, origin);
}

bool TLayerStack::MergeLayers(int Layer0, int Layer1, TIEBitmap& Destination, TPoint& Origin) {
  // The argument order does not matter: lo is always the lower layer and hi the upper one.
  const int lo = std::min(Layer0, Layer1), hi = std::max(Layer0, Layer1);
  if (lo < 0 || hi >= LayersCount()) return false;
  TIELayer& layerL = *fLayers[size_t(lo)];
  TIELayer& layerU = *fLayers[size_t(hi)];
  // Only a mask layer directly above the upper layer takes part in the merge.
  TIELayer* layerM =
      hi + 1 < LayersCount() && fLayers[size_t(hi) + 1]->IsMask() ? fLayers[size_t(hi) + 1].get() : nullptr;

  const TMergeSource L = PrepareSource(layerL, fZoomFilter);
  const TMergeSource U = PrepareSource(layerU, fZoomFilter);
  const std::unique_ptr<TIEBitmap> M = layerM ? MaskLevels(*layerM) : nullptr;

  // Positions shifted so that neither layer lies at a negative place.
  int64_t xL = layerL.PosX(), yL = layerL.PosY(), xU = layerU.PosX(), yU = layerU.PosY();
  int64_t xM = layerM ? layerM->PosX() : 0, yM = layerM ? layerM->PosY() : 0;
  int64_t shiftX = 0, shiftY = 0;
  // Every layer is shifted by the same amount: xL = -10 and xU = 5 become xL = 0, xU = 15 and
  // shiftX = 10.
  if (xL < 0) {
    xU -= xL;
    xM -= xL;
    shiftX -= xL;
    xL = 0;
  }
  if (yL < 0) {
    yU -= yL;
    yM -= yL;
    shiftY -= yL;
    yL = 0;
  }
  if (xU < 0) {
    xL -= xU;
    xM -= xU;
    shiftX -= xU;
    xU = 0;
  }
  if (yU < 0) {
    yL -= yU;
    yM -= yU;
    shiftY -= yU;
    yU = 0;
  }

  const int64_t right = std::max(xL + L.Width, xU + U.Width);
  const int64_t bottom = std::max(yL + L.Height, yU + U.Height);
  // With layer 0 as the lower layer the frame starts at 0, so its top-left corner stays at the
  // origin; otherwise the frame starts at the nearer layer corner.
  const int64_t ox = lo > 0 ? std::min(xL, xU) : 0, oy = lo > 0 ? std::min(yL, yU) : 0;
  const int64_t W = right - ox, H = bottom - oy;
  if (!ImageSizeAllowed(W, H)) return false;
  TIEBitmap out(int(W), int(H), ie24RGB);
  TIEBitmap* outAlpha = out.AlphaChannel();
  if (!outAlpha) return false;
  // Undoes the shift: ox = 0 with shiftX = 10 places the composite at document x = -10.
  Origin = TPoint{int(ox - shiftX), int(oy - shiftY)};

  const TRGB background = TColor2TRGB(fBackGround);
  for (int64_t y = oy; y < oy + H; ++y) {
    const int64_t rl = y - yL, ru = y - yU, rm = y - yM;
    const bool rowL = L.Image && rl >= 0 && rl < L.Height;
    const bool rowU = U.Image && ru >= 0 && ru < U.Height;
    const bool rowM = M && rm >= 0 && rm < M->Height();
    const TRGB* pl = rowL ? reinterpret_cast<const TRGB*>(L.Image->Scanline(int(rl))) : nullptr;
    const TRGB* pu = rowU ? reinterpret_cast<const TRGB*>(U.Image->Scanline(int(ru))) : nullptr;
    const uint8_t* al = rowL && L.Alpha ? L.Alpha->Scanline(int(rl)) : nullptr;
    const uint8_t* au = rowU && U.Alpha ? U.Alpha->Scanline(int(ru)) : nullptr;
    const uint8_t* am = rowM ? M->Scanline(int(rm)) : nullptr;
    TRGB* po = reinterpret_cast<TRGB*>(out.Scanline(int(y - oy)));
    uint8_t* ao8 = outAlpha->Scanline(int(y - oy));
    for (int64_t x = ox; x < ox + W; ++x) {
      const int64_t cl = x - xL, cu = x - xU, cm = x - xM;
      const bool inL = cl >= 0 && cl < L.Width, inU = cu >= 0 && cu < U.Width;
      // Rows outside a layer read as the background colour, transparent.
      const TRGB pixL = pl && inL ? pl[cl] : background;
      const TRGB pixU = pu && inU ? pu[cu] : background;
      const int alphaL = pl && inL ? (al ? al[cl] : 255) : 0;
      // Upper alpha is capped by the layer's transparency and by the mask level; outside the mask
      // it is 0.
      int alphaU = std::min(pu && inU ? (au ? au[cu] : 255) : 0, U.Transparency);
      if (M) alphaU = cm >= 0 && cm < M->Width() ? std::min(alphaU, am ? int(am[cm]) : 0) : 0;
      const int i = int(x - ox);
      if (inL && inU) {
        // With aL = 1 and aU = 0.5, t = 0.5 and ao = 1, so the output is half the blended colour
        // and half the lower colour.
        const double aL = std::min(alphaL, L.Transparency) / 255.0, aU = alphaU / 255.0;
        TRGB blended = pixL;
        BlendPixel(pixU, blended, layerU.Operation(), int(y));
        const double t = (1 - aU) * aL, ao = aU + t;
        // ao is zero only when both pixels are fully transparent; the blended colour is then kept
        // as it is.
        if (ao != 0) {
          po[i].r = uint8_t(RoundClamp((blended.r * aU + pixL.r * t) / ao, 0, 255));
          po[i].g = uint8_t(RoundClamp((blended.g * aU + pixL.g * t) / ao, 0, 255));
          po[i].b = uint8_t(RoundClamp((blended.b * aU + pixL.b * t) / ao, 0, 255));
        } else {
          po[i] = blended;
        }
        ao8[i] = uint8_t(RoundClamp(ao * 255, 0, 255));
      } else if (inL) {
        po[i] = pixL;
        ao8[i] = uint8_t(std::min(alphaL, L.Transparency));
      } else if (inU) {
        po[i] = pixU;
        ao8[i] = uint8_t(alphaU);
      } else {
        po[i] = background;
        ao8[i] = 0;
      }
    }
  }
  // The alpha channel is dropped when every pixel is opaque; otherwise it is marked as not full.
  if (AllOpaque(*outAlpha)) out.RemoveAlphaChannel();
  else outAlpha->SetFull(false);
  out.SwitchTo(Destination);
  return true;
}

void TLayerStack::LayersMerge(int Layer0, int Layer1, bool RemoveUpperLayer) {
  const int lo = std::min(Layer0, Layer1), hi = std::max(Layer0, Layer1);
  if (lo < 0 || hi >= LayersCount()) return;
  auto merged = std::make_unique<TIELayer>(this, nullptr);  // its image comes from the merge
  // The location is copied from Layer0 as passed, which may be the upper layer.
  merged->Bitmap()->SetLocation(fLayers[size_t(Layer0)]->Bitmap()->Location());
  TPoint origin;
  // On failure the stack is left untouched.
  if (!MergeLayers(Layer0, Layer1, *merged->Bitmap(), origin)) return;
  // Placed where the composite's corner lies in the document, also when a
  // layer stuck out to the left of or above layer 0.
  merged->SetPosX(origin.x);
  merged->SetPosY(origin.y);
  const TIELayer& lower = *fLayers[size_t(lo)];
  // The merged layer replaces the lower one as a new layer; both old ones leave.
  LayerChanging(lo);
  if (hi != lo) LayerChanging(hi);
  if (RemoveUpperLayer && hi + 1 < LayersCount() && fLayers[size_t(hi) + 1]->IsMask()) LayerChanging(hi + 1);
  merged->SetLocked(lower.Locked());
  merged->SetVisibleBox(lower.VisibleBox());
  merged->SetSelectable(lower.Selectable());

  // A layer merged with itself stays one layer.
  if (RemoveUpperLayer && hi != lo) {
    // The mask is erased first because it sits at hi + 1, and erasing hi first would move it down
    // to hi.
    if (hi + 1 < LayersCount() && fLayers[size_t(hi) + 1]->IsMask()) fLayers.erase(fLayers.begin() + hi + 1);
    fLayers.erase(fLayers.begin() + hi);
  }
  fLayers[size_t(lo)] = std::move(merged);
  SelectAfterChange(lo);
}

// flat is pre-filled with the background at the current size; LayersDrawTo then resizes it to the
// document's extent.
void TLayerStack::LayersMergeAll() {
  const TIEBitmap* current = IEBitmap();
  TIEBitmap flat;
  if (current && !current->IsEmpty() && flat.Allocate(current->Width(), current->Height(), ie24RGB))
    flat.Fill(double(fBackGround));
  // A stack that cannot be drawn out (its extent beyond the size limit) is kept as it is.
  if (!LayersDrawTo(flat)) return;
  LayersClear();
  fLayers[0]->Bitmap()->Assign(flat);
  CallBitmapChangeEvents();
  Update();
}

}  // namespace murolux
