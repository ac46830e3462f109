#pragma once
// Filter > Effects...: one of the engine's own operations with its value and a
// live preview; the editor applies it to the current layer or the selection.

#include <functional>

#include "app/ProcPreviewDialog.h"

class QComboBox;
class QDoubleSpinBox;

namespace murolux {
class TImageProc;
}

namespace murolux::app {

class TEffectsDialog : public TProcPreviewDialog {
  Q_OBJECT
 public:
  TEffectsDialog(const TIEBitmap& Image, QWidget* parent = nullptr);

  QComboBox* Effect = nullptr;
  QDoubleSpinBox* Value = nullptr;  // radius, colour count or threshold, as the effect needs
  // The chosen effect with its value, and its name for the undo step.
  std::function<void(TImageProc&)> Operation() const;
  QString Caption() const;

 private:
  void EffectChanged();
};

}  // namespace murolux::app
