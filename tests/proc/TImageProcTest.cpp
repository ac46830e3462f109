/*
 * Tests the image-processing engine through a bare bitmap or through a layer stack with an engine
 * attached. Each command passes a frame: a pixel-format gate that converts to an accepted format
 * or refuses, an undo snapshot, clipping to the selection, and progress and finish events. The
 * tests check each part by its visible effect on pixels, formats, captions and counters. Undo
 * entries are read back newest first through UndoCaptions. The clipboard tests compare the
 * standard 24-bit picture with the raw copy kept in the source format.
 */
#include "proc/TImageProc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image/TIEBitmap.h"
#include "image/TIEMask.h"
#include "layers/TLayerStack.h"
#include "proc/PosterConversion.h"
#include "tests/proc/ProcTestImages.h"
#include "tests/proc/StackWithEngine.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;
using testing::TStackWithEngine;

// Blur's gate turns 1-bit grey into 8-bit grey, and palette or 32-bit images into 24-bit. With
// auto conversion off, the bitmap keeps its format, nothing runs and no finish event fires.
TEST(ImageProcFrame, GateConvertsToTheFirstAcceptedCandidateOrRefuses) {
  struct Case {
    TIEPixelFormat from, expected;
    bool autoConvert;
  };
  for (Case c : {Case{ie1g, ie8g, true}, Case{ie8p, ie24RGB, true}, Case{ie32RGB, ie24RGB, true},
                 Case{ie1g, ie1g, false}, Case{ie8p, ie8p, false}}) {
    TIEBitmap bmp(8, 8, c.from);
    TImageProc proc(bmp);
    proc.SetAutoConvertFormat(c.autoConvert);
    int finished = 0;
    proc.SetOnFinishWork([&] { ++finished; });
    proc.Blur(1);
    EXPECT_EQ(bmp.PixelFormat(), c.expected) << PixelFormatName(c.from);
    EXPECT_EQ(finished, c.autoConvert ? 1 : 0);  // a refused gate raises no event
  }
}

// Blur snapshots the 32-bit image before its gate converts it, so undo brings back ie32RGB.
// ConvertTo snapshots only after its gate has made the image 24-bit, so its undo leaves ie24RGB.
// Captions carry the arguments, and Blur's has two decimals.
TEST(ImageProcFrame, SnapshotIsTakenBeforeTheGateForBlurAndAfterItForConvertTo) {
  TIEBitmap bmp(8, 8, ie32RGB);
  TImageProc proc(bmp);
  proc.SetAutoUndo(true);
  proc.SetUndoLimit(5);
  proc.Blur(1);
  ASSERT_EQ(proc.UndoCount(), 1);
  EXPECT_EQ(proc.UndoCaptions(0), "Blur 1.00");
  proc.Undo();
  EXPECT_EQ(bmp.PixelFormat(), ie32RGB);

  TIEBitmap other(8, 8, ie32RGB);
  TImageProc converter(other);
  converter.SetAutoUndo(true);
  converter.ConvertTo(12, TIEDitherMethod::ieOrdered);
  EXPECT_EQ(converter.UndoCaptions(0), "ConvertTo 12");
  converter.Undo();
  EXPECT_EQ(other.PixelFormat(), ie24RGB);
}

TEST(ImageProcFrame, ConvertToAbove1024ColoursChangesNothingButCompletesTheFrame) {
  TIEBitmap bmp(6, 6, ie24RGB);
  testing::FillRandomBytes(bmp, 8);
  TIEBitmap before(bmp);
  TImageProc proc(bmp);
  proc.SetAutoUndo(true);
  std::vector<int> progress;
  int finished = 0;
  proc.SetOnProgress([&](int p) { progress.push_back(p); });
  proc.SetOnFinishWork([&] { ++finished; });
  // 1025 is one past the limit in the test's name, so the pixels stay as they were. The call still
  // records an undo entry, fires one finish event and ends its progress at 100.
  proc.ConvertTo(1025, TIEDitherMethod::ieOrdered);
  // Each row of 6 pixels at 3 bytes is 18 bytes, compared byte for byte with the copy.
  for (int y = 0; y < 6; ++y) ASSERT_EQ(0, std::memcmp(bmp.Scanline(y), before.Scanline(y), 18));
  EXPECT_EQ(proc.UndoCaptions(0), "ConvertTo 1025");
  EXPECT_EQ(finished, 1);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
}

