#pragma once
// Image > Canvas Size...: the new canvas size and where the picture sits on it.

#include <QDialog>

#include "proc/CanvasSize.h"

class QButtonGroup;
class QSpinBox;

namespace murolux::app {

class TCanvasSizeDialog : public QDialog {
  Q_OBJECT
 public:
  TCanvasSizeDialog(int Width, int Height, QWidget* parent = nullptr);

  QSpinBox *WidthBox = nullptr, *HeightBox = nullptr;
  QButtonGroup* Anchors = nullptr;  // nine buttons, ids in the order of TCanvasAnchor
  TCanvasAnchor ChosenAnchor() const;
};

}  // namespace murolux::app
