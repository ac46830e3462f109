#pragma once
// Image > Adjust > Colour...: hue, saturation and luminosity shifts with a live preview.

#include <QDialog>

class QSlider;

namespace murolux {
class TIEBitmap;
}

namespace murolux::app {

class TProcPreview;

class TColourDialog : public QDialog {
  Q_OBJECT
 public:
  TColourDialog(const TIEBitmap& Image, QWidget* parent = nullptr);
  QSlider *Hue = nullptr, *Saturation = nullptr, *Luminosity = nullptr;

 private:
  void UpdatePreview();
  TProcPreview* fPreview = nullptr;
};

}  // namespace murolux::app
