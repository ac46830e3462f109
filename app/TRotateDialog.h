#pragma once
// Image > Rotate Canvas > Arbitrary..: an angle in degrees (counter-clockwise
// positive, as the engine turns) and antialiasing.

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;

namespace murolux::app {

class TRotateDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TRotateDialog(QWidget* parent = nullptr);

  QDoubleSpinBox* Angle = nullptr;
  QCheckBox* Antialias = nullptr;
};

}  // namespace murolux::app
