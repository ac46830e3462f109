#pragma once
// A main window on the offscreen platform, with errors captured instead of
// shown, and small picture files made on the fly.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "QtTestApp.h"
#include "WindowControls.h"
#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "image/TIEMask.h"

namespace murolux::app {

// The label that shows a slider's value, named "Caption : value".
inline QLabel& ValueLabel(QWidget& window, const QString& caption) {
  for (QLabel* label : window.findChildren<QLabel*>())
    if (label->accessibleName().startsWith(caption + " : ")) return *label;
  throw std::logic_error("no value label for " + caption.toStdString());
}

// Answers the dialog a command is about to open.
template <class Dialog>
void WhenShown(const std::function<void(Dialog&)>& fill) {
  QTimer::singleShot(0, [fill] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(*dialog);
    dialog->accept();
  });
}

class MainWindowTest : public ::testing::Test {
 protected:
  // No settings file unless a test asks for one.
  virtual QString SettingsFile() { return {}; }

  void SetUp() override {
    TestApp();
    Window = std::make_unique<TMainWindow>(SettingsFile());
    Window->ShowError = [this](const QString&, const QString& text) { Errors << text; };
    // Unsaved changes are dropped unless a test answers otherwise; each question is noted.
    Window->AskSaveChanges = [this](const QString& name) {
      Asked << name;
      return TSaveChangesAnswer::Discard;
    };
    Window->resize(900, 700);
    Window->show();
    QApplication::processEvents();
  }

  // A PPM file of the given size: a gradient, so every region differs.
  QString MakePicture(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.setPixelColor(
            x, y,
            QColor((x * 255) / std::max(1, width - 1), (y * 255) / std::max(1, height - 1), ((x + y) * 7) % 256));
    const QString path = Dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PPM"));
    return path;
  }

  template <class W>
  W& Control(const QString& accessibleName) {
    return app::Control<W>(*Window, accessibleName);
  }
  QLabel& ValueLabel(const QString& caption) { return app::ValueLabel(*Window, caption); }
  QAction& MenuItem(const QString& menuTitle, const QString& text) {
    return app::MenuItem(*Window, menuTitle, text);
  }
  TCanvasView& Canvas() { return Control<TCanvasView>("Picture"); }
  TDocument& Document() { return Canvas().Document(); }

  QTemporaryDir Dir;
  std::unique_ptr<TMainWindow> Window;
  QStringList Errors;
  QStringList Asked;
};

// The enabled flags of the state table, in one string so a failure shows them all.
inline std::string StateOf(TMainWindow& f) {
  auto on = [](const QWidget& w) { return w.isEnabled() ? '1' : '0'; };
  std::string s;
  s += on(Control<TCanvasView>(f, "Picture"));
  for (const char* button : {"Save Image", "Print Image", "Copy to Clipboard", "Zoom In", "Fit to Window",
                             "Start Conversion", "Revert"})
    s += on(Control<QToolButton>(f, button));
  s += on(Control<QCheckBox>(f, "Auto Enhance"));
  for (const char* slider : {"Colours", "Smoothing", "Contrast"}) s += on(Control<QSlider>(f, slider));
  s += on(Control<QToolButton>(f, "Randomize"));
  s += Control<QWidget>(f, "Progress Panel").isVisible() || Control<QProgressBar>(f, "Progress").isVisible() ? 'P'
                                                                                                             : '-';
  return s + " " + Control<QToolButton>(f, "Start Conversion").text().toStdString();
}

// Everything a step must give back: each layer's identity, place, settings and
// bytes, the current layer, the selection's box, the controls and the slider.
inline std::string DocumentOf(TMainWindow& form) {
  const TDocument& view = Control<TCanvasView>(form, "Picture").Document();
  std::string s = StateOf(form) + " contrast " + std::to_string(Control<QSlider>(form, "Contrast").value());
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
    s += " selected " + std::to_string(m.X1()) + "," + std::to_string(m.Y1()) + "-" + std::to_string(m.X2()) +
         "," + std::to_string(m.Y2());
  }
  return s;
}

inline const std::string kEmpty = "0000000000000- Start Conversion";
inline const std::string kLoaded = "1111111011100- Start Conversion";
inline const std::string kConverted = "1111110100011- Conversion Done";

}  // namespace murolux::app
