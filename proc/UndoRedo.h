#pragma once
// One stack of undo or redo snapshots, oldest first. Each image snapshot
// remembers the layer it was taken from by identity, so it can only ever go
// back into that layer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layers/TIELayer.h"

namespace murolux {

class TIEBitmap;
class TLayerStackSnapshot;

enum class TIEUndoSource : uint8_t {
  ieuUnknown,
  ieuImage,
  ieuSelection,
  ieuObject,
  ieuLayer,
  ieuFullLayer,
  ieuObjectsAndLayers
};

struct TIEUndoEntry {
  std::unique_ptr<TIEBitmap> Image;  // the snapshot of an ieuImage entry
  TIEUndoSource Source = TIEUndoSource::ieuUnknown;
  std::string Caption;
  int LayerIndex = -1;           // the layer's index when saved; -1 without a view
  std::optional<TIEGUID> Layer;  // the layer's identity; none without a view
  // A command group's record of the whole layer stack (ieuObjectsAndLayers).
  std::unique_ptr<TLayerStackSnapshot> Stack;
  uint64_t Step = 0;  // a group's number, the same on its undo and redo entries

  TIEUndoEntry();
  TIEUndoEntry(TIEUndoEntry&&) noexcept;
  TIEUndoEntry& operator=(TIEUndoEntry&&) noexcept;
  ~TIEUndoEntry();
};

class TIEUndoStack {
 public:
  int Count() const { return int(fEntries.size()); }
  bool Empty() const { return fEntries.empty(); }
  // Position counts back from the newest entry (0 = newest); null when out of range.
  TIEUndoEntry* AtPosition(int Position);
  const TIEUndoEntry* AtPosition(int Position) const;
  // Index counts from the oldest entry (0 = oldest).
  const TIEUndoEntry* AtIndex(int Index) const;

  // Frees the oldest entries until fewer than Limit remain, then appends.
  void Push(TIEUndoEntry Entry, int Limit);
  void RemoveAtPosition(int Position);
  void Clear() { fEntries.clear(); }

 private:
  std::vector<TIEUndoEntry> fEntries;
};

}  // namespace murolux
