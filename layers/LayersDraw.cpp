#include <algorithm>
#include <cmath>

#include "image/Limits.h"
#include "image/TIERenderTables.h"
#include "layers/TImageView.h"

namespace murolux {

using enum TIEPixelFormat;

// Where document pixel (0, 0) lands in the destination, and the scale.
struct TImageView::TDrawGeometry {
  double Scale = 1;
  int64_t OriginX = 0, OriginY = 0;
  bool Zoomed = false;  // not at 100 %
};

namespace {

struct TSpan {
  int64_t Dst = 0, DstLen = 0;  // destination start and length
  int64_t Src = 0, SrcLen = 0;  // source start and length
};

// A layer's extent along one axis, cut to layer 0's area when the layer is cropped.
bool LayerSpan(int64_t pos, int64_t size, int64_t imageSize, bool cropped, int64_t baseSize,
               TSpan& s) {
  s = TSpan{pos, size, 0, imageSize};
  if (!cropped) return size > 0;
  int64_t first = pos, last = pos + size;  // document coordinates, last exclusive
  if (first < 0) {
    s.Src = -TruncClamp(double(imageSize) / double(size) * double(pos), INT32_MIN, INT32_MAX);
    first = 0;
  }
  last = std::min(last, baseSize);
  if (last <= first) return false;
  s.Dst = first;
  s.DstLen = last - first;
  s.SrcLen = TruncClamp(double(imageSize) / double(size) * double(s.DstLen), 0, INT32_MAX);
  return s.SrcLen > 0;
}

// Scales a document span into the destination; false when it leaves 32-bit coordinates.
bool ToDestination(const TSpan& doc, double scale, int64_t origin, int64_t& start, int64_t& len) {
  const double a = std::floor(double(doc.Dst) * scale), b = std::floor(double(doc.Dst + doc.DstLen) * scale);
  start = origin + int64_t(a);
  len = int64_t(b - a);
  return len > 0 && start > INT32_MIN && start < INT32_MAX && len < INT32_MAX &&
         start + len > INT32_MIN;
}

}  // namespace

void TImageView::DrawLayers(TIEBitmap& Dest, const TDrawGeometry& g) {
  if (Dest.IsEmpty() || Dest.PixelFormat() != ie24RGB) return;
  const int64_t baseW = fLayers[0]->Bitmap()->Width(), baseH = fLayers[0]->Bitmap()->Height();
  TIERenderTables tables;
  bool first = true;
  for (auto& layerPtr : fLayers) {
    TIELayer& layer = *layerPtr;
    TIEBitmap& image = *layer.Bitmap();
    if (!layer.Visible() || layer.IsMask() || image.IsEmpty()) continue;
    if (image.Width() < fMinBitmapSize && image.Height() < fMinBitmapSize) continue;

    const bool resized = layer.Width() != image.Width() || layer.Height() != image.Height();
    TResampleFilter filter = TResampleFilter::rfNone;
    if (resized || g.Zoomed) filter = layer.UseResampleFilter() ? layer.ResampleFilter() : fZoomFilter;

    TSpan sx, sy;
    if (!LayerSpan(layer.PosX(), layer.Width(), image.Width(), layer.Cropped(), baseW, sx) ||
        !LayerSpan(layer.PosY(), layer.Height(), image.Height(), layer.Cropped(), baseH, sy))
      continue;
    int64_t x, w, y, h;
    if (!ToDestination(sx, g.Scale, g.OriginX, x, w) || !ToDestination(sy, g.Scale, g.OriginY, y, h))
      continue;

    image.RenderToTIEBitmap(Dest, &tables, nullptr, int(x), int(y), int(w), int(h), int(sx.Src),
                            int(sy.Src), int(sx.SrcLen), int(sy.SrcLen), fEnableAlphaChannel,
                            first && fBackgroundStyle == TIEBackgroundStyle::iebsSolid,
                            layer.Transparency(), filter, layer.Operation());
    first = false;

    TIELayerDrawingInfo info;
    info.XDst = int(x);
    info.YDst = int(y);
    info.WidthDst = int(w);
    info.HeightDst = int(h);
    info.XSrc = int(sx.Src);
    info.YSrc = int(sy.Src);
    info.WidthSrc = int(sx.SrcLen);
    info.HeightSrc = int(sy.SrcLen);
    layer.SetDrawingInfo(info);
    layer.SetClientAreaBox(TRect{int(x), int(y), int(x + w), int(y + h)});
  }
}

void TImageView::LayersDrawTo(TIEBitmap& Destination) {
  const TIELayer& base = *fLayers[0];
  int64_t right = int64_t(base.PosX()) + base.Width();
  int64_t bottom = int64_t(base.PosY()) + base.Height();
  int64_t a = 0, b = 0;
  for (const auto& layer : fLayers) {
    if (layer->Cropped()) continue;
    right = std::max(right, int64_t(layer->PosX()) + layer->Width());
    bottom = std::max(bottom, int64_t(layer->PosY()) + layer->Height());
    if (layer->PosX() < 0) a = std::max(a, -int64_t(layer->PosX()));
    if (layer->PosY() < 0) b = std::max(b, -int64_t(layer->PosY()));
  }
  const int64_t W = right + a, H = bottom + b;
  if (!ImageSizeAllowed(W, H)) return;  // nothing to draw, or beyond the size limit

  if (Destination.IsEmpty()) {
    if (!Destination.Allocate(int(W), int(H), ie24RGB)) return;
    Destination.Fill(double(fBackGround));
  } else {
    if (Destination.PixelFormat() != ie24RGB) Destination.SetPixelFormat(ie24RGB);
    if (Destination.PixelFormat() != ie24RGB) return;
    if (Destination.Width() != W || Destination.Height() != H)
      Destination.Resize(int(W), int(H), double(fBackGround), 255, TIEHAlign::iehLeft,
                         TIEVAlign::ievTop);
  }
  if (Destination.Width() != W || Destination.Height() != H) return;
  TDrawGeometry g;
  g.OriginX = a;
  g.OriginY = b;
  DrawLayers(Destination, g);
  UpdateLayers();
}

void TImageView::PaintTo(TIEBitmap& Screen) {
  if (fViewWidth <= 0 || fViewHeight <= 0) return;
  if (Screen.Width() != fViewWidth || Screen.Height() != fViewHeight ||
      Screen.PixelFormat() != ie24RGB)
    if (!Screen.Allocate(fViewWidth, fViewHeight, ie24RGB)) return;
  Screen.RemoveAlphaChannel();
  Screen.Fill(double(fBackGround));
  UpdateLayers();
  TDrawGeometry g;
  g.Scale = fZoom / 100;
  g.OriginX = OffsetX();
  g.OriginY = OffsetY();
  g.Zoomed = fZoom != 100;
  DrawLayers(Screen, g);
}

}  // namespace murolux
