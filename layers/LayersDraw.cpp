#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "image/Checkerboard.h"
#include "image/Limits.h"
#include "layers/RenderToTIEBitmap.h"
#include "layers/TLayerStack.h"

namespace murolux {

using enum TIEPixelFormat;

// Where document pixel (0, 0) lands in the destination, and the scale.
struct TLayerStack::TDrawGeometry {
  double Scale = 1;
  int64_t OriginX = 0, OriginY = 0;
  bool Zoomed = false;  // not at 100 %
};

namespace {

constexpr int kCheckerboardCell = 8;  // screen pixels, whatever the zoom

struct TSpan {
  int64_t Dst = 0, DstLen = 0;  // destination start and length
  int64_t Src = 0, SrcLen = 0;  // source start and length
};

}  // namespace

// Where one layer goes in a drawing of the stack.
struct TLayerStack::TLayerPlan {
  bool Draw = false;
  bool Covered = false;  // left out because an opaque layer above covers it
  TSpan sx, sy;
  int64_t x = 0, y = 0, w = 0, h = 0;
  TRect Area;  // drawn pixels in the destination, right and bottom exclusive
};

namespace {

// A layer's extent along one axis, cut to layer 0's area when the layer is cropped.
bool LayerSpan(int64_t pos, int64_t size, int64_t imageSize, bool cropped, int64_t baseSize, TSpan& s) {
  s = TSpan{pos, size, 0, imageSize};
  if (!cropped) return size > 0;
  int64_t first = pos, last = pos + size;  // document coordinates, last exclusive
  if (first < 0) {
    s.Src = -int64_t(TruncClamp(double(imageSize) / double(size) * double(pos), INT32_MIN, INT32_MAX));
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
  return len > 0 && start > INT32_MIN && start < INT32_MAX && len < INT32_MAX && start + len > INT32_MIN;
}

}  // namespace

std::vector<TLayerStack::TLayerPlan> TLayerStack::PlanLayers(int DestWidth, int DestHeight,
                                                             const TDrawGeometry& g) const {
  const int64_t baseW = fLayers[0]->Bitmap()->Width(), baseH = fLayers[0]->Bitmap()->Height();
  // Where each layer goes; a layer hidden entirely under an opaque normal layer
  // above it is not drawn at all.
  std::vector<TLayerPlan> plans(fLayers.size());
  std::vector<bool> covers(fLayers.size());  // replaces every pixel of its area
  for (size_t i = 0; i < fLayers.size(); ++i) {
    const TIELayer& layer = *fLayers[i];
    const TIEBitmap& image = *layer.Bitmap();
    TLayerPlan& p = plans[i];
    if (!layer.Visible() || layer.IsMask() || image.IsEmpty()) continue;
    if (image.Width() < fMinBitmapSize && image.Height() < fMinBitmapSize) continue;
    if (!LayerSpan(layer.PosX(), layer.Width(), image.Width(), layer.Cropped(), baseW, p.sx) ||
        !LayerSpan(layer.PosY(), layer.Height(), image.Height(), layer.Cropped(), baseH, p.sy))
      continue;
    if (!ToDestination(p.sx, g.Scale, g.OriginX, p.x, p.w) || !ToDestination(p.sy, g.Scale, g.OriginY, p.y, p.h))
      continue;
    p.Area = TRect{int(std::clamp<int64_t>(p.x, 0, DestWidth)), int(std::clamp<int64_t>(p.y, 0, DestHeight)),
                   int(std::clamp<int64_t>(p.x + p.w, 0, DestWidth)),
                   int(std::clamp<int64_t>(p.y + p.h, 0, DestHeight))};
    p.Draw = p.Area.Left < p.Area.Right && p.Area.Top < p.Area.Bottom;
    const TIEBitmap* alpha = image.AlphaChannelIfAny();
    covers[i] = p.Draw && layer.Transparency() == 255 && layer.Operation() == TIERenderOperation::ielNormal &&
                !(fEnableAlphaChannel && alpha && !alpha->Full());
  }
  auto inside = [](const TRect& a, const TRect& b) {
    return a.Left >= b.Left && a.Top >= b.Top && a.Right <= b.Right && a.Bottom <= b.Bottom;
  };
  for (size_t i = 0; i < plans.size(); ++i)
    for (size_t k = i + 1; k < plans.size() && plans[i].Draw; ++k)
      if (covers[k] && inside(plans[i].Area, plans[k].Area)) {
        plans[i].Draw = false;
        plans[i].Covered = true;
      }
  return plans;
}

void TLayerStack::DrawLayers(TIEBitmap& Dest, const TDrawGeometry& g) {
  if (Dest.IsEmpty() || Dest.PixelFormat() != ie24RGB) return;
  const std::vector<TLayerPlan> plans = PlanLayers(Dest.Width(), Dest.Height(), g);

  // Draws every planned layer into the destination rows top..bottom (inclusive).
  // Bands share no destination rows and only read the layers, and the renderer
  // never copies a band's first row from the row above, so bands drawn side by
  // side give the same pixels as one drawing.
  auto drawBand = [&](int top, int bottom) {
    TIERenderTables tables;
    const TRect band{0, top, Dest.Width() - 1, bottom};
    bool first = true;
    for (size_t i = 0; i < fLayers.size(); ++i) {
      const TIELayer& layer = *fLayers[i];
      const TLayerPlan& p = plans[i];
      if (p.w <= 0 || p.h <= 0 || !p.Draw) continue;
      TIEBitmap& image = *layer.Bitmap();
      const bool resized = layer.Width() != image.Width() || layer.Height() != image.Height();
      TResampleFilter filter = TResampleFilter::rfNone;
      if (resized || g.Zoomed) filter = layer.UseResampleFilter() ? layer.ResampleFilter() : fZoomFilter;
      RenderToTIEBitmap(image, Dest, &tables, &band, int(p.x), int(p.y), int(p.w), int(p.h), int(p.sx.Src),
                        int(p.sy.Src), int(p.sx.SrcLen), int(p.sy.SrcLen), fEnableAlphaChannel,
                        first && fBackgroundStyle == TIEBackgroundStyle::iebsSolid, layer.Transparency(), filter,
                        layer.Operation());
      first = false;
    }
  };
  // Resampling filters read neighbouring rows through a scratch image of their
  // own and stay on one thread; nearest-neighbour drawing is split in two bands.
  bool filtered = false;
  for (size_t i = 0; i < fLayers.size(); ++i) {
    const TIELayer& layer = *fLayers[i];
    const TIEBitmap& image = *layer.Bitmap();
    const bool resized = layer.Width() != image.Width() || layer.Height() != image.Height();
    const TResampleFilter f = layer.UseResampleFilter() ? layer.ResampleFilter() : fZoomFilter;
    if (plans[i].Draw && (resized || g.Zoomed) && f != TResampleFilter::rfNone) filtered = true;
  }
  const int H = Dest.Height();
  if (!filtered && H >= 64 && std::thread::hardware_concurrency() > 1) {
    // Mark the layers read-only once, so the two bands never write shared state.
    std::vector<std::pair<TIEBitmap*, TIEDataAccess>> saved;
    for (size_t i = 0; i < fLayers.size(); ++i)
      if (plans[i].Draw) {
        TIEBitmap* image = fLayers[i]->Bitmap();
        saved.emplace_back(image, image->Access());
        image->SetAccess(iedRead);
      }
    std::exception_ptr lowerError;
    std::thread lower;
    try {
      lower = std::thread([&] {
        try {
          drawBand(H / 2, H - 1);
        } catch (...) {
          lowerError = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: one band does it all.
    }
    std::exception_ptr upperError;
    try {
      drawBand(0, lower.joinable() ? H / 2 - 1 : H - 1);
    } catch (...) {
      upperError = std::current_exception();
    }
    if (lower.joinable()) lower.join();
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) it->first->SetAccess(it->second);
    if (upperError) std::rethrow_exception(upperError);
    if (lowerError) std::rethrow_exception(lowerError);
  } else {
    drawBand(0, H - 1);
  }

  for (size_t i = 0; i < fLayers.size(); ++i) {
    TIELayer& layer = *fLayers[i];
    const TLayerPlan& p = plans[i];
    if (p.w <= 0 || p.h <= 0) continue;
    TIELayerDrawingInfo info;
    info.XDst = int(p.x);
    info.YDst = int(p.y);
    info.WidthDst = int(p.w);
    info.HeightDst = int(p.h);
    info.XSrc = int(p.sx.Src);
    info.YSrc = int(p.sy.Src);
    info.WidthSrc = int(p.sx.SrcLen);
    info.HeightSrc = int(p.sy.SrcLen);
    layer.SetDrawingInfo(info);
    layer.SetClientAreaBox(TRect{int(p.x), int(p.y), int(p.x + p.w), int(p.y + p.h)});
  }
}

bool TLayerStack::DrawingExtent(int64_t& W, int64_t& H, TDrawGeometry& g) const {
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
  W = right + a;
  H = bottom + b;
  g = TDrawGeometry{};
  g.OriginX = a;
  g.OriginY = b;
  return ImageSizeAllowed(W, H);  // nothing to draw, or beyond the size limit
}

bool TLayerStack::LayerHiddenInDrawing(int Index) const {
  int64_t W = 0, H = 0;
  TDrawGeometry g;
  if (Index < 0 || Index >= LayersCount() || !DrawingExtent(W, H, g)) return false;
  return PlanLayers(int(W), int(H), g)[size_t(Index)].Covered;
}

bool TLayerStack::LayersDrawTo(TIEBitmap& Destination) {
  int64_t W = 0, H = 0;
  TDrawGeometry g;
  if (!DrawingExtent(W, H, g)) return false;

  if (Destination.IsEmpty()) {
    if (!Destination.Allocate(int(W), int(H), ie24RGB)) return false;
    Destination.Fill(double(fBackGround));
  } else {
    if (Destination.PixelFormat() != ie24RGB) Destination.SetPixelFormat(ie24RGB);
    if (Destination.PixelFormat() != ie24RGB) return false;
    if (Destination.Width() != W || Destination.Height() != H)
      Destination.Resize(int(W), int(H), double(fBackGround), 255, TIEHAlign::iehLeft, TIEVAlign::ievTop);
  }
  if (Destination.Width() != W || Destination.Height() != H) return false;
  DrawLayers(Destination, g);
  UpdateLayers();
  return true;
}

void TLayerStack::PaintTo(TIEBitmap& Screen) {
  if (fViewWidth <= 0 || fViewHeight <= 0) return;
  if (Screen.Width() != fViewWidth || Screen.Height() != fViewHeight || Screen.PixelFormat() != ie24RGB)
    if (!Screen.Allocate(fViewWidth, fViewHeight, ie24RGB)) return;
  Screen.RemoveAlphaChannel();
  Screen.Fill(double(fBackGround));
  UpdateLayers();
  TDrawGeometry g;
  g.Scale = fZoom / 100;
  g.OriginX = OffsetX();
  g.OriginY = OffsetY();
  g.Zoomed = fZoom != 100;
  if (fCheckerboard) {
    const int64_t right = g.OriginX + int64_t(std::floor(fMaxLayerWidth * g.Scale));
    const int64_t bottom = g.OriginY + int64_t(std::floor(fMaxLayerHeight * g.Scale));
    FillCheckerboard(Screen,
                     TRect{int(g.OriginX), int(g.OriginY), int(std::min<int64_t>(right, INT32_MAX)),
                           int(std::min<int64_t>(bottom, INT32_MAX))},
                     kCheckerboardCell);
  }
  DrawLayers(Screen, g);
}

}  // namespace murolux
