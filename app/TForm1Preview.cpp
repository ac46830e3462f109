// The live preview's place in the window: the settings it follows, when it
// shows, and the numbers under the sliders.

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <tuple>

#include "app/LivePreview.h"
#include "app/TForm1.h"
#include "app/TImageViewWidget.h"
#include "layers/TImageView.h"
#include "proc/PosterConversion.h"

namespace murolux::app {

TPosterOptions TForm1::PosterOptions() const {
  TPosterOptions options;
  options.Colours = ColoursTrackBar->value();
  options.Smoothing = SmoothingTrackbar->value();
  options.Contrast = OpacityTrackBar->value();
  options.AutoEnhance = AutoEnhance->isChecked();
  return options;
}

// Only the photograph awaiting conversion has a preview; any other state shows the document.
void TForm1::UpdateLivePreview(bool photoMayHaveChanged) {
  const TIEBitmap* photo = ImageView1->View().IEBitmap();
  if (PreviewBox->isChecked() && fDocState == TDocState::Loaded && photo && !photo->IsEmpty())
    fLivePreview->Show(*photo, PosterOptions(), photoMayHaveChanged);
  else
    fLivePreview->Stop();
}

void TForm1::ShowSliderValues() {
  for (auto [caption, slider, value] : {std::tuple{ColoursText, ColoursTrackBar, ColoursValue},
                                        {SmoothingText, SmoothingTrackbar, SmoothingValue},
                                        {OpacityText, OpacityTrackBar, OpacityValue}}) {
    value->setText(QString::number(slider->value()));
    value->setAccessibleName(caption->text() + QLatin1Char(' ') + value->text());
    value->setEnabled(slider->isEnabled());
  }
}

}  // namespace murolux::app