TEST(ImageProcFrame, SelectionBoxIsProcessedAndNothingOutsideChanges) {
  TStackWithEngine view;
  TIEBitmap& bmp = *view.IEBitmap();
  bmp.Allocate(40, 40, ie24RGB);
  testing::FillRandomBytes(bmp, 11);
  TIEBitmap before(bmp);
  auto mask = std::make_shared<TIEMask>();
  // The mask selects columns 5..14 and rows 7..26: a 10 x 20 box of 200 pixels.
  ASSERT_TRUE(mask->AllocateBits(40, 40, 8));
  for (int y = 7; y < 27; ++y)
    for (int x = 5; x < 15; ++x) mask->SetPixel(x, y, 255);
  mask->SyncRect();
  view.SetSelectionMask(mask);

  view.Proc().Blur(2);
  int changedInside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 5 && x < 15 && y >= 7 && y < 27;
      // Every pixel outside the box must match the copy exactly; inside, only a count of changed
      // pixels is kept.
      if (!inside) ASSERT_EQ(bmp.Pixel24(x, y), before.Pixel24(x, y)) << x << "," << y;
      else changedInside += !(bmp.Pixel24(x, y) == before.Pixel24(x, y));
    }
  // More than 150 of the box's 200 pixels must differ after the blur.
  EXPECT_GT(changedInside, 150);
}

TEST(ImageProcFrame, EngineFollowsTheCurrentLayer) {
  TStackWithEngine view;
  view.IEBitmap()->Allocate(6, 6, ie24RGB);
  view.IEBitmap()->Fill(RGBToColor(200, 0, 0));
  // Two layers are created above the red image, and the engine then works on whichever layer is
  // current.
  view.LayersCreateFromSelection();
  view.LayersCreateFromSelection();
  view.SetLayersCurrent(2);
  // TRGB lists blue first (see the cut test), so red 200 is {0, 0, 200}. A hue shift of 180 turns
  // it into cyan, {200, 200, 0}, on layer 2 only, while layers 0 and 1 stay red.
  view.Proc().HSLvar(180, 0, 0);
  EXPECT_EQ(view.Layers(2)->Bitmap()->Pixel24(1, 1), (TRGB{200, 200, 0}));
  EXPECT_EQ(view.Layers(1)->Bitmap()->Pixel24(1, 1), (TRGB{0, 0, 200}));
  EXPECT_EQ(view.Layers(0)->Bitmap()->Pixel24(1, 1), (TRGB{0, 0, 200}));
}

TEST(ImageProcFrame, EngineOutlivingItsViewFallsBackToItsOwnBitmapAndBackground) {
  auto view = std::make_unique<TLayerStack>();
  view->SetBackground(RGBToColor(128, 128, 128));
  TImageProc proc(*view);
  // While the view lives, the engine hands background changes to it.
  proc.SetBackground(RGBToColor(9, 9, 9));  // goes to the view
  EXPECT_EQ(view->Background(), RGBToColor(9, 9, 9));
  view.reset();
  // Once the view is destroyed the engine detaches: it has no layer stack, an empty bitmap of its
  // own and a background of 0, and Blur then has nothing to work on.
  EXPECT_EQ(proc.AttachedLayerStack(), nullptr);
  ASSERT_NE(proc.AttachedIEBitmap(), nullptr);
  EXPECT_TRUE(proc.AttachedIEBitmap()->IsEmpty());
  EXPECT_EQ(proc.Background(), 0u);
  proc.Blur(2);  // an empty image: nothing to do, nothing to crash on
}

