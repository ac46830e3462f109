// One command, one undo step: groups of snapshots over the whole layer stack.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "image/TIEMask.h"
#include "layers/TLayerStack.h"
#include "proc/PosterConversion.h"
#include "proc/TImageProc.h"
#include "tests/proc/ProcTestImages.h"
#include "tests/proc/StackWithEngine.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;
using testing::TStackWithEngine;

// Everything undo must give back of a layer: identity, settings and image.
struct TLayerState {
  // Identity, size, settings and raw row bytes of one layer; the defaulted == lets whole document
  // states be compared.
  TIEGUID Id;
  int Width, Height, Transparency, PosX;
  TIERenderOperation Operation;
  std::vector<uint8_t> Pixels;
  bool operator==(const TLayerState&) const = default;
};

struct TDocState {
  // Every layer bottom to top, the current index and whether a selection exists.
  std::vector<TLayerState> Layers;
  int Current;
  bool Selected;
  bool operator==(const TDocState&) const = default;
};

TDocState StateOf(const TStackWithEngine& view) {
  TDocState doc{{}, view.LayersCurrent(), view.Selected()};
  for (int i = 0; i < view.LayersCount(); ++i) {
    const TIELayer& l = *view.Layers(i);
    const TIEBitmap& b = *l.Bitmap();
    TLayerState s{l.GUID(), b.Width(), b.Height(), l.Transparency(), l.PosX(), l.Operation(), {}};
    for (int y = 0; y < b.Height(); ++y)
      s.Pixels.insert(s.Pixels.end(), b.Scanline(y), b.Scanline(y) + b.RowLen());
    doc.Layers.push_back(std::move(s));
  }
  return doc;
}

// A photo of 7 x 5 converted into the three-layer poster, each command one group.
void MakeConvertedDocument(TStackWithEngine& view) {
  view.IEBitmap()->Allocate(7, 5, ie24RGB);
  testing::FillPhotoLike(*view.IEBitmap(), 3);
  TImageProc& proc = view.Proc();
  proc.SetUndoLimit(25);
  // The group closes when the function returns, so the whole conversion is one step. Its third
  // argument, 1, is the caller's state stored with that step; undoing the step hands the value
  // back.
  TUndoGroup group(proc, "Start Conversion", 1);
  StartConversion(view.Proc(), TPosterOptions{3, 1, 40, false});
}

TEST(UndoGroup, EachCommandIsUndoneAndRedoneWholeOnEveryLayer) {
  struct Case {
    const char* caption;
    void (*command)(TStackWithEngine&);
  } cases[] = {
      {"Rotate 90 CW",
       [](TStackWithEngine& v) {
         // Rotating each layer in turn changes the current layer and every bitmap's size, all
         // inside one group.
         for (int i = 0; i < v.LayersCount(); ++i) {
           v.SetLayersCurrent(i);
           v.Proc().Rotate(-90, false, TIEAntialiasMode::ierFast);
         }
       }},
      {"Randomize",
       [](TStackWithEngine& v) {
         Randomize(v.Proc(), TRandomShifts{70, 30});
       }},
      {"Contrast", [](TStackWithEngine& v) { v.Layers(2)->SetTransparency(200); }},
      {"Delete Layer", [](TStackWithEngine& v) { v.LayersRemove(1); }},
      {"Merge Layers", [](TStackWithEngine& v) { v.LayersMerge(1, 2, true); }},
      {"Flatten Image", [](TStackWithEngine& v) { v.LayersMergeAll(); }},
      {"Paste", [](TStackWithEngine& v) { v.LayersAdd(TIEBitmap(3, 2, ie24RGB)); }},
  };
  // Each case starts from a fresh converted document. Undo must restore the whole TDocState, redo
  // must reach the state after the command, and a second undo must match the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TStackWithEngine view;
    MakeConvertedDocument(view);
    TImageProc& proc = view.Proc();
    const TDocState before = StateOf(view);
    {
      TUndoGroup group(proc, c.caption);
      c.command(view);
    }
    const TDocState after = StateOf(view);
    ASSERT_NE(after, before);
    ASSERT_EQ(proc.UndoCount(), 2);  // the conversion and this command
    EXPECT_EQ(proc.UndoCaptions(0), c.caption);

    ASSERT_TRUE(proc.UndoStep());
    EXPECT_EQ(StateOf(view), before);
    // After undo, the view's bitmap and the engine's attached bitmap are the same object.
    EXPECT_EQ(view.IEBitmap(), proc.AttachedIEBitmap());  // the engine follows the restored layer
    EXPECT_EQ(proc.RedoCaptions(0), c.caption);

    ASSERT_TRUE(proc.RedoStep());
    EXPECT_EQ(StateOf(view), after);
    ASSERT_TRUE(proc.UndoStep());
    EXPECT_EQ(StateOf(view), before);
  }
}

