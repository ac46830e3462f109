/*
 * Keeps the engine's undo and redo stacks: vectors whose back is the newest entry, addressed by
 * Position from the newest or by Index from the oldest. Plain entries are image snapshots, tagged
 * with their layer's GUID when taken from a view, so a restore goes back into that layer even
 * after layers move, or is dropped when the layer is gone. The outermost command group pushes a
 * layer-stack record at its start; layers changed during the group are kept in that record, and
 * the group's end either discards it as unchanged or numbers it, clears redo and trims to
 * UndoLimit. UndoStep and RedoStep move one step between the stacks, building its counterpart so
 * the move can be reversed.
 */
#include "proc/UndoRedo.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "image/TIEBitmap.h"
#include "layers/TLayerStack.h"
#include "proc/LayerStackSnapshot.h"
#include "proc/TImageProc.h"

namespace murolux {

// ---------------------------------------------------------------- the stack

TIEUndoEntry::TIEUndoEntry() = default;
TIEUndoEntry::TIEUndoEntry(TIEUndoEntry&&) noexcept = default;
TIEUndoEntry& TIEUndoEntry::operator=(TIEUndoEntry&&) noexcept = default;
TIEUndoEntry::~TIEUndoEntry() = default;

// Position counts from the newest entry: with 3 entries, position 0 is fEntries[2]; out of range
// gives null.
TIEUndoEntry* TIEUndoStack::AtPosition(int Position) {
  if (Position < 0 || Position >= Count()) return nullptr;
  return &fEntries[size_t(Count() - 1 - Position)];
}

const TIEUndoEntry* TIEUndoStack::AtPosition(int Position) const {
  return const_cast<TIEUndoStack*>(this)->AtPosition(Position);
}

// Index counts from the oldest entry at the front.
const TIEUndoEntry* TIEUndoStack::AtIndex(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return &fEntries[size_t(Index)];
}

// Drops the oldest entries so that, with the new one, max(Limit, 1) remain at most: Limit 3 with 5
// entries keeps the newest 2 and pushes a third. A Limit of 0 or less leaves the new entry alone
// on the stack.
void TIEUndoStack::Push(TIEUndoEntry Entry, int Limit) {
  const size_t keep = size_t(std::max(Limit, 1)) - 1;
  if (fEntries.size() > keep) fEntries.erase(fEntries.begin(), fEntries.end() - ptrdiff_t(keep));
  fEntries.push_back(std::move(Entry));
}

// Out-of-range positions are ignored; position 0 removes the newest entry.
void TIEUndoStack::RemoveAtPosition(int Position) {
  if (Position < 0 || Position >= Count()) return;
  fEntries.erase(fEntries.begin() + (Count() - 1 - Position));
}

// ---------------------------------------------------------------- the engine's stacks

std::string TImageProc::UndoCaptions(int Position) const {
  const TIEUndoEntry* e = fUndo.AtPosition(Position);
  return e ? e->Caption : std::string();
}

std::string TImageProc::RedoCaptions(int Position) const {
  const TIEUndoEntry* e = fRedo.AtPosition(Position);
  return e ? e->Caption : std::string();
}

TIEUndoSource TImageProc::UndoPeekAt(int Index) const {
  const TIEUndoEntry* e = fUndo.AtIndex(Index);
  return e ? e->Source : TIEUndoSource::ieuUnknown;
}

TIEUndoSource TImageProc::RedoPeekAt(int Index) const {
  const TIEUndoEntry* e = fRedo.AtIndex(Index);
  return e ? e->Source : TIEUndoSource::ieuUnknown;
}

std::optional<TIEUndoEntry> TImageProc::MakeImageEntry(TIEBitmap& Image, TIEUndoSource Source) const {
  // Images under 2 x 2 pixels are not snapshotted.
  if (Image.Width() < 2 || Image.Height() < 2) return std::nullopt;
  TIEUndoEntry entry;
  entry.Source = Source;
  entry.Image = std::make_unique<TIEBitmap>();
  // A minimum file size of 0 sends every snapshot kept in ieFile to a temporary file.
  entry.Image->SetMinFileSize(0);
  entry.Image->SetLocation(fUndoLocation);
  entry.Image->Assign(Image);
  if (entry.Image->IsEmpty()) return std::nullopt;  // no room for the copy
  // The layer is found by comparing bitmap pointers; its GUID lets TargetOf find it again after
  // layers move.
  if (fLayerStack) {
    for (int i = 0; i < fLayerStack->LayersCount(); ++i)
      if (fLayerStack->Layers(i)->Bitmap() == &Image) {
        entry.LayerIndex = i;
        entry.Layer = fLayerStack->Layers(i)->GUID();
      }
  }
  return entry;
}

// Pushes nothing when undo is off, the source is not an image, there is no bitmap, or the image is
// too small or could not be copied.
bool TImageProc::PushSnapshot(TIEUndoStack& stack, TIEUndoSource Source) {
  // Only image snapshots exist in this system; other sources push nothing.
  if (fUndoLimit <= 0 || Source != TIEUndoSource::ieuImage || !PrepareProcBitmap({})) return false;
  auto entry = MakeImageEntry(*fIEBitmap, Source);
  if (!entry) return false;
  stack.Push(std::move(*entry), fUndoLimit);
  return true;
}

void TImageProc::SaveUndo(TIEUndoSource Source) {
  if (fUndoLimit <= 0 || !PrepareProcBitmap({})) return;
  // Inside a group an image snapshot becomes the current layer's copy in the group's record
  // instead of a separate entry; the event fires either way, even when nothing was pushed.
  if (OpenGroup() && Source == TIEUndoSource::ieuImage) KeepLayerForGroup(fLayerStack->LayersCurrent());
  else PushSnapshot(fUndo, Source);
  if (fOnSaveUndo) fOnSaveUndo(Source);
}

void TImageProc::SaveUndoCaptioned(const std::string& Caption, TIEUndoSource Source) {
  // Unlike SaveUndo, images under 2 x 2 return before the event fires.
  if (fUndoLimit <= 0 || !PrepareProcBitmap({}) || fIEBitmap->Width() < 2 || fIEBitmap->Height() < 2) return;
  // Within a group the group's caption names the step.
  if (OpenGroup() && Source == TIEUndoSource::ieuImage) KeepLayerForGroup(fLayerStack->LayersCurrent());
  else if (PushSnapshot(fUndo, Source)) fUndo.AtPosition(0)->Caption = Caption;
  if (fOnSaveUndo) fOnSaveUndo(Source);
}

// Redo snapshots bypass groups and fire no event.
void TImageProc::SaveRedo(TIEUndoSource Source) { PushSnapshot(fRedo, Source); }

void TImageProc::SaveRedoCaptioned(const std::string& Caption, TIEUndoSource Source) {
  if (PushSnapshot(fRedo, Source)) fRedo.AtPosition(0)->Caption = Caption;
}

TIEBitmap* TImageProc::TargetOf(const TIEUndoEntry& Entry) const {
  // An entry without a layer goes back into whatever image is current now; one with a layer needs
  // a view holding a layer with that GUID.
  if (!Entry.Layer) return fIEBitmap;
  if (!fLayerStack) return nullptr;
  for (int i = 0; i < fLayerStack->LayersCount(); ++i)
    if (fLayerStack->Layers(i)->GUID() == *Entry.Layer) return fLayerStack->Layers(i)->Bitmap();
  return nullptr;
}

bool TImageProc::RestoreAt(TIEUndoStack& from, int Position, TIEUndoStack* snapshotTo) {
  if (!PrepareProcBitmap({})) return false;
  TIEUndoEntry* entry = from.AtPosition(Position);
  // Group records carry another source and are neither restored here nor dropped.
  if (!entry || entry->Source != TIEUndoSource::ieuImage || !entry->Image) return false;
  TIEBitmap* target = TargetOf(*entry);
  if (!target) {
    // Its layer was deleted, merged or flattened away: never write into another one.
    from.RemoveAtPosition(Position);
    return false;
  }
  // With a snapshot stack, the target's present state is saved there before being overwritten, so
  // the restore can be reversed.
  if (snapshotTo && fUndoLimit > 0)
    if (auto saved = MakeImageEntry(*target, entry->Source)) snapshotTo->Push(std::move(*saved), fUndoLimit);
  target->Assign(*entry->Image);
  Update();
  return true;
}

bool TImageProc::UndoAt(int Position, bool AutoRedo) {
  return RestoreAt(fUndo, Position, AutoRedo ? &fRedo : nullptr);
}

bool TImageProc::RedoAt(int Position) { return RestoreAt(fRedo, Position, nullptr); }

bool TImageProc::Step(TIEUndoStack& from, TIEUndoStack& to, int* UserState) {
  if (UndoGroupOpen()) return false;  // the group's own record is on top
  // Each pass either moves the top entry across, drops an entry whose layer is gone and tries the
  // next, or stops.
  while (!from.Empty()) {
    TIEUndoEntry& top = *from.AtPosition(0);
    if (top.Stack) {
      if (!fLayerStack) return false;
      TIEUndoEntry back;
      back.Source = top.Source;
      back.Caption = top.Caption;
      back.Step = top.Step;
      // The counterpart is built before Restore so it captures the present arrangement and the
      // caller's present UserState; it keeps the same Step, so after undo then redo HistoryState
      // is what it was.
      back.Stack = top.Stack->Counterpart(*fLayerStack, UserState ? *UserState : 0);
      top.Stack->Restore(*fLayerStack);
      if (UserState) *UserState = top.Stack->UserState();
      from.RemoveAtPosition(0);
      to.Push(std::move(back), fUndoLimit);
      return true;
    }
    const int before = from.Count();
    // RestoreAt has already saved the present image onto to; on success the restored entry leaves
    // from.
    if (RestoreAt(from, 0, &to)) {
      from.RemoveAtPosition(0);
      return true;
    }
    if (from.Count() == before) return false;  // not restorable, and not dropped
  }
  return false;
}

bool TImageProc::UndoStep(int* UserState) { return Step(fUndo, fRedo, UserState); }

bool TImageProc::RedoStep(int* UserState) { return Step(fRedo, fUndo, UserState); }

// ---------------------------------------------------------------- command groups

TUndoGroup::TUndoGroup(TImageProc& Proc, const std::string& Caption, int UserState) : fProc(Proc) {
  fProc.BeginUndoGroup(Caption, UserState);
}

// A command that failed half way still ends its group: what it changed stays undoable.
TUndoGroup::~TUndoGroup() { fProc.EndUndoGroup(); }

void TImageProc::BeginUndoGroup(const std::string& Caption, int UserState) {
  // Only the outermost Begin records; nested calls only deepen the count, and their Caption and
  // UserState are unused.
  if (fGroupDepth++ > 0) return;
  fGroupRecorded = false;
  // Without a view or with undo off the depth still counts but nothing is recorded, so OpenGroup
  // stays null.
  if (fUndoLimit <= 0 || !fLayerStack) return;
  TIEUndoEntry entry;
  entry.Source = TIEUndoSource::ieuObjectsAndLayers;
  entry.Caption = Caption;
  entry.Stack = std::make_unique<TLayerStackSnapshot>(*fLayerStack, fUndoLocation, UserState);
  // Nothing is trimmed yet: a group that changes nothing must not cost an old step.
  fUndo.Push(std::move(entry), fUndo.Count() + 1);
  fGroupRecorded = true;
}

void TImageProc::EndUndoGroup() {
  if (fGroupDepth == 0 || --fGroupDepth > 0 || !fGroupRecorded) return;
  fGroupRecorded = false;
  // A record that finds the view unchanged is removed, leaving no step and the redo stack
  // untouched.
  if (!fLayerStack || fUndo.AtPosition(0)->Stack->Unchanged(*fLayerStack)) {
    fUndo.RemoveAtPosition(0);
    return;
  }
  // A new step starts a new history: redoing an older branch would build a
  // picture that never existed.
  fRedo.Clear();
  // Only kept steps are numbered, so each step's HistoryState value differs from its neighbours'.
  fUndo.AtPosition(0)->Step = ++fLastStep;
  // Trimming waits until the step is kept; each removed oldest entry's Step becomes fTrimmedState.
  // With limit 2 and steps 1, 2, 3, step 1 goes, and undoing 3 and 2 then leaves HistoryState at
  // 1.
  while (fUndo.Count() > fUndoLimit) {
    fTrimmedState = fUndo.AtIndex(0)->Step;
    fUndo.RemoveAtPosition(fUndo.Count() - 1);
  }
}

void TImageProc::RevertUndoGroup() {
  TLayerStackSnapshot* group = OpenGroup();
  if (!group) return;
  group->Restore(*fLayerStack);
  // Recorded afresh, the group finds nothing changed when it ends.
  const int userState = group->UserState();
  // The user state was read before this line because replacing the record destroys group.
  fUndo.AtPosition(0)->Stack = std::make_unique<TLayerStackSnapshot>(*fLayerStack, fUndoLocation, userState);
}

uint64_t TImageProc::HistoryState() const {
  // An empty undo stack reports the state under the oldest trimmed step: 0 if none was trimmed,
  // and after ClearAllUndo.
  const TIEUndoEntry* top = fUndo.AtPosition(0);
  return top ? top->Step : fTrimmedState;
}

TLayerStackSnapshot* TImageProc::OpenGroup() {
  // Relies on the group's record staying at position 0 of fUndo while fGroupRecorded is set.
  return fGroupRecorded ? fUndo.AtPosition(0)->Stack.get() : nullptr;
}

void TImageProc::KeepLayerForGroup(int Index) {
  TLayerStackSnapshot* group = OpenGroup();
  // Reached from SaveUndo, SaveUndoLayer and the view before it changes a layer; without an open
  // group or when Layers returns null, nothing is kept.
  const TIELayer* layer = fLayerStack ? fLayerStack->Layers(Index) : nullptr;
  if (!group || !layer) return;
  // Stop before the change rather than leave a step that cannot be undone.
  if (!group->KeepImage(*layer)) throw std::runtime_error("Not enough memory to keep the undo step");
}

void TImageProc::SaveUndoLayer(int Index) {
  if (OpenGroup()) {
    KeepLayerForGroup(Index);
    return;
  }
  // Outside a group: an uncaptioned snapshot of that layer's image, with no save-undo event.
  const TIELayer* layer = fLayerStack ? fLayerStack->Layers(Index) : nullptr;
  if (fUndoLimit <= 0 || !layer) return;
  if (auto entry = MakeImageEntry(*layer->Bitmap(), TIEUndoSource::ieuImage))
    fUndo.Push(std::move(*entry), fUndoLimit);
}

void TImageProc::UndoRect(int x1, int y1, int x2, int y2) {
  // Always reads the newest entry, whichever layer it came from, and writes into the current
  // image.
  const TIEUndoEntry* entry = fUndo.AtPosition(0);
  if (!entry || entry->Source != TIEUndoSource::ieuImage || !entry->Image || !fIEBitmap) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Only the part inside the image can be copied; clipping first keeps the size in range.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, fIEBitmap->Width() - 1);
  y2 = std::min(y2, fIEBitmap->Height() - 1);
  if (x1 <= x2 && y1 <= y2) {
    const TIEBitmap& snapshot = *entry->Image;
    snapshot.CopyRectTo(*fIEBitmap, x1, y1, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    // The snapshot's alpha, when it has one, is copied over the same rectangle.
    if (const TIEBitmap* alpha = snapshot.AlphaChannelIfAny())
      alpha->CopyRectTo(*fIEBitmap->AlphaChannel(), x1, y1, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  }
  // Repaints even when the rectangle lay wholly outside the image.
  Update();
}

}  // namespace murolux
