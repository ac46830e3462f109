#pragma once
// Image > Image Size...: the new size in pixels or percent, the aspect kept
// when asked, and the resampling filter.

#include <QDialog>

#include "image/TResampleFilter.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace murolux::app {

class TImageSizeDialog : public QDialog {
  Q_OBJECT
 public:
  TImageSizeDialog(int Width, int Height, QWidget* parent = nullptr);

  QSpinBox *WidthBox = nullptr, *HeightBox = nullptr;
  QComboBox *Unit = nullptr, *Filter = nullptr;
  QCheckBox* KeepAspect = nullptr;
  // The chosen size in pixels, at least 1 x 1.
  int NewWidth() const;
  int NewHeight() const;
  TResampleFilter ChosenFilter() const;

 private:
  bool Percent() const;
  void UnitChanged();
  void Follow(QSpinBox* changed);

  int fWidth, fHeight;
  bool fFollowing = false;
  bool fPercentShown = false;  // the unit the boxes show
};

}  // namespace murolux::app
