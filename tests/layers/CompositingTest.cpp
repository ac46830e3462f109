/*
 * Tests flattening and merging of a layer stack: how FlattenOntoWhite and LayersMergeAll size the
 * output from the layers' positions, how cropped, hidden, transparent and alpha-holed layers show,
 * and how LayersMerge and LayersMergeTo combine a range of layers into one. Each test builds a
 * stack with Document, which fills layer 0 of a grey-backed view, and stacks solid-colour layers
 * on it with AddLayer. Values are then read at chosen pixels. Expected colours follow the blend
 * table values from the blend tests, for example stamp of 200 over 100 giving 244.
 */
#include <gtest/gtest.h>

#include <memory>

#include "layers/Flatten.h"
#include "layers/TLayerStack.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;
using enum TIERenderOperation;

// The view background; it shows wherever a merge leaves no layer, and FlattenOntoWhite must put it
// back after drawing.
constexpr TColor kGrey = 0x808080;
TRGB Gray(int v) { return TRGB{uint8_t(v), uint8_t(v), uint8_t(v)}; }

// The colour goes through TRGB2TColor and then to double because Fill takes a double.
std::unique_ptr<TIEBitmap> Image(int w, int h, TRGB c) {
  auto b = std::make_unique<TIEBitmap>(w, h, ie24RGB);
  b->Fill(double(TRGB2TColor(c)));
  return b;
}

// Layer 0 of w x h in one colour, on a grey view with layers kept at their own sizes.
std::unique_ptr<TLayerStack> Document(int w, int h, TRGB c) {
  auto view = std::make_unique<TLayerStack>();
  view->SetBackground(kGrey);
  view->IEBitmap()->Allocate(w, h, ie24RGB);
  view->IEBitmap()->Fill(double(TRGB2TColor(c)));
  return view;
}

// LayersAdd takes ownership of the bitmap and returns the new layer's index, which is looked up to
// return the layer itself.
TIELayer& AddLayer(TLayerStack& view, int w, int h, TRGB c, int x = 0, int y = 0) {
  TIELayer& layer = *view.Layers(view.LayersAdd(Image(w, h, c)));
  layer.SetPosX(x);
  layer.SetPosY(y);
  return layer;
}

// Stamp of 200 over 100 is 244, so transparency 0 keeps 100, 255 gives 244, and 128 gives 100 +
// 144 * 128 / 256 = 172.
TEST(LayersDrawTo, StampOverTheLayerBelow) {
  for (int transparency : {0, 128, 255}) {
    auto view = Document(4, 4, Gray(10));
    AddLayer(*view, 4, 4, Gray(100));
    TIELayer& top = AddLayer(*view, 4, 4, Gray(200));
    top.SetOperation(ielStamp);
    top.SetTransparency(transparency);
    TIEBitmap out;
    FlattenOntoWhite(*view, out);
    ASSERT_EQ(out.Width(), 4);
    EXPECT_FALSE(out.HasAlphaChannel());
    EXPECT_EQ(view->Background(), kGrey);  // restored after the white drawing
    // The mixed value is the lower value plus the blended difference scaled by transparency / 256.
    const int expected = transparency == 0 ? 100 : transparency == 255 ? 244 : 100 + 144 * 128 / 256;
    EXPECT_EQ(out.Pixel24(2, 3), Gray(expected)) << transparency;
  }
}

// A 20 x 20 layer at x = -10 pushes the output to 110 wide, and every document x shifts right by
// 10.
TEST(LayersDrawTo, LayerStickingOutLeftWidensThePicture) {
  auto view = Document(100, 100, Gray(10));
  AddLayer(*view, 20, 20, Gray(200), -10, 0);
  TIEBitmap out;
  FlattenOntoWhite(*view, out);
  ASSERT_EQ(out.Width(), 110);
  ASSERT_EQ(out.Height(), 100);
  EXPECT_EQ(out.Pixel24(0, 0), Gray(200));
  EXPECT_EQ(out.Pixel24(9, 19), Gray(200));
  EXPECT_EQ(out.Pixel24(10, 0), Gray(200));  // the layer covers layer 0's first columns
  EXPECT_EQ(out.Pixel24(10, 20), Gray(10));  // layer 0 drawn at x = 10
  // Row 20 lies below the 20-row layer and column 0 is left of layer 0, so nothing covers it.
  EXPECT_EQ(out.Pixel24(0, 20), Gray(255));  // uncovered: white
  EXPECT_EQ(out.Pixel24(109, 99), Gray(10));
}

