#pragma once
// The layer stack of a document: the layers with the current one, the
// background colour, zoom, resolution and the view's events. A widget paints it
// (PaintTo) and sets the repaint handler; nothing here knows a toolkit. The
// processing engine (proc/) and the file front (io/) attach to a stack; the
// document (document/TDocument.h) is a stack that owns one of each.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "image/TIEBitmap.h"
#include "image/TResampleFilter.h"
#include "layers/TIELayer.h"

namespace murolux {

class TIEMask;

enum class TIEBackgroundStyle : uint8_t { iebsSolid, iebsSoftShadow };
enum class TIELayerEvent : uint8_t { lneSelected, lneMoved, lneResized };

// Largest zoom in percent; also limited so that the zoomed document fits in 32-bit coordinates.
constexpr double kMaxZoom = 6400;

class TLayerStack {
 public:
  // Called when the current image changes (another layer became current), and
  // once with Destroying true when the view goes away.
  using TBitmapChangeEvent = std::function<void(bool Destroying)>;

  TLayerStack();  // one layer holding an empty ie24RGB image, current
  TLayerStack(const TLayerStack&) = delete;
  TLayerStack& operator=(const TLayerStack&) = delete;
  virtual ~TLayerStack();

  // --- the layer stack ---
  int LayersCount() const { return int(fLayers.size()); }
  TIELayer* Layers(int idx) const;  // null when out of range
  TIELayer* CurrentLayer() const { return Layers(fLayersCurrent); }
  int LayersCurrent() const { return fLayersCurrent; }
  // Selects a layer: out of range or already current is ignored; a layer that
  // is not Selectable hands the choice down to the nearest selectable one below.
  void SetLayersCurrent(int v);
  // The current layer's image: what the processing engine and the I/O front work on.
  TIEBitmap* IEBitmap() const;

  int LayersAdd();  // a blank top layer of the background colour, current
  int LayersAdd(int Width, int Height, TIEPixelFormat PixelFormat);
  int LayersAdd(std::unique_ptr<TIEBitmap> Bitmap);  // the layer takes Bitmap itself
  int LayersAdd(const TIEBitmap& Bitmap);            // the layer gets a copy
  void LayersInsert(int Position);
  void LayersRemove(int idx);
  void LayersClear();
  void LayersMove(int CurIndex, int NewIndex);
  int LayersCreateFromSelection();

  // --- compositing ---
  // Resizes Destination to the document's extent and draws the visible layers at 100 %;
  // false, with Destination unchanged, when the extent is empty or beyond the size limit.
  bool LayersDrawTo(TIEBitmap& Destination);
  // True when LayersDrawTo leaves the layer out because opaque layers above
  // cover all of it, so its pixels do not matter to the drawing.
  bool LayerHiddenInDrawing(int Index) const;
  // Composes two layers into Destination (ie24RGB, with alpha when not opaque).
  void LayersMergeTo(int Layer0, int Layer1, TIEBitmap& Destination);
  // Replaces the lower of the two layers by their composite.
  void LayersMerge(int Layer0, int Layer1, bool RemoveUpperLayer);
  void LayersMergeAll();

  // --- settings read by compositing ---
  TColor Background() const { return fBackGround; }
  void SetBackground(TColor v);  // repaints and raises OnImageChange
  TIEBackgroundStyle BackgroundStyle() const { return fBackgroundStyle; }
  void SetBackgroundStyle(TIEBackgroundStyle v);
  // PaintTo shows the document's transparent parts on a grey checkerboard, not on the background.
  bool Checkerboard() const { return fCheckerboard; }
  void SetCheckerboard(bool v) { fCheckerboard = v; }
  bool EnableAlphaChannel() const { return fEnableAlphaChannel; }
  void SetEnableAlphaChannel(bool v) { fEnableAlphaChannel = v; }
  TResampleFilter ZoomFilter() const { return fZoomFilter; }
  void SetZoomFilter(TResampleFilter v) { fZoomFilter = v; }
  int MinBitmapSize() const { return fMinBitmapSize; }
  void SetMinBitmapSize(int v) { fMinBitmapSize = v; }
  bool LayersSync() const { return fLayersSync; }
  void SetLayersSync(bool v) { fLayersSync = v; }
  bool LayersSelectConstrains() const { return fLayersSelectConstrains; }
  void SetLayersSelectConstrains(bool v) { fLayersSelectConstrains = v; }
  bool LayersAutoUndo() const { return fLayersAutoUndo; }
  void SetLayersAutoUndo(bool v) { fLayersAutoUndo = v; }
  // The document size, recomputed by Update.
  int MaxLayerWidth() const { return fMaxLayerWidth; }
  int MaxLayerHeight() const { return fMaxLayerHeight; }

  // --- display ---
  double Zoom() const { return fZoom; }
  // Values of 0 or less (and NaN) are ignored; larger values are capped.
  void SetZoom(double v);
  // The largest zoom at which the document fits in the view less a margin.
  void Fit();
  // The view's own size in pixels, set by the widget.
  int Width() const { return fViewWidth; }
  int Height() const { return fViewHeight; }
  void SetViewSize(int Width, int Height);
  // Scroll position in view pixels, kept within the zoomed document.
  int ViewX() const { return fViewX; }
  int ViewY() const { return fViewY; }
  void SetViewXY(int x, int y);
  // Where document pixel (0, 0) lands in the view.
  int OffsetX() const;
  int OffsetY() const;
  // Paints the view (background and the visible layers at the current zoom)
  // into Screen, an ie24RGB bitmap of the view's size (allocated when not).
  void PaintTo(TIEBitmap& Screen);

