/*
 * Tests TLayerStack as an editor view: how layers are added, copied from a selection, removed,
 * moved, inserted and cleared, and how the current layer, mask pairs, selectability and change
 * listeners follow those edits. A second group covers the display side: bounds on zoom, Fit, and
 * PaintTo drawing the zoomed document, optionally over a checkerboard. The last test checks that
 * banded painting equals layer-by-layer rendering with RenderToTIEBitmap. ViewWithLayers gives a
 * white layer 0 on a grey background, with extra layers added after it, so the last one added is
 * current.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "image/Checkerboard.h"
#include "image/TIEMask.h"
#include "layers/RenderToTIEBitmap.h"
#include "layers/TLayerStack.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

constexpr TColor kGrey = 0x808080;

// A view whose layer 0 is w x h of one colour, with layers 1.. added by LayersAdd.
std::unique_ptr<TLayerStack> ViewWithLayers(int count, int w = 8, int h = 6) {
  auto view = std::make_unique<TLayerStack>();
  view->SetBackground(kGrey);
  view->IEBitmap()->Allocate(w, h, ie24RGB);
  view->IEBitmap()->Fill(double(clWhite));
  // Each LayersAdd with no bitmap makes the new top layer current.
  for (int i = 1; i < count; ++i) view->LayersAdd();
  return view;
}

// A new view starts with one empty 24-bit layer that is current and locked and has no visible box.
TEST(LayerStack, NewViewHasOneEmptyRGBLayer) {
  TLayerStack view;
  ASSERT_EQ(view.LayersCount(), 1);
  EXPECT_EQ(view.LayersCurrent(), 0);
  ASSERT_NE(view.IEBitmap(), nullptr);
  EXPECT_TRUE(view.IEBitmap()->IsEmpty());
  EXPECT_EQ(view.IEBitmap()->PixelFormat(), ie24RGB);
  EXPECT_FALSE(view.CurrentLayer()->VisibleBox());
  EXPECT_TRUE(view.CurrentLayer()->Locked());
}

// Layer 0 is given an alpha channel first to show that a new layer does not inherit one. The new
// layer takes the current image's size, is filled with the background, is fully opaque and uses
// normal blending.
TEST(LayerStack, AddGivesAnOpaqueLayerOfTheBackground) {
  auto view = ViewWithLayers(1, 640, 480);
  view->IEBitmap()->AlphaChannel();
  EXPECT_EQ(view->LayersAdd(), 1);
  EXPECT_EQ(view->LayersCurrent(), 1);
  const TIELayer& layer = *view->CurrentLayer();
  EXPECT_EQ(layer.Bitmap()->Width(), 640);
  EXPECT_EQ(layer.Bitmap()->Height(), 480);
  EXPECT_FALSE(layer.Bitmap()->HasAlphaChannel());
  EXPECT_EQ(layer.Transparency(), 255);
  EXPECT_EQ(layer.Operation(), TIERenderOperation::ielNormal);
  EXPECT_EQ(layer.Bitmap()->Pixel24(0, 0), TColor2TRGB(kGrey));
  EXPECT_EQ(layer.Bitmap()->Pixel24(639, 479), TColor2TRGB(kGrey));
}

// Without a selection the whole current layer is copied to the top, and the copy becomes current.
// IEBitmap then returns the copy, which still holds the pixel set on layer 0. A copy made while
// layer 1 is current keeps layer 1's PosX of 5.
TEST(LayerStack, CreateFromSelectionCopiesToTheTop) {
  auto view = ViewWithLayers(1);
  view->IEBitmap()->SetPixel24(3, 2, TRGB{1, 2, 3});
  EXPECT_EQ(view->LayersCreateFromSelection(), 1);
  EXPECT_EQ(view->LayersCurrent(), 1);
  EXPECT_EQ(view->IEBitmap()->Pixel24(3, 2), (TRGB{1, 2, 3}));
  EXPECT_EQ(view->LayersCreateFromSelection(), 2);
  view->SetLayersCurrent(1);
  view->Layers(1)->SetPosX(5);
  EXPECT_EQ(view->LayersCreateFromSelection(), 3);  // a copy of layer 1, on top
  EXPECT_EQ(view->Layers(3)->PosX(), 5);
  EXPECT_EQ(view->Layers(3)->Bitmap()->Pixel24(3, 2), (TRGB{1, 2, 3}));
}

// The mask selects (2, 1) and (3, 2), a 2 x 2 box at (2, 1). The layer's PosX of 10 shifts the
// copy to x = 12. Inside the box, unselected pixels are filled with the background.
TEST(LayerStack, CreateFromSelectionCopiesTheSelectedBox) {
  auto view = ViewWithLayers(1);
  view->IEBitmap()->SetPixel24(3, 2, TRGB{1, 2, 3});
  view->CurrentLayer()->SetPosX(10);
  auto mask = std::make_shared<TIEMask>();
  ASSERT_TRUE(mask->AllocateBits(8, 6, 1));
  mask->SetPixel(2, 1, 1);
  mask->SetPixel(3, 2, 1);
  view->SetSelectionMask(mask);
  ASSERT_TRUE(view->Selected());
  const int r = view->LayersCreateFromSelection();
  const TIELayer& copy = *view->Layers(r);
  EXPECT_EQ(copy.PosX(), 12);
  EXPECT_EQ(copy.PosY(), 1);
  ASSERT_EQ(copy.Bitmap()->Width(), 2);
  ASSERT_EQ(copy.Bitmap()->Height(), 2);
  EXPECT_EQ(copy.Bitmap()->Pixel24(1, 1), (TRGB{1, 2, 3}));
  EXPECT_EQ(copy.Bitmap()->Pixel24(0, 0), TColor2TRGB(clWhite));
  EXPECT_EQ(copy.Bitmap()->Pixel24(1, 0), TColor2TRGB(kGrey));  // not selected: background
}

// After ViewWithLayers(3) the current layer is 2, the last one added.
TEST(LayerStack, CurrentLayerAfterRemove) {
  auto view = ViewWithLayers(3);
  view->LayersRemove(2);  // the current top layer
  EXPECT_EQ(view->LayersCurrent(), 1);

  view = ViewWithLayers(3);
  const TIELayer* top = view->Layers(2);
  view->LayersRemove(0);  // below the current layer: the same layer stays current
  EXPECT_EQ(view->LayersCurrent(), 1);
  EXPECT_EQ(view->CurrentLayer(), top);
  EXPECT_EQ(view->IEBitmap(), top->Bitmap());

  view->LayersRemove(0);
  // Removing the only layer left is ignored.
  view->LayersRemove(0);  // the last layer stays
  EXPECT_EQ(view->LayersCount(), 1);

  view = ViewWithLayers(4);
  view->SetLayersCurrent(1);
  const TIELayer* above = view->Layers(2);
  view->LayersRemove(1);  // the current one in the middle: the layer above takes its place
  EXPECT_EQ(view->LayersCurrent(), 1);
  EXPECT_EQ(view->CurrentLayer(), above);
  view->LayersRemove(2);  // above the current one: nothing moves
  EXPECT_EQ(view->CurrentLayer(), above);
  EXPECT_EQ(view->LayersCurrent(), 1);
}

// The current layer is tracked by identity, so moving it or moving other layers past it updates
// LayersCurrent. Moves with a target past the top or a source outside the stack are ignored.
TEST(LayerStack, MoveKeepsTheCurrentLayer) {
  auto view = ViewWithLayers(3);
  view->SetLayersCurrent(1);
  const TIELayer* moved = view->CurrentLayer();
  view->LayersMove(1, 2);
  EXPECT_EQ(view->LayersCurrent(), 2);
  EXPECT_EQ(view->CurrentLayer(), moved);
  view->LayersMove(2, 3);  // past the top: nothing
  view->LayersMove(7, 0);  // no such layer: nothing
  view->LayersMove(-1, 0);
  EXPECT_EQ(view->LayersCount(), 3);
  EXPECT_EQ(view->Layers(2), moved);
  EXPECT_EQ(view->LayersCurrent(), 2);
  // Moving another layer over the current one shifts its index.
  view->LayersMove(0, 2);
  EXPECT_EQ(view->CurrentLayer(), moved);
  EXPECT_EQ(view->LayersCurrent(), 1);
}

// A mask layer belongs to the layer directly below it, and the pair moves and is removed together.
// After Move(1, 0) the order is layer, mask, original layer 0, so removing index 0 leaves one
// layer.
TEST(LayerStack, MaskTravelsWithItsLayer) {
  auto view = ViewWithLayers(3);
  TIELayer* layer = view->Layers(1);
  TIELayer* mask = view->Layers(2);
  mask->SetIsMask(true);
  view->LayersMove(1, 2);  // one up jumps over its own mask, which is the top
  ASSERT_EQ(view->LayersCount(), 3);
  EXPECT_EQ(view->Layers(1), layer);
  EXPECT_EQ(view->Layers(2), mask);
  view->LayersMove(1, 0);
  EXPECT_EQ(view->Layers(0), layer);
  EXPECT_EQ(view->Layers(1), mask);
  view->LayersRemove(0);  // goes with its mask
  EXPECT_EQ(view->LayersCount(), 1);
}

// The inserted layer becomes current at index 1 and pushes the layer and its mask up to 2 and 3.
TEST(LayerStack, InsertKeepsLayersNextToTheirMasks) {
  auto view = ViewWithLayers(3);
  TIELayer* mask = view->Layers(2);
  mask->SetIsMask(true);
  view->LayersInsert(2);  // between layer 1 and its mask: goes below layer 1
  ASSERT_EQ(view->LayersCount(), 4);
  EXPECT_EQ(view->LayersCurrent(), 1);
  EXPECT_EQ(view->Layers(3), mask);
  EXPECT_EQ(view->CurrentLayer()->Bitmap()->Width(), 8);  // the current image's size
  view->LayersInsert(9);                                  // out of range
  EXPECT_EQ(view->LayersCount(), 4);
}

// Asking for an unselectable layer makes the nearest selectable layer below it current: 1 first,
// then 0 once 1 is also unselectable. With constraints turned off the request is taken as given.
TEST(LayerStack, UnselectableLayersHandTheChoiceDown) {
  auto view = ViewWithLayers(4);
  view->Layers(2)->SetSelectable(false);
  view->Layers(3)->SetSelectable(false);
  view->SetLayersCurrent(0);
  view->SetLayersCurrent(3);
  EXPECT_EQ(view->LayersCurrent(), 1);
  view->Layers(1)->SetSelectable(false);
  view->SetLayersCurrent(0);
  view->SetLayersCurrent(3);
  EXPECT_EQ(view->LayersCurrent(), 0);
  view->SetLayersSelectConstrains(false);
  view->SetLayersCurrent(3);
  EXPECT_EQ(view->LayersCurrent(), 3);
}

// Clear keeps a single layer reset to visible, opaque and locked, with the current image's 8 x 6
// size filled with the background.
TEST(LayerStack, ClearLeavesOneResetLayer) {
  auto view = ViewWithLayers(3);
  view->Layers(0)->SetTransparency(10);
  view->Layers(0)->SetVisible(false);
  view->LayersClear();
  ASSERT_EQ(view->LayersCount(), 1);
  const TIELayer& layer = *view->CurrentLayer();
  EXPECT_TRUE(layer.Visible());
  EXPECT_EQ(layer.Transparency(), 255);
  EXPECT_TRUE(layer.Locked());
  EXPECT_FALSE(layer.VisibleBox());
  EXPECT_EQ(layer.Bitmap()->Width(), 8);
  EXPECT_EQ(layer.Bitmap()->Pixel24(7, 5), TColor2TRGB(kGrey));
}

// 720 is two whole turns and is stored as 0. 720.5 is kept as given, not reduced, and -90 stays
// negative.
TEST(LayerStack, RotateStoresWholeTurnsAsZero) {
  TLayerStack view;
  TIELayer& layer = *view.CurrentLayer();
  layer.SetRotate(720);
  EXPECT_EQ(layer.Rotate(), 0);
  layer.SetRotate(720.5);
  EXPECT_EQ(layer.Rotate(), 720.5);
  layer.SetRotate(-90);
  EXPECT_EQ(layer.Rotate(), -90);
}

// A listener gets false after the current image changes and true when the view is destroyed.
// Selecting the layer that is already current does not call it. Removing the current layer 0 makes
// the next layer current and notifies with its bitmap.
TEST(LayerStack, ListenersFollowTheCurrentImage) {
  auto view = ViewWithLayers(2);
  TIEBitmap* seen = nullptr;
  int calls = 0;
  bool destroyed = false;
  const int handle = view->RegisterBitmapChangeEvent([&](bool destroying) {
    if (destroying) destroyed = true;
    else seen = view->IEBitmap();
    ++calls;
  });
  view->SetLayersCurrent(0);
  EXPECT_EQ(seen, view->Layers(0)->Bitmap());
  view->SetLayersCurrent(0);  // already current: no call
  EXPECT_EQ(calls, 1);
  // This second listener is removed at once, so only the first one is still registered when the
  // view is destroyed.
  const int other = view->RegisterBitmapChangeEvent([&](bool) { ++calls; });
  view->RemoveBitmapChangeEvent(other);
  view->LayersRemove(0);
  EXPECT_EQ(seen, view->Layers(0)->Bitmap());
  (void)handle;
  view.reset();
  EXPECT_TRUE(destroyed);
}

// Zero, negative and NaN zoom values are ignored, and a huge one is clamped to kMaxZoom.
TEST(ViewDisplay, ZoomIsBounded) {
  auto view = ViewWithLayers(1, 100, 50);
  view->SetZoom(250);
  EXPECT_EQ(view->Zoom(), 250);
  for (double bad : {0.0, -5.0, std::nan("")}) {
    view->SetZoom(bad);
    EXPECT_EQ(view->Zoom(), 250);
  }
  view->SetZoom(1e12);
  EXPECT_EQ(view->Zoom(), kMaxZoom);
  // A wide document is held where its zoomed width still fits coordinates.
  view->IEBitmap()->Allocate(1 << 20, 1, ie1g);
  view->Update();
  view->SetZoom(kMaxZoom);
  EXPECT_LE(view->Zoom() / 100 * (1 << 20), double(1 << 30));
}

// 400 x 100 in a 200 x 200 view fits at zoom 50, giving 200 x 50 centred with y offset (200 - 50)
// / 2 = 75.
TEST(ViewDisplay, FitCentresTheShorterSide) {
  auto view = ViewWithLayers(1, 400, 100);
  view->SetViewSize(200, 200);
  view->Fit();
  EXPECT_EQ(view->Zoom(), 50);
  EXPECT_EQ(view->OffsetX(), 0);
  EXPECT_EQ(view->OffsetY(), 75);
}

TEST(ViewDisplay, PaintToDrawsTheZoomedDocument) {
  auto view = ViewWithLayers(1, 4, 2);
  view->IEBitmap()->SetPixel24(3, 1, TRGB{0, 0, 255});
  view->SetViewSize(10, 10);
  view->SetZoom(200);
  TIEBitmap screen;
  view->PaintTo(screen);
  ASSERT_EQ(screen.Width(), 10);
  // 8 x 4 centred: origin (1, 3); document pixel (3, 1) covers (7..8, 5..6).
  EXPECT_EQ(screen.Pixel24(7, 5), (TRGB{0, 0, 255}));
  EXPECT_EQ(screen.Pixel24(8, 6), (TRGB{0, 0, 255}));
  EXPECT_EQ(screen.Pixel24(1, 3), TColor2TRGB(clWhite));
  // The corners lie outside the centred 8 x 4 document, so they show the grey background.
  EXPECT_EQ(screen.Pixel24(0, 0), TColor2TRGB(kGrey));
  EXPECT_EQ(screen.Pixel24(9, 9), TColor2TRGB(kGrey));
}

TEST(ViewDisplay, TransparentPartsShowTheCheckerboardInsideTheDocumentOnly) {
  auto view = ViewWithLayers(1, 40, 20);
  TIEBitmap& alpha = *view->IEBitmap()->AlphaChannel();
  alpha.FillRect(20, 0, 39, 19, 0);  // the right half clear
  view->SetViewSize(60, 30);
  view->SetCheckerboard(true);
  TIEBitmap screen;
  view->PaintTo(screen);
  // 40 x 20 centred: origin (10, 5); the squares count from there, 8 screen pixels each.
  auto grey = [](uint8_t v) { return TRGB{v, v, v}; };
  // The opaque half is checked with a tolerance because the view paints it rather than copying it.
  const TRGB opaque = screen.Pixel24(15, 10);
  EXPECT_GE(opaque.r, 254);                                // the layer's own white where it is opaque
  EXPECT_EQ(screen.Pixel24(30, 5), grey(kCheckerLight));   // square (2, 0)
  EXPECT_EQ(screen.Pixel24(38, 5), grey(kCheckerDark));    // square (3, 0)
  EXPECT_EQ(screen.Pixel24(38, 13), grey(kCheckerLight));  // square (3, 1)
  EXPECT_EQ(screen.Pixel24(5, 5), TColor2TRGB(kGrey));     // around the document: the background
  EXPECT_EQ(screen.Pixel24(55, 12), TColor2TRGB(kGrey));
  view->SetCheckerboard(false);
  view->PaintTo(screen);
  EXPECT_EQ(screen.Pixel24(30, 5), TColor2TRGB(kGrey));
  EXPECT_EQ(screen.Pixel24(15, 10), opaque);
}

// Two full-size noise layers and a smaller stamped one at (-7, 20) are painted at three zooms.
// Each must match, byte for byte on every row, the result of rendering each layer in turn with
// RenderToTIEBitmap using that layer's DrawingInfo, transparency and operation, with no
// resampling.
TEST(ViewDisplay, PaintToInBandsMatchesLayerByLayerDrawing) {
  // Noise layers at a zoom whose rows repeat source rows across the band seam.
  auto noise = [](int w, int h, uint32_t seed) {
    auto b = std::make_unique<TIEBitmap>(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A linear congruential step; each seed gives a fixed noise pattern, so the comparison can
        // be repeated.
        seed = seed * 1664525u + 1013904223u;
        b->SetPixel24(x, y, TRGB{uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24)});
      }
    return b;
  };
  TLayerStack view;
  view.Layers(0)->SetBitmap(noise(97, 83, 1));
  view.LayersAdd(noise(97, 83, 2));
  view.LayersAdd(noise(40, 30, 3));
  view.Layers(2)->SetPosX(-7);
  view.Layers(2)->SetPosY(20);
  view.Layers(2)->SetOperation(TIERenderOperation::ielStamp);
  view.Layers(2)->SetTransparency(128);
  view.Layers(1)->SetTransparency(200);
  for (int y = 0; y < 83; ++y)
    for (int x = 0; x < 97; ++x) view.Layers(1)->Bitmap()->SetAlphaPixel(x, y, uint8_t(x * 2 + y));
  // Update is called after the layers and alpha are set, before any zoom is applied.
  view.Update();
  for (double zoom : {100.0, 137.0, 250.0}) {
    view.SetViewSize(300, 211);
    view.SetZoom(zoom);
    TIEBitmap screen;
    view.PaintTo(screen);

    TIEBitmap expected(300, 211, ie24RGB);
    expected.Fill(double(view.Background()));
    for (int i = 0; i < view.LayersCount(); ++i) {
      const TIELayerDrawingInfo& d = view.Layers(i)->DrawingInfo();
      RenderToTIEBitmap(*view.Layers(i)->Bitmap(), expected, nullptr, nullptr, d.XDst, d.YDst, d.WidthDst,
                        d.HeightDst, d.XSrc, d.YSrc, d.WidthSrc, d.HeightSrc, true, false,
                        view.Layers(i)->Transparency(), TResampleFilter::rfNone, view.Layers(i)->Operation());
    }
    for (int y = 0; y < 211; ++y)
      ASSERT_EQ(std::memcmp(screen.Scanline(y), expected.Scanline(y), 300 * 3), 0)
          << "zoom " << zoom << " row " << y;
  }
}

}  // namespace
}  // namespace murolux