TEST(UndoRedo, LimitKeepsTheNewestAndZeroOrNegativeSavesNothing) {
  TIEBitmap bmp(4, 4, ie24RGB);
  TImageProc proc(bmp);
  proc.SetAutoUndo(true);
  proc.SetUndoLimit(25);
  for (int i = 0; i < 30; ++i) proc.HSLvar(i, 0, 0);
  // With a limit of 25 and 30 hue steps, the five oldest are dropped: index 0 holds i = 29 and
  // index 24 holds i = 29 - 24 = 5. Indices 25 and -1 give an empty caption.
  EXPECT_EQ(proc.UndoCount(), 25);
  EXPECT_EQ(proc.UndoCaptions(0), "HSLvar 29, 0, 0");
  EXPECT_EQ(proc.UndoCaptions(24), "HSLvar 5, 0, 0");
  EXPECT_EQ(proc.UndoCaptions(25), "");
  EXPECT_EQ(proc.UndoCaptions(-1), "");

  // After the limit drops to 3, one more save leaves 3 entries: the flip at index 0, then the two
  // newest hue steps.
  proc.SetUndoLimit(3);
  proc.Flip(TFlipDir::fdVertical);
  EXPECT_EQ(proc.UndoCount(), 3);
  EXPECT_EQ(proc.UndoCaptions(1), "HSLvar 29, 0, 0");

  // A limit of 0 or below stores nothing and fires no save event.
  for (int limit : {0, -4}) {
    TImageProc none(bmp);
    none.SetAutoUndo(true);
    none.SetUndoLimit(limit);
    int saves = 0;
    none.SetOnSaveUndo([&](TIEUndoSource) { ++saves; });
    none.Flip(TFlipDir::fdVertical);
    EXPECT_EQ(none.UndoCount(), 0);
    EXPECT_EQ(saves, 0);
  }
}

TEST(UndoRedo, OnePixelWideImageGetsNoSnapshotButIsProcessed) {
  TIEBitmap bmp(1, 5, ie8g);
  bmp.SetPixel8(0, 0, 9);
  TImageProc proc(bmp);
  proc.SetAutoUndo(true);
  proc.SetUndoLimit(5);
  // A 1 x 5 image keeps no undo entry, yet the flip still moves the value 9 from row 0 to row 4.
  proc.Flip(TFlipDir::fdVertical);
  EXPECT_EQ(proc.UndoCount(), 0);
  EXPECT_EQ(bmp.Pixel8(0, 4), 9);
}

// A converted document: layer 1 blurred and reduced, layer 2 its stamped copy.
void MakeConvertedDocument(TStackWithEngine& view) {
  view.IEBitmap()->Allocate(8, 8, ie24RGB);
  testing::FillRandomBytes(*view.IEBitmap(), 4);
  // A limit of 25 leaves room for both entries the conversion records.
  view.Proc().SetUndoLimit(25);
  StartConversion(view.Proc(), TPosterOptions{3, 1, 0, false});
}

std::vector<uint8_t> Bytes(const TIEBitmap& b) {
  std::vector<uint8_t> out;
  // Only each row's first RowLen bytes are taken, so two bitmaps compare by their pixel rows
  // alone.
  for (int y = 0; y < b.Height(); ++y) out.insert(out.end(), b.Scanline(y), b.Scanline(y) + b.RowLen());
  return out;
}