  int DpiX() const { return fDpiX; }
  int DpiY() const { return fDpiY; }
  void SetDPI(int x, int y);
  void SetDPIX(int v);
  void SetDPIY(int v);

  int SelectionMaskDepth() const { return fSelectionMaskDepth; }
  void SetSelectionMaskDepth(int v) { fSelectionMaskDepth = v; }
  int SelectionIntensity() const { return fSelectionIntensity; }
  void SetSelectionIntensity(int v) { fSelectionIntensity = v; }
  // The selection, kept per view; none when nothing is selected.
  TIEMask* SelectionMask() const { return fSelectionMask.get(); }
  void SetSelectionMask(std::shared_ptr<TIEMask> v) { fSelectionMask = std::move(v); }
  bool Selected() const;

  // --- updates and events ---
  // Re-reads the layer stack (document size) and repaints unless locked.
  void Update();
  void LockUpdate() { ++fUpdateLock; }
  // Unlocks and, when the last lock goes, runs Update.
  void UnLockUpdate();
  // Unlocks without updating.
  void UnLockUpdateEx();
  bool UpdateLocked() const { return fUpdateLock > 0; }
  // Raises OnImageChange.
  void ImageChange();

  // Registration for changes of the current image; returns a handle for removal.
  int RegisterBitmapChangeEvent(TBitmapChangeEvent e);
  void RemoveBitmapChangeEvent(int handle);
  void CallBitmapChangeEvents();

  void SetOnRepaint(std::function<void()> v) { fOnRepaint = std::move(v); }
  const std::function<void()>& OnImageChange() const { return fOnImageChange; }
  void SetOnImageChange(std::function<void()> v) { fOnImageChange = std::move(v); }
  const std::function<void(int, TIELayerEvent)>& OnLayerNotify() const { return fOnLayerNotify; }
  void SetOnLayerNotify(std::function<void(int, TIELayerEvent)> v) { fOnLayerNotify = std::move(v); }
  // Raised with a layer's index before the view itself removes the layer or
  // rewrites its image (remove, clear, merge), so that undo can keep it first.
  const std::function<void(int)>& OnLayerChanging() const { return fOnLayerChanging; }
  void SetOnLayerChanging(std::function<void(int)> v) { fOnLayerChanging = std::move(v); }
  // Undo's access to the whole stack: the layers leave and come back as
  // objects, keeping their identities. Between the two calls the view has no layers.
  std::vector<std::unique_ptr<TIELayer>> LayersTakeAll();
  void LayersPutAll(std::vector<std::unique_ptr<TIELayer>> Layers, int Current);
  // Progress and the end of work of the engine and the front a document owns
  // (the stack itself raises neither).
  const std::function<void(int)>& OnProgress() const { return fOnProgress; }
  void SetOnProgress(std::function<void(int)> v) { fOnProgress = std::move(v); }
  const std::function<void()>& OnFinishWork() const { return fOnFinishWork; }
  void SetOnFinishWork(std::function<void()> v) { fOnFinishWork = std::move(v); }

 private:
  struct TDrawGeometry;  // scale and origin of one drawing of the stack
  struct TLayerPlan;     // where one layer goes in such a drawing

  void ClearLayer(TIELayer& layer);  // background colour, no alpha
  void LayerChanging(int idx);       // raises OnLayerChanging
  void SelectAfterChange(int idx);   // marks no layer current, then selects idx
  void UpdateLayers();               // the layer part of Update, without repainting
  void DrawLayers(TIEBitmap& Dest, const TDrawGeometry& g);
  std::vector<TLayerPlan> PlanLayers(int DestWidth, int DestHeight, const TDrawGeometry& g) const;
  // The size of LayersDrawTo's picture and where the document lies in it; false when not drawable.
  bool DrawingExtent(int64_t& W, int64_t& H, TDrawGeometry& g) const;
  double ZoomLimit() const;
  // LayersMergeTo; Origin receives where the composite's corner lies in the document.
  bool MergeLayers(int Layer0, int Layer1, TIEBitmap& Destination, TPoint& Origin);

  std::vector<std::unique_ptr<TIELayer>> fLayers;
  int fLayersCurrent = -1;
  bool fLayersSelectConstrains = true;
  bool fLayersSync = false;  // layers keep their own sizes unless asked
  bool fLayersAutoUndo = false;
  int fMaxLayerWidth = 0, fMaxLayerHeight = 0;
  TColor fBackGround = clWhite;
  TIEBackgroundStyle fBackgroundStyle = TIEBackgroundStyle::iebsSolid;
  bool fCheckerboard = false;
  bool fEnableAlphaChannel = true;
  TResampleFilter fZoomFilter = TResampleFilter::rfNone;
  int fMinBitmapSize = 2;

  double fZoom = 100;
  int fViewWidth = 0, fViewHeight = 0;
  int fViewX = 0, fViewY = 0;
  int fDpiX = 300, fDpiY = 300;
  int fSelectionMaskDepth = 1;
  int fSelectionIntensity = 255;
  std::shared_ptr<TIEMask> fSelectionMask;

  int fUpdateLock = 0;
  std::vector<std::pair<int, TBitmapChangeEvent>> fBitmapChangeEvents;
  int fNextBitmapChangeHandle = 1;
  std::function<void()> fOnRepaint;
  std::function<void()> fOnImageChange;
  std::function<void(int, TIELayerEvent)> fOnLayerNotify;
  std::function<void(int)> fOnProgress;
  std::function<void(int)> fOnLayerChanging;
  std::function<void()> fOnFinishWork;
};

}  // namespace murolux