TEST(UndoGroup, UndoOfTheConversionReturnsToThePhotoAndGivesBackTheCallersState) {
  TStackWithEngine view;
  view.IEBitmap()->Allocate(7, 5, ie24RGB);
  testing::FillPhotoLike(*view.IEBitmap(), 3);
  const TDocState photo = StateOf(view);
  // Same size and seed as above, so the refilled photo equals the saved one.
  MakeConvertedDocument(view);  // refills the same photo, then converts
  const TDocState converted = StateOf(view);
  ASSERT_EQ(view.LayersCount(), 3);
  TImageProc& proc = view.Proc();

  // UndoStep takes the caller's current state, 2, and returns the state stored with the
  // conversion's group, 1. It keeps 2 for redo, which hands it back.
  int state = 2;  // the caller's state while converted
  ASSERT_TRUE(proc.UndoStep(&state));
  EXPECT_EQ(state, 1);
  EXPECT_EQ(StateOf(view).Layers[0].Pixels, photo.Layers[0].Pixels);
  // The conversion was the only step, and undoing it leaves a single layer.
  EXPECT_EQ(view.LayersCount(), 1);
  EXPECT_FALSE(proc.CanUndo());
  ASSERT_TRUE(proc.RedoStep(&state));
  EXPECT_EQ(state, 2);
  EXPECT_EQ(StateOf(view), converted);
}

TEST(UndoGroup, SelectionIsPartOfTheStep) {
  TStackWithEngine view;
  MakeConvertedDocument(view);
  TImageProc& proc = view.Proc();
  {
    // Setting a selection mask inside a group makes a step of its own.
    TUndoGroup group(proc, "Select All");
    auto mask = std::make_shared<TIEMask>();
    ASSERT_TRUE(mask->AllocateBits(7, 5, 8));
    mask->Fill(255);
    mask->SetX1(0), mask->SetY1(0), mask->SetX2(6), mask->SetY2(4);
    view.SetSelectionMask(mask);
  }
  ASSERT_TRUE(view.Selected());
  ASSERT_TRUE(proc.UndoStep());
  EXPECT_FALSE(view.Selected());
  ASSERT_TRUE(proc.RedoStep());
  EXPECT_TRUE(view.Selected());
}

TEST(UndoGroup, AGroupThatChangesNothingLeavesNoStepAndCostsNoOldOne) {
  TStackWithEngine view;
  MakeConvertedDocument(view);
  TImageProc& proc = view.Proc();
  proc.SetUndoLimit(1);
  {
    TUndoGroup group(proc, "Contrast");
    // Setting the transparency to its own value changes nothing. The group therefore adds no step,
    // and with a limit of 1 the conversion's step is not trimmed to make room.
    view.Layers(2)->SetTransparency(view.Layers(2)->Transparency());
  }
  EXPECT_EQ(proc.UndoCount(), 1);
  EXPECT_EQ(proc.UndoCaptions(0), "Start Conversion");
}

TEST(UndoGroup, NestedGroupsMakeOneStepAndANewStepClearsRedo) {
  TStackWithEngine view;
  MakeConvertedDocument(view);
  TImageProc& proc = view.Proc();
  {
    TUndoGroup outer(proc, "Flip");
    for (int i = 0; i < 3; ++i) {
      // Inner groups fold into the open outer one, so three flips on three layers make a single
      // "Flip" step.
      TUndoGroup inner(proc, "inner");
      view.SetLayersCurrent(i);
      proc.Flip(TFlipDir::fdHorizontal);
    }
  }
  EXPECT_EQ(proc.UndoCount(), 2);
  EXPECT_EQ(proc.UndoCaptions(0), "Flip");
  ASSERT_TRUE(proc.UndoStep());
  ASSERT_EQ(proc.RedoCount(), 1);
  {
    // A new step after an undo empties the redo stack.
    TUndoGroup group(proc, "Flip");
    proc.Flip(TFlipDir::fdVertical);
  }
  EXPECT_EQ(proc.RedoCount(), 0);
}

