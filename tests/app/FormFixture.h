#pragma once
// A main window on the offscreen platform, with errors captured instead of
// shown, and small picture files made on the fly.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>

#include "QtTestApp.h"
#include "app/TForm1.h"
#include "app/TImageViewWidget.h"
#include "image/TIEBitmap.h"
#include "image/TIEMask.h"
#include "layers/TImageView.h"

namespace murolux::app {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    Form = std::make_unique<TForm1>(QString());  // no settings file
    Form->ShowError = [this](const QString&, const QString& text) { Errors << text; };
    // Unsaved changes are dropped unless a test answers otherwise; each question is noted.
    Form->AskSaveChanges = [this](const QString& name) {
      Asked << name;
      return TSaveChangesAnswer::Discard;
    };
    Form->resize(900, 700);
    Form->show();
    QApplication::processEvents();
  }

  // A PPM file of the given size: a gradient, so every region differs.
  QString MakePicture(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.setPixelColor(x, y, QColor((x * 255) / std::max(1, width - 1), (y * 255) / std::max(1, height - 1),
                                         ((x + y) * 7) % 256));
    const QString path = Dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PPM"));
    return path;
  }

  TImageView& View() { return Form->ImageView1->View(); }

  QTemporaryDir Dir;
  std::unique_ptr<TForm1> Form;
  QStringList Errors;
  QStringList Asked;
};

// The enabled flags of the state table, in one string so a failure shows them all.
inline std::string StateOf(TForm1& f) {
  auto on = [](const QWidget* w) { return w->isEnabled() ? '1' : '0'; };
  std::string s;
  s += on(f.ImageView1);
  s += on(f.SaveButton);
  s += on(f.PrintButton);
  s += on(f.CopyButton);
  s += on(f.ZoomInButton);
  s += on(f.ZoomFitButton);
  s += on(f.StartButton);
  s += on(f.RevertButton);
  s += on(f.AutoEnhance);
  s += on(f.ColoursTrackBar);
  s += on(f.SmoothingTrackbar);
  s += on(f.OpacityTrackBar);
  s += on(f.RandomButton);
  s += f.ProgressPanel->isVisible() || f.sProgressBar1->isVisible() ? 'P' : '-';
  return s + " " + f.StartButton->text().toStdString();
}

// Everything a step must give back: each layer's identity, place, settings and
// bytes, the current layer, the selection's box, the controls and the slider.
inline std::string DocumentOf(TForm1& form) {
  const TImageView& view = form.ImageView1->View();
  std::string s = StateOf(form) + " contrast " + std::to_string(form.OpacityTrackBar->value());
  for (int i = 0; i < view.LayersCount(); ++i) {
    const TIELayer& l = *view.Layers(i);
    const auto bytes = l.Bitmap()->SaveRAWToBuffer();
    s += " | " + std::to_string(l.GUID()[0]) + std::to_string(l.GUID()[1]) + " at " + std::to_string(l.PosX()) +
         "," + std::to_string(l.PosY()) + " t" + std::to_string(l.Transparency()) + " op" +
         std::to_string(int(l.Operation())) + " " + std::to_string(l.Bitmap()->Width()) + "x" +
         std::to_string(l.Bitmap()->Height()) + " " + std::string(bytes.begin(), bytes.end());
  }
  s += " current " + std::to_string(view.LayersCurrent());
  if (view.Selected()) {
    const TIEMask& m = *view.SelectionMask();
    s += " selected " + std::to_string(m.X1()) + "," + std::to_string(m.Y1()) + "-" + std::to_string(m.X2()) + "," +
         std::to_string(m.Y2());
  }
  return s;
}

inline const std::string kEmpty = "0000000000000- Start Conversion";
inline const std::string kLoaded = "1111111011100- Start Conversion";
inline const std::string kConverted = "1111110100011- Conversion Done";

}  // namespace murolux::app
