// The live preview's place in the window: the settings it follows, when it
// shows, and the numbers under the sliders.

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <tuple>

#include "app/LivePreview.h"
#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "document/TDocument.h"
#include "proc/PosterConversion.h"

namespace murolux::app {

TPosterOptions TMainWindow::PosterOptions() const {
  TPosterOptions options;
  options.Colours = ColoursSlider->value();
  options.Smoothing = SmoothingSlider->value();
  options.Contrast = ContrastSlider->value();
  options.AutoEnhance = AutoEnhance->isChecked();
  return options;
}

// Only the photograph awaiting conversion has a preview; any other state shows the document.
void TMainWindow::UpdateLivePreview(bool photoMayHaveChanged) {
  const TIEBitmap* photo = Canvas->Document().IEBitmap();
  if (PreviewBox->isChecked() && fState.Stage == TDocStage::Loaded && photo && !photo->IsEmpty())
    fLivePreview->Show(*photo, PosterOptions(), photoMayHaveChanged);
  else fLivePreview->Stop();
}

void TMainWindow::ShowSliderValues() {
  for (auto [caption, slider, value] : {std::tuple{ColoursText, ColoursSlider, ColoursValue},
                                        {SmoothingText, SmoothingSlider, SmoothingValue},
                                        {ContrastText, ContrastSlider, ContrastValue}}) {
    value->setText(QString::number(slider->value()));
    value->setAccessibleName(caption->text() + QLatin1Char(' ') + value->text());
  }
}

}  // namespace murolux::app
