#pragma once
// A main window on the offscreen platform, with errors captured instead of
// shown, and small picture files made on the fly.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "QtTestApp.h"
#include "app/TForm1.h"
#include "app/TImageViewWidget.h"
#include "layers/TImageView.h"

namespace murolux::app {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    Form = std::make_unique<TForm1>(QString());  // no settings file
    Form->ShowError = [this](const QString&, const QString& text) { Errors << text; };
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
};

}  // namespace murolux::app
