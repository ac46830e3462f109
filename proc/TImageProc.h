#pragma once
// The processing engine: attached to a view's current layer (following it when
// another layer becomes current) or to a bitmap, it runs each operation inside
// its frame: undo snapshot, pixel-format gate, the selection's box, repaint,
// progress and the end-of-work event.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "image/IETypes.h"
#include "proc/Flip.h"
#include "proc/ProcProgress.h"
#include "proc/Rotate.h"
#include "proc/TIEPixelFormatSet.h"
#include "proc/UndoRedo.h"

namespace murolux {

class TIEBitmap;
class TIEMask;
class TLayerStack;

// What Copy and Cut hand to the clipboard.
struct TIEClipboardPicture {
  // ie1g, ie8p, ie8g or ie24RGB (other formats converted): what every program can paste.
  std::unique_ptr<TIEBitmap> Standard;
  // Exact pixel format, palette and alpha, for the raw serialisation; null unless asked for.
  std::unique_ptr<TIEBitmap> Raw;
};

class TImageProc;

// One command as one undo step, for the scope of this object.
class TUndoGroup {
 public:
  TUndoGroup(TImageProc& Proc, const std::string& Caption, int UserState = 0);
  ~TUndoGroup();
  TUndoGroup(const TUndoGroup&) = delete;
  TUndoGroup& operator=(const TUndoGroup&) = delete;

 private:
  TImageProc& fProc;
};

class TImageProc {
 public:
  // Works on an owned, empty bitmap; AutoUndo off.
  TImageProc();
  // Attached to the layer stack View, as a document's engine is; AutoUndo on.
  explicit TImageProc(TLayerStack& View);
  // Attached to Bitmap (not owned); AutoUndo off.
  explicit TImageProc(TIEBitmap& Bitmap);
  TImageProc(const TImageProc&) = delete;
  TImageProc& operator=(const TImageProc&) = delete;
  ~TImageProc();

  // --- attachment ---
  TLayerStack* AttachedLayerStack() const { return fLayerStack; }
  void SetAttachedLayerStack(TLayerStack* View);
  // The image every operation works on.
  TIEBitmap* AttachedIEBitmap() const { return fIEBitmap; }
  // Null is ignored while a view is attached.
  void SetAttachedIEBitmap(TIEBitmap* Bitmap);

  // --- settings and events ---
  bool AutoUndo() const { return fAutoUndo; }
  void SetAutoUndo(bool v) { fAutoUndo = v; }
  bool AutoConvertFormat() const { return fAutoConvertFormat; }
  void SetAutoConvertFormat(bool v) { fAutoConvertFormat = v; }
  // The view's background when attached to one, else the engine's own.
  TColor Background() const;
  void SetBackground(TColor v);
  int UndoLimit() const { return fUndoLimit; }
  // A negative limit counts as 0; longer stacks are trimmed at the next push.
  void SetUndoLimit(int v) { fUndoLimit = v < 0 ? 0 : v; }
  TIELocation UndoLocation() const { return fUndoLocation; }
  void SetUndoLocation(TIELocation v) { fUndoLocation = v; }
  void SetOnProgress(TIEProgressFn v) { fOnProgress = std::move(v); }
  void SetOnFinishWork(std::function<void()> v) { fOnFinishWork = std::move(v); }
  void SetOnSaveUndo(std::function<void(TIEUndoSource)> v) { fOnSaveUndo = std::move(v); }

  // --- the frame ---
  bool PrepareProcBitmap(TIEPixelFormatSet allowedFormats);
  bool AdaptPixelFormat(TIEPixelFormatSet allowedFormats);
  // The selection to work on: its box (x2, y2 exclusive) and mask; false
  // without a view or without a selection (the box is then the whole image).
  bool GetReSel(int& x1, int& y1, int& x2, int& y2, TIEMask*& mask) const;
  // On true the caller processes ProcBitmap within x1..x2-1, y1..y2-1, then
  // calls EndImageProcessing.
  bool BeginImageProcessing(TIEPixelFormatSet allowedFormats, int& x1, int& y1, int& x2, int& y2,
                            const std::string& OpName, TIEBitmap*& ProcBitmap, TIEMask*& mask);
  void EndImageProcessing(TIEBitmap* ProcBitmap, TIEMask* mask);
  void Update();
  void FinishWork();

  // --- operations ---
  void Blur(double radius);
  void ConvertTo(int NumColors, TIEDitherMethod DitherMethod);
  void ConvertToBWOrdered();
  void ConvertToBWThreshold(int Threshold);
  void AutoImageEnhance3(double Gamma, int Saturation);
  void HSLvar(int oHue, int oSat, int oLum);
  void Grayscale();
  void Invert();
  // No BackgroundColor: the engine's Background.
  void Rotate(double fangle, bool antialias, TIEAntialiasMode AntialiasMode,
              std::optional<TColor> BackgroundColor = std::nullopt);
  void Flip(TFlipDir dir);

  // --- clipboard pictures ---
  // The whole image; none for an empty one.
  std::optional<TIEClipboardPicture> CopyToClipboard(bool UseInternalFormat);
  // The selection's box with unselected pixels in Background, or the whole image without a selection.
  std::optional<TIEClipboardPicture> SelCopyToClip(bool UseInternalFormat);
  // As SelCopyToClip, then the selected pixels are cleared to Background
  // (after an undo snapshot); none, and no change, without a selection.
  std::optional<TIEClipboardPicture> SelCutToClip(bool UseInternalFormat);
  // Clears the selected pixels (after an undo snapshot) to Background, or with
  // Transparent to alpha 0; nothing without a selection.
  void ClearSelected(bool Transparent);

