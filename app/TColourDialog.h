#pragma once
// Image > Adjust > Colour...: hue, saturation and luminosity shifts with a live preview.

#include "app/ProcPreviewDialog.h"

class QSlider;

namespace murolux::app {

class TColourDialog : public TProcPreviewDialog {
  Q_OBJECT
 public:
  TColourDialog(const TIEBitmap& Image, QWidget* parent = nullptr);
  QSlider *Hue = nullptr, *Saturation = nullptr, *Luminosity = nullptr;

 private:
  void UpdatePreview();
};

}  // namespace murolux::app