// A cropped 30 x 30 layer at (-5, -5) covers the whole 10 x 10 result but does not grow it.
TEST(LayersDrawTo, CroppedAndHiddenLayers) {
  auto view = Document(10, 10, Gray(10));
  TIELayer& cropped = AddLayer(*view, 30, 30, Gray(200), -5, -5);
  cropped.SetCropped(true);
  TIEBitmap out;
  FlattenOntoWhite(*view, out);
  EXPECT_EQ(out.Width(), 10);  // a cropped layer does not enlarge the output
  EXPECT_EQ(out.Height(), 10);
  EXPECT_EQ(out.Pixel24(0, 0), Gray(200));
  EXPECT_EQ(out.Pixel24(9, 9), Gray(200));

  auto hiddenView = Document(10, 10, Gray(10));
  AddLayer(*hiddenView, 5, 5, Gray(200), 8, 0).SetVisible(false);
  TIEBitmap out2;
  FlattenOntoWhite(*hiddenView, out2);
  // The hidden 5-wide layer at x = 8 reaches x = 13, which sets the width even though the layer is
  // not painted.
  EXPECT_EQ(out2.Width(), 13);  // still enlarges
  EXPECT_EQ(out2.Pixel24(9, 0), Gray(10));
  EXPECT_EQ(out2.Pixel24(12, 0), Gray(255));  // but is not drawn
}

// Clearing one alpha pixel of layer 0 lets the white under the flattened picture show there.
TEST(LayersDrawTo, TransparentLayerZeroShowsWhite) {
  auto view = Document(2, 1, Gray(10));
  TIEBitmap* alpha = view->IEBitmap()->AlphaChannel();
  alpha->SetPixel8(1, 0, 0);
  alpha->SetFull(false);
  TIEBitmap out;
  FlattenOntoWhite(*view, out);
  EXPECT_EQ(out.Pixel24(0, 0), Gray(10));
  EXPECT_EQ(out.Pixel24(1, 0), Gray(255));
}

// The lower layers are still drawn because the opaque layer covers only columns 2 and up and the
// holed layer is not fully opaque.
TEST(LayersDrawTo, OnlyLayersCoveredWhollyByOpaqueOnesAreLeftOut) {
  auto view = Document(4, 4, Gray(10));
  TIELayer& holed = AddLayer(*view, 4, 4, Gray(100));
  holed.Bitmap()->AlphaChannel()->SetPixel8(1, 1, 0);
  holed.Bitmap()->AlphaChannel()->SetFull(false);
  AddLayer(*view, 4, 4, Gray(200), 2, 0);  // opaque, but over part of the others only
  TIEBitmap out;
  FlattenOntoWhite(*view, out);
  EXPECT_EQ(out.Pixel24(1, 1), Gray(10));                   // through the hole
  // Once a layer has alpha, a 255 pixel is mixed as 255 / 256, so 10 + 90 * 255 / 256 gives 99
  // rather than 100.
  EXPECT_EQ(out.Pixel24(0, 0), Gray(10 + 90 * 255 / 256));  // alpha in use: mixed at 255
  EXPECT_EQ(out.Pixel24(2, 0), Gray(200));
}

// Layer 0 counts as hidden only when the layer above is normal, fully opaque and covers all of it.
// Transparency 254, a shift of one pixel, or stamp each make it drawn. The top layer is never
// hidden, and an index past the end gives false.
TEST(LayersDrawTo, LayerHiddenInDrawingOnlyUnderAnOpaqueLayerCoveringAllOfIt) {
  struct TCase {
    int Transparency, PosX;
    TIERenderOperation Operation;
    bool Hidden;
  };
  for (TCase c : {TCase{255, 0, ielNormal, true}, TCase{254, 0, ielNormal, false}, TCase{255, 1, ielNormal, false},
                  TCase{255, 0, ielStamp, false}}) {
    auto view = Document(4, 4, Gray(10));
    TIELayer& top = AddLayer(*view, 4, 4, Gray(100), c.PosX);
    top.SetTransparency(c.Transparency);
    top.SetOperation(c.Operation);
    EXPECT_EQ(view->LayerHiddenInDrawing(0), c.Hidden) << c.Transparency << " " << c.PosX;
    EXPECT_FALSE(view->LayerHiddenInDrawing(1));
    EXPECT_FALSE(view->LayerHiddenInDrawing(2));  // no such layer
  }
}