  // --- undo and redo (primitives) ---
  bool CanUndo() const { return !fUndo.Empty(); }
  bool CanRedo() const { return !fRedo.Empty(); }
  int UndoCount() const { return fUndo.Count(); }
  int RedoCount() const { return fRedo.Count(); }
  // Position 0 is the newest entry; empty out of range.
  std::string UndoCaptions(int Position) const;
  std::string RedoCaptions(int Position) const;
  // Index 0 is the oldest entry; ieuUnknown out of range.
  TIEUndoSource UndoPeekAt(int Index) const;
  TIEUndoSource RedoPeekAt(int Index) const;
  void SaveUndo(TIEUndoSource Source);
  void SaveUndoCaptioned(const std::string& Caption, TIEUndoSource Source);
  void SaveRedo(TIEUndoSource Source);
  void SaveRedoCaptioned(const std::string& Caption, TIEUndoSource Source);
  // Restores an entry (it stays on its stack). With AutoRedo a snapshot of the
  // layer it restores goes onto the redo stack first. An entry whose layer no
  // longer exists is dropped instead; false when nothing was restored.
  bool Undo(bool AutoRedo = false) { return UndoAt(0, AutoRedo); }
  bool UndoAt(int Position, bool AutoRedo = false);
  bool Redo() { return RedoAt(0); }
  bool RedoAt(int Position);
  void ClearUndo() { fUndo.RemoveAtPosition(0); }
  void ClearRedo() { fRedo.RemoveAtPosition(0); }
  void ClearUndoAt(int Position) { fUndo.RemoveAtPosition(Position); }
  void ClearAllUndo() {
    fUndo.Clear();
    fTrimmedState = 0;
  }
  void ClearAllRedo() { fRedo.Clear(); }
  // Copies the inclusive rectangle of the newest image snapshot back into the current image.
  void UndoRect(int x1, int y1, int x2, int y2);

  // --- undo and redo as the editor's commands ---
  // A command group makes everything between BeginUndoGroup and the matching
  // EndUndoGroup one undo step named Caption: the layer stack's arrangement is
  // recorded at the start, and each layer's image is kept the first time the
  // engine (or SaveUndoLayer, or the view removing or rewriting a layer)
  // changes it. Groups nest (the outermost counts), need an attached view and
  // a positive UndoLimit, and a group that changed nothing leaves no step.
  // A new step clears the redo stack. UserState is the caller's own state at
  // the start (for instance which controls were enabled), handed back on undo.
  void BeginUndoGroup(const std::string& Caption, int UserState = 0);
  void EndUndoGroup();
  bool UndoGroupOpen() const { return fGroupDepth > 0; }
  // A cancelled command: puts the view back as the open group recorded it, so
  // that the group ends leaving no step; the redo stack and HistoryState stay
  // as they were. Nothing happens without an open group.
  void RevertUndoGroup();
  // Keeps layer Index's image in the open group before the caller changes it
  // outside the engine; without a group, an ordinary snapshot of that layer.
  void SaveUndoLayer(int Index);

  // The newest undo step goes back: a whole group, or else one snapshot into
  // its own layer; the present state goes onto the redo stack, so that RedoStep
  // puts everything back. Entries whose layer is gone are dropped on the way.
  // UserState, when given, is the caller's present state on the way in and the
  // restored step's on the way out (unchanged for a step without one).
  // False when nothing was undone.
  bool UndoStep(int* UserState = nullptr);
  bool RedoStep(int* UserState = nullptr);
  // Names the document's place in the history of groups: equal values mean the
  // same state (for "changed since saved"), whatever was undone and redone between.
  uint64_t HistoryState() const;

 private:
  void Attach(TLayerStack* View);
  void Detach();
  // A snapshot of the current image (and its layer) for a stack; empty when none is taken.
  std::optional<TIEUndoEntry> MakeImageEntry(TIEBitmap& Image, TIEUndoSource Source) const;
  // The bitmap an entry goes back into; null when its layer is gone.
  TIEBitmap* TargetOf(const TIEUndoEntry& Entry) const;
  // True when a snapshot of the current image went onto stack.
  bool PushSnapshot(TIEUndoStack& stack, TIEUndoSource Source);
  bool RestoreAt(TIEUndoStack& from, int Position, TIEUndoStack* snapshotTo);
  bool Step(TIEUndoStack& from, TIEUndoStack& to, int* UserState);
  // Clears through the selection's mask (box Width x Height), so partly selected
  // pixels are partly cleared.
  void WipeSelected(const TIEMask& Mask, int Width, int Height, bool Transparent);
  // The open group's record, or null.
  TLayerStackSnapshot* OpenGroup();
  void KeepLayerForGroup(int Index);

  bool fAutoUndo = false;
  TLayerStack* fLayerStack = nullptr;
  int fLayerStackBitmapChangeHandle = 0;
  TColor fBackground = 0;
  TIEBitmap* fIEBitmap = nullptr;
  std::unique_ptr<TIEBitmap> fOwnedBitmap;     // when fIEBitmap is the engine's own
  std::unique_ptr<TIEBitmap> fTempProcBitmap;  // the selection's box during an operation
  std::unique_ptr<TIEBitmap> fSpareStore;      // the store a quarter turn left, for the next one
  bool fAutoConvertFormat = true;
  TIEUndoStack fUndo, fRedo;
  int fGroupDepth = 0;
  uint64_t fLastStep = 0;       // the newest group's number
  uint64_t fTrimmedState = 0;   // the state under the oldest undo entry left
  bool fGroupRecorded = false;  // the outermost group pushed its record
  TIELocation fUndoLocation = TIELocation::ieFile;
  int fUndoLimit = 1;
  TIEProgressFn fOnProgress;
  std::function<void()> fOnFinishWork;
  std::function<void(TIEUndoSource)> fOnSaveUndo;
};

}  // namespace murolux
