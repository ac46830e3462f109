#pragma once
// Image > Rotate Canvas > Arbitrary...: an angle in degrees, the way it turns
// (clockwise or counter-clockwise, named, not left to a sign) and antialiasing.

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;

namespace murolux::app {

class TRotateDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TRotateDialog(QWidget* parent = nullptr);

  // The chosen turn as the engine takes it: counter-clockwise positive.
  double EngineAngle() const;
  // "30° CW", for the undo step's name.
  QString TurnCaption() const;

  QDoubleSpinBox* Angle = nullptr;
  QRadioButton *Clockwise = nullptr, *CounterClockwise = nullptr;
  QCheckBox* Antialias = nullptr;
};

}  // namespace murolux::app