TEST(UndoRedo, UndoThenRedoPutsEveryLayerBack) {
  TStackWithEngine view;
  MakeConvertedDocument(view);
  TImageProc& proc = view.Proc();
  // The conversion records two entries, both for layer 1; undo and redo rewrite that layer and
  // leave layer 2 alone.
  ASSERT_EQ(view.LayersCurrent(), 2);
  ASSERT_EQ(proc.UndoCount(), 2);
  const auto converted = Bytes(*view.Layers(1)->Bitmap());
  const auto top = Bytes(*view.Layers(2)->Bitmap());

  ASSERT_TRUE(proc.UndoStep());  // back to layer 1 before the colour reduction
  const auto blurred = Bytes(*view.Layers(1)->Bitmap());
  EXPECT_NE(blurred, converted);
  EXPECT_EQ(Bytes(*view.Layers(2)->Bitmap()), top);
  EXPECT_EQ(proc.UndoCount(), 1);
  EXPECT_EQ(proc.RedoCount(), 1);

  ASSERT_TRUE(proc.RedoStep());  // the reduction again, in layer 1
  EXPECT_EQ(Bytes(*view.Layers(1)->Bitmap()), converted);
  EXPECT_EQ(Bytes(*view.Layers(2)->Bitmap()), top);
  EXPECT_EQ(proc.RedoCount(), 0);
  EXPECT_EQ(proc.UndoCount(), 2);

  ASSERT_TRUE(proc.UndoStep());
  ASSERT_TRUE(proc.UndoStep());  // and the blur
  // With both entries undone, layer 1 matches layer 0, the photo it started from, and nothing is
  // left to undo.
  EXPECT_EQ(Bytes(*view.Layers(1)->Bitmap()), Bytes(*view.Layers(0)->Bitmap()));
  EXPECT_FALSE(proc.UndoStep());
  EXPECT_EQ(proc.RedoCount(), 2);
}

TEST(UndoRedo, SnapshotOfADeletedLayerIsDroppedNotWrittenElsewhere) {
  TStackWithEngine view;
  MakeConvertedDocument(view);
  TImageProc& proc = view.Proc();
  view.LayersRemove(1);  // the layer both snapshots came from
  ASSERT_EQ(view.LayersCount(), 2);
  const auto bottom = Bytes(*view.Layers(0)->Bitmap());
  const auto top = Bytes(*view.Layers(1)->Bitmap());
  // Removing layer 1 leaves both entries without their layer. UndoAt(0, true) fails, drops that
  // entry and records no redo. UndoStep then drops the other, and both remaining layers stay byte
  // for byte as they were.
  EXPECT_FALSE(proc.UndoAt(0, true));
  EXPECT_EQ(proc.UndoCount(), 1);
  EXPECT_EQ(proc.RedoCount(), 0);
  EXPECT_FALSE(proc.UndoStep());
  EXPECT_EQ(proc.UndoCount(), 0);
  EXPECT_EQ(Bytes(*view.Layers(0)->Bitmap()), bottom);
  EXPECT_EQ(Bytes(*view.Layers(1)->Bitmap()), top);
}

TEST(UndoRedo, PrimitivesKeepTheirEntriesAndAutoRedoSnapshotsTheRestoredLayer) {
  TIEBitmap bmp(4, 4, ie8g);
  bmp.Fill(10);
  TImageProc proc(bmp);
  proc.SetAutoUndo(true);
  proc.SetUndoLimit(5);
  // The fill of 10 is what the entry holds.
  proc.Blur(0);  // no pixel changes, but an entry
  EXPECT_EQ(proc.UndoCaptions(0), "Blur 0.00");
  bmp.Fill(77);
  // With false, the entry is restored but kept, and no redo is recorded.
  EXPECT_TRUE(proc.UndoAt(0, false));
  EXPECT_EQ(bmp.Pixel8(0, 0), 10);
  EXPECT_EQ(proc.UndoCount(), 1);
  EXPECT_EQ(proc.RedoCount(), 0);
  bmp.Fill(55);
  // With true, the current fill of 55 is first snapshotted as an image redo entry, so Redo brings
  // 55 back.
  EXPECT_TRUE(proc.UndoAt(0, true));
  ASSERT_EQ(proc.RedoCount(), 1);
  EXPECT_EQ(proc.RedoPeekAt(0), TIEUndoSource::ieuImage);
  EXPECT_TRUE(proc.Redo());
  EXPECT_EQ(bmp.Pixel8(0, 0), 55);
  // Index 3 is past the single entry, so the call fails.
  EXPECT_FALSE(proc.UndoAt(3, false));
}