// The merged layer keeps layer 0's 100 x 100 box and position, and the current layer index moves
// to it.
TEST(LayersMerge, UpperLayerIntoLayerZero) {
  auto view = Document(100, 100, Gray(10));
  AddLayer(*view, 50, 50, Gray(200), 20, 20);
  view->LayersMerge(0, 1, true);
  ASSERT_EQ(view->LayersCount(), 1);
  const TIEBitmap& merged = *view->Layers(0)->Bitmap();
  EXPECT_EQ(merged.Width(), 100);
  EXPECT_EQ(view->Layers(0)->PosX(), 0);
  EXPECT_EQ(merged.Pixel24(20, 20), Gray(200));
  EXPECT_EQ(merged.Pixel24(19, 19), Gray(10));
  EXPECT_FALSE(merged.HasAlphaChannel());  // opaque layers covering all give no alpha
  EXPECT_EQ(view->LayersCurrent(), 0);
}

// The layers span x 10..70 and y 20..80, so the merged layer is 60 x 60 at (10, 20). Merged (15,
// 15) is document (25, 35), inside both layers, and merged (55, 5) is document (65, 25), inside
// layer 1 only. Corners outside both layers get alpha 0 and the background colour.
TEST(LayersMerge, TwoOffsetLayersLeaveTransparentCorners) {
  auto view = Document(100, 100, Gray(10));
  AddLayer(*view, 50, 50, Gray(100), 20, 20);
  AddLayer(*view, 50, 50, Gray(200), 10, 30);
  view->LayersMerge(1, 2, true);
  ASSERT_EQ(view->LayersCount(), 2);
  const TIELayer& merged = *view->Layers(1);
  EXPECT_EQ(merged.PosX(), 10);
  EXPECT_EQ(merged.PosY(), 20);
  const TIEBitmap& b = *merged.Bitmap();
  ASSERT_EQ(b.Width(), 60);
  ASSERT_EQ(b.Height(), 60);
  ASSERT_TRUE(b.HasAlphaChannel());
  const TIEBitmap& a = *b.AlphaChannelIfAny();
  EXPECT_EQ(a.Pixel8(0, 0), 0);  // neither layer
  EXPECT_EQ(a.Pixel8(59, 59), 0);
  EXPECT_EQ(b.Pixel24(0, 0), TColor2TRGB(kGrey));
  EXPECT_EQ(b.Pixel24(15, 15), Gray(200));  // both: the upper one, opaque
  EXPECT_EQ(a.Pixel8(15, 15), 255);
  EXPECT_EQ(b.Pixel24(55, 5), Gray(100));  // the lower one only
}

// Merging 1 with 3 puts the result at index 1 and removes layer 3. The layer between them is not
// included and keeps its place at index 2. Layer 3 has transparency 0, so the merged pixel stays
// 100.
TEST(LayersMerge, SelectedLayersMergeAndOthersStayInPlace) {
  auto view = Document(4, 4, Gray(10));
  AddLayer(*view, 4, 4, Gray(100));
  const TIELayer& between = AddLayer(*view, 4, 4, Gray(150));
  AddLayer(*view, 4, 4, Gray(200)).SetTransparency(0);
  view->LayersMerge(1, 3, true);
  ASSERT_EQ(view->LayersCount(), 3);
  EXPECT_EQ(view->Layers(2), &between);
  EXPECT_EQ(view->Layers(1)->Bitmap()->Pixel24(0, 0), Gray(100));
  EXPECT_EQ(view->LayersCurrent(), 1);
  // Without removal the upper layer stays above the merged one.
  view->LayersMerge(1, 2, false);
  EXPECT_EQ(view->LayersCount(), 3);
  EXPECT_EQ(view->Layers(1)->Bitmap()->Pixel24(0, 0), Gray(150));
  // A layer merged with itself is not removed.
  view->LayersMerge(2, 2, true);
  EXPECT_EQ(view->LayersCount(), 3);
}