TEST(UndoGroup, HistoryStateNamesTheSameStateAcrossUndoRedoAndTrimming) {
  TStackWithEngine view;
  MakeConvertedDocument(view);
  TImageProc& proc = view.Proc();
  proc.SetUndoLimit(2);
  auto flip = [&] {
    TUndoGroup group(proc, "Flip");
    proc.Flip(TFlipDir::fdHorizontal);
  };
  // HistoryState names a document state: undo and redo return to the same number, and trimming
  // does not change it.
  const uint64_t converted = proc.HistoryState();
  flip();
  const uint64_t flipped = proc.HistoryState();
  EXPECT_NE(flipped, converted);
  ASSERT_TRUE(proc.UndoStep());
  EXPECT_EQ(proc.HistoryState(), converted);
  ASSERT_TRUE(proc.RedoStep());
  EXPECT_EQ(proc.HistoryState(), flipped);
  flip();  // the conversion's step is trimmed: the bottom of the history is the converted state
  ASSERT_TRUE(proc.UndoStep());
  ASSERT_TRUE(proc.UndoStep());
  EXPECT_FALSE(proc.CanUndo());
  EXPECT_EQ(proc.HistoryState(), converted);
  EXPECT_NE(proc.HistoryState(), 0u);
}

// A progress handler cancels part way; reverting the open group gives back the
// document, the history and the redo stack as they were before the command.
TEST(UndoGroup, ACommandCancelledPartWayIsRevertedWithoutAStep) {
  struct Case {
    const char* caption;
    void (*command)(TStackWithEngine&);
  } cases[] = {
      {"Start Conversion",
       [](TStackWithEngine& v) {
         // The document is cut back to its bottom layer and converted again with other options, so
         // a cancel must also bring back the two removed layers.
         v.LayersRemove(2);
         v.LayersRemove(1);
         v.SetLayersCurrent(0);
         StartConversion(v.Proc(), TPosterOptions{4, 2, 30, true});
       }},
      {"Randomize",
       [](TStackWithEngine& v) {
         Randomize(v.Proc(), TRandomShifts{70, 30});
       }},
      {"Rotate 90 CW",
       [](TStackWithEngine& v) {
         for (int i = 0; i < v.LayersCount(); ++i) {
           v.SetLayersCurrent(i);
           v.Proc().Rotate(-90, false, TIEAntialiasMode::ierFast);
         }
       }},
  };
  for (const Case& c : cases) {
    // Cancelling at the first and at the third progress report covers an early stop and a later
    // one.
    for (int cancelAt : {1, 3}) {
      SCOPED_TRACE(std::string(c.caption) + " cancelled at report " + std::to_string(cancelAt));
      TStackWithEngine view;
      MakeConvertedDocument(view);
      TImageProc& proc = view.Proc();
      {
        TUndoGroup group(proc, "Flip");
        proc.Flip(TFlipDir::fdVertical);
      }
      {
        TUndoGroup group(proc, "Flip");
        proc.Flip(TFlipDir::fdHorizontal);
      }
      ASSERT_TRUE(proc.UndoStep());  // one step to redo
      const TDocState before = StateOf(view);
      const uint64_t history = proc.HistoryState();
      int reports = 0;
      proc.SetOnProgress([&](int) {
        // Throwing from the handler aborts the running command with TIEOperationCancelled.
        if (++reports == cancelAt) throw TIEOperationCancelled();
      });
      {
        TUndoGroup group(proc, c.caption);
        EXPECT_THROW(c.command(view), TIEOperationCancelled);
        // The revert runs while the group is still open, before its destructor closes it.
        proc.RevertUndoGroup();
      }
      // The handler is cleared so that the redo below is not cancelled too.
      proc.SetOnProgress({});
      EXPECT_EQ(StateOf(view), before);
      EXPECT_EQ(proc.HistoryState(), history);
      // Two steps remain, the conversion and the first flip, and the flip undone earlier can still
      // be redone.
      EXPECT_EQ(proc.UndoCount(), 2);
      EXPECT_EQ(proc.UndoCaptions(0), "Flip");
      ASSERT_EQ(proc.RedoCount(), 1);
      ASSERT_TRUE(proc.RedoStep());  // the kept redo step still applies
    }
  }
}

}  // namespace
}  // namespace murolux