TEST(UndoRedo, UndoRectCopiesTheClippedRectangleWhateverTheCorners) {
  TIEBitmap bmp(6, 4, ie8g);
  bmp.Fill(10);
  TImageProc proc(bmp);
  proc.SetAutoUndo(true);
  proc.SetUndoLimit(5);
  proc.Blur(0);
  struct Case {
    int x1, y1, x2, y2;
    int restored;  // pixels back at 10
  } cases[] = {
      {4, 2, 1, 1, 8},                                   // corners swapped: columns 1..4, rows 1..2
      {-3, -3, 0, 0, 1},                                 // partly outside
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 24},  // far beyond every edge
      {7, 0, 9, 3, 0},                                   // wholly outside
  };
  for (const Case& c : cases) {
    bmp.Fill(99);
    // UndoRect copies the snapshot (all 10) over a fill of 99. Corners are inclusive, put in order
    // and clipped to the 6 x 4 image: swapped corners cover 4 x 2 = 8 pixels, (-3,-3)..(0,0) clips
    // to one pixel, the extreme ints cover all 24, and columns 7..9 lie wholly outside.
    proc.UndoRect(c.x1, c.y1, c.x2, c.y2);
    int restored = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) restored += bmp.Pixel8(x, y) == 10;
    EXPECT_EQ(restored, c.restored) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

}  // namespace
}  // namespace murolux

namespace murolux {
namespace {

TEST(ClipboardPicture, WholeImageWithoutSelectionAndOtherFormatsAs24Bit) {
  TIEBitmap bmp(5, 3, TIEPixelFormat::ie16g);
  TImageProc proc(bmp);
  proc.SetAutoUndo(true);
  // With nothing selected, the copy takes the whole 5 x 3 image as a 24-bit standard picture plus
  // a raw copy still in ie16g.
  auto picture = proc.SelCopyToClip(true);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Standard->PixelFormat(), TIEPixelFormat::ie24RGB);
  EXPECT_EQ(picture->Raw->PixelFormat(), TIEPixelFormat::ie16g);
  EXPECT_EQ(picture->Standard->Width(), 5);
  // Cutting needs a selection, so it returns nothing and adds no entry; an empty bitmap cannot be
  // copied at all.
  EXPECT_FALSE(proc.SelCutToClip(true));  // nothing selected: nothing cut
  EXPECT_EQ(proc.UndoCount(), 0);
  TIEBitmap empty;
  EXPECT_FALSE(TImageProc(empty).CopyToClipboard(false));
}

TEST(ClipboardPicture, CutTakesTheSelectedPixelsAndClearsThemToTheBackground) {
  testing::TStackWithEngine view;
  view.SetBackground(RGBToColor(1, 2, 3));
  TIEBitmap& bmp = *view.IEBitmap();
  bmp.Allocate(10, 10, TIEPixelFormat::ie24RGB);
  bmp.Fill(RGBToColor(200, 100, 50));
  auto mask = std::make_shared<TIEMask>();
  ASSERT_TRUE(mask->AllocateBits(10, 10, 1));
  mask->SetPixel(2, 3, 255);
  mask->SetPixel(4, 3, 255);  // box 3 x 1 with an unselected middle pixel
  mask->SyncRect();
  view.SetSelectionMask(mask);
  view.Proc().SetUndoLimit(5);

  // The picture covers the selection's bounding box, columns 2..4 of row 3, and a 24-bit source
  // gives it no raw copy. Its unselected middle pixel is filled with the background, {3, 2, 1}
  // blue first. In the image only the two selected pixels are cleared, and the middle keeps its
  // colour.
  auto picture = view.Proc().SelCutToClip(false);
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->Raw);
  ASSERT_EQ(picture->Standard->Width(), 3);
  ASSERT_EQ(picture->Standard->Height(), 1);
  EXPECT_EQ(picture->Standard->Pixel24(0, 0), (TRGB{50, 100, 200}));
  EXPECT_EQ(picture->Standard->Pixel24(1, 0), (TRGB{3, 2, 1}));
  EXPECT_EQ(bmp.Pixel24(2, 3), (TRGB{3, 2, 1}));
  EXPECT_EQ(bmp.Pixel24(3, 3), (TRGB{50, 100, 200}));
  EXPECT_EQ(view.Proc().UndoCaptions(0), "SelCutToClip");
}

}  // namespace
}  // namespace murolux