// Where both layers are fully transparent the alpha is 0, but the colour is still stamp of 200
// over 10, that is 10 + 2 * 200 - 256 = 154, not the background.
TEST(LayersMerge, TransparentEverywhereTakesTheBlendedColour) {
  auto view = Document(2, 2, Gray(10));
  view->Layers(0)->SetTransparency(0);
  AddLayer(*view, 2, 2, Gray(200)).SetTransparency(0);
  view->Layers(1)->SetOperation(ielStamp);
  TIEBitmap out;
  view->LayersMergeTo(0, 1, out);
  ASSERT_TRUE(out.HasAlphaChannel());
  EXPECT_EQ(out.AlphaChannelIfAny()->Pixel8(1, 1), 0);
  EXPECT_EQ(out.Pixel24(1, 1), Gray(10 + 400 - 256));
}

// An 8-bit gray layer must be converted to RGB before blending, so gray 60 comes out as 60 in
// every channel.
TEST(LayersMerge, OtherFormatsAreConvertedNotReadAsBits) {
  auto view = Document(4, 1, Gray(10));
  auto gray = std::make_unique<TIEBitmap>(4, 1, ie8g);
  for (int x = 0; x < 4; ++x) gray->SetPixel8(x, 0, uint8_t(60 + x));
  view->LayersAdd(std::move(gray));
  view->LayersMerge(0, 1, true);
  const TIEBitmap& merged = *view->Layers(0)->Bitmap();
  for (int x = 0; x < 4; ++x) EXPECT_EQ(merged.Pixel24(x, 0), Gray(60 + x));
}

// Merging a layer that sticks out left moves layer 0 to x = -2, so the flattened picture is the
// same width and row 5 matches pixel for pixel.
TEST(LayersMerge, LayerStickingOutLeftOfLayerZeroKeepsItsPlace) {
  auto view = Document(10, 10, Gray(10));
  AddLayer(*view, 4, 4, Gray(200), -2, 0);
  TIEBitmap before;
  FlattenOntoWhite(*view, before);
  view->LayersMerge(0, 1, true);
  EXPECT_EQ(view->Layers(0)->PosX(), -2);
  TIEBitmap after;
  FlattenOntoWhite(*view, after);
  ASSERT_EQ(after.Width(), before.Width());
  for (int x = 0; x < after.Width(); ++x) EXPECT_EQ(after.Pixel24(x, 5), before.Pixel24(x, 5)) << x;
}

// Layer 1 has transparency 0, so (1, 1) keeps layer 0's 10, and the hidden layer adds nothing. The
// 1 x 2 layer at x = 3 widens the picture to 4. Point (3, 2) lies below it and outside layer 0, so
// it gets the view background rather than white, and the flat result has no alpha.
TEST(LayersMergeAll, FlattensVisibleLayersOverTheBackground) {
  auto view = Document(3, 3, Gray(10));
  AddLayer(*view, 3, 3, Gray(200)).SetTransparency(0);
  AddLayer(*view, 3, 3, Gray(90)).SetVisible(false);
  AddLayer(*view, 1, 2, Gray(50), 3, 0);  // at least two pixels one way, or it is not drawn
  view->LayersMergeAll();
  ASSERT_EQ(view->LayersCount(), 1);
  const TIEBitmap& flat = *view->IEBitmap();
  EXPECT_EQ(flat.Width(), 4);
  EXPECT_EQ(flat.Pixel24(1, 1), Gray(10));
  EXPECT_EQ(flat.Pixel24(3, 0), Gray(50));
  EXPECT_EQ(flat.Pixel24(3, 2), TColor2TRGB(kGrey));
  EXPECT_FALSE(flat.HasAlphaChannel());
}

// A layer at x = 2 000 000 000 gives an extent over the size limit, so LayersMergeAll leaves both
// layers untouched.
TEST(LayersMergeAll, StackThatCannotBeDrawnOutIsKept) {
  auto view = Document(3, 3, Gray(10));
  AddLayer(*view, 3, 3, Gray(200), 2000000000, 0);  // the extent passes the size limit
  view->LayersMergeAll();
  ASSERT_EQ(view->LayersCount(), 2);
  EXPECT_EQ(view->Layers(0)->Bitmap()->Pixel24(1, 1), Gray(10));
  EXPECT_EQ(view->Layers(1)->PosX(), 2000000000);
}

}  // namespace
}  // namespace murolux
