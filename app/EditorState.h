#pragma once
// What the editor knows of its document beside the layers: the stage it has
// reached, its file, the history position that matches the file, whether long
// work runs, and the last Randomize draw. The window keeps one and derives
// every control from it, never from another control.

#include <QString>
#include <cstdint>

#include "proc/PosterConversion.h"

namespace murolux::app {

// Stored as an int with each undo step, so that undo brings the stage back.
enum class TDocStage { Empty = 0, Loaded = 1, Converted = 2 };

struct TEditorState {
  TDocStage Stage = TDocStage::Empty;
  QString FileName;                // empty until a file was opened or saved
  uint64_t SavedHistoryState = 0;  // the undo engine's position when last opened, made or saved
  bool Busy = false;               // long work runs off the window's thread
  TRandomShifts LastRandomShifts;  // what Randomize applied last

  bool HasDocument() const { return Stage != TDocStage::Empty; }
  // Changed since opened, made or saved, with the engine now at historyState.
  bool Modified(uint64_t historyState) const { return HasDocument() && historyState != SavedHistoryState; }
  // A conversion made the reduced layer (layer 1) and the stack still has it.
  bool HasConversion(int layerCount) const { return Stage == TDocStage::Converted && layerCount > 1; }
  // The file's name without its folder, or "Untitled" before there is a file.
  QString DocumentName() const;
};

}  // namespace murolux::app
