#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>

#include "MainWindowFixture.h"

namespace murolux::app {
namespace {

TEST_F(MainWindowTest, StateTableThroughEveryTransition) {
  EXPECT_EQ(StateOf(*Window), kEmpty);
  EXPECT_EQ(Window->windowTitle(), "Murolux");

  // New starts a picture: the controls as after opening one.
  Window->NewBtnClick();
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_EQ(Document().IEBitmap()->Width(), 1000);
  EXPECT_EQ(Document().IEBitmap()->Pixel24(999, 999), (TRGB{255, 255, 255}));
  EXPECT_TRUE(Window->StatusLine().text().startsWith("Untitled : 1000 x 1000 pixels : 300 dpi : "))
      << Window->StatusLine().text().toStdString();

  const QString pic = MakePicture("pic.ppm", 64, 48);
  ASSERT_TRUE(Window->OpenFile(pic));
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_EQ(Window->StatusLine().text(), "pic.ppm : 64 x 48 pixels : " + QString::number(Document().DpiX()) + " dpi : 100%");

  Control<QSlider>("Colours").setValue(4);
  Window->StartButtonClick();
  EXPECT_EQ(StateOf(*Window), kConverted);
  ASSERT_EQ(Document().LayersCount(), 3);
  EXPECT_EQ(Document().Layers(2)->Operation(), TIERenderOperation::ielStamp);
  EXPECT_EQ(Document().Layers(2)->Transparency(), 0);
  EXPECT_EQ(Control<QComboBox>("Blend Mode").currentText(), "Stamp");

  Control<QSlider>("Contrast").setValue(128);
  EXPECT_EQ(Document().Layers(2)->Transparency(), 128);
  EXPECT_EQ(Document().LayersCurrent(), 2);

  // Revert sets the slider to 0 while layer 2 still exists, then reloads.
  Window->RevertButtonClick();
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_EQ(Control<QSlider>("Contrast").value(), 0);
  EXPECT_EQ(Document().LayersCount(), 1);
  EXPECT_EQ(Control<QComboBox>("Blend Mode").currentText(), "Normal");

  Window->StartButtonClick();
  ASSERT_TRUE(Window->OpenFile(pic));  // converted -> loaded by Open
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, FailedOpenAndRevertKeepTheDocumentAndSayWhy) {
  EXPECT_FALSE(Window->OpenFile(Dir.filePath("missing.ppm")));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("missing.ppm"));
  EXPECT_EQ(StateOf(*Window), kEmpty);

  const QString pic = MakePicture("pic.ppm", 40, 30);
  ASSERT_TRUE(Window->OpenFile(pic));
  Window->StartButtonClick();
  Control<QSlider>("Contrast").setValue(77);
  ASSERT_TRUE(QFile::remove(pic));
  Window->RevertButtonClick();
  ASSERT_EQ(Errors.size(), 2);
  EXPECT_TRUE(Errors[1].contains("pic.ppm"));
  EXPECT_EQ(StateOf(*Window), kConverted);
  EXPECT_EQ(Document().LayersCount(), 3);
  EXPECT_EQ(Document().Layers(2)->Transparency(), 77);
  EXPECT_EQ(Window->CurrentFileName(), pic);
}

TEST_F(MainWindowTest, ContrastNeedsThreeLayers) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 20, 20)));
  Window->ContrastSliderChange(200);  // the handler itself, the slider being disabled
  EXPECT_EQ(Document().LayersCount(), 1);
  EXPECT_EQ(Document().Layers(0)->Transparency(), 255);
}

TEST_F(MainWindowTest, ZoomRuleFitsOnlyPicturesTallerThanTheView) {
  const int viewW = Document().Width(), viewH = Document().Height();
  ASSERT_GT(viewW, 100);
  ASSERT_TRUE(Window->OpenFile(MakePicture("small.ppm", 50, 40)));
  EXPECT_EQ(Canvas().Zoom(), 100);
  ASSERT_TRUE(Window->OpenFile(MakePicture("wide.ppm", viewW + 300, 40)));
  EXPECT_EQ(Canvas().Zoom(), 100);
  ASSERT_TRUE(Window->OpenFile(MakePicture("tall.ppm", 40, viewH * 2)));
  EXPECT_LT(Canvas().Zoom(), 100);
  EXPECT_TRUE(Window->StatusLine().text().startsWith("tall.ppm : 40 x "));
}

TEST_F(MainWindowTest, ZoomButtonsWriteTheLongFormatAndStopAtTheBottom) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 64, 48)));
  const QString dpi = QString::number(Document().DpiX());
  Window->ZoomInButtonClick();
  EXPECT_EQ(Window->StatusLine().text(), "  pic.ppm : 64 x 48 pixels : " + dpi + " dpi : 110%");
  Canvas().SetZoom(5);
  Window->ZoomOutButtonClick();
  EXPECT_EQ(Canvas().Zoom(), 5);
  EXPECT_EQ(Window->StatusLine().text(), "  pic.ppm : 64 x 48 pixels : " + dpi + " dpi : 5%");
}

TEST_F(MainWindowTest, WheelZoomWritesTheShortFormatWithTheNewZoom) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 64, 48)));
  QWidget* viewport = Canvas().viewport();
  const QPointF at(10, 10);
  QWheelEvent towards(at, viewport->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &towards);
  EXPECT_EQ(Canvas().Zoom(), 108);
  EXPECT_TRUE(Window->StatusLine().text().endsWith(" dpi : 108%"));
  EXPECT_FALSE(Window->StatusLine().text().startsWith(" "));
  QWheelEvent away(at, viewport->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &away);
  EXPECT_EQ(Canvas().Zoom(), 99);  // 108 less Round(8.64)
  // A fine-grained wheel: two half notches make one.
  for (int i = 0; i < 2; ++i) {
    QWheelEvent half(at, viewport->mapToGlobal(at), {}, QPoint(0, -60), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &half);
  }
  EXPECT_EQ(Canvas().Zoom(), 107);  // 99 plus Round(7.92)
  // At the largest zoom a notch in changes nothing, and the line says so.
  Canvas().SetZoom(kMaxZoom);
  QApplication::sendEvent(viewport, &towards);
  EXPECT_EQ(Canvas().Zoom(), kMaxZoom);
  EXPECT_TRUE(Window->StatusLine().text().endsWith(" dpi : 6400%")) << Window->StatusLine().text().toStdString();
}

TEST_F(MainWindowTest, ScrollBarsMoveTheVisibleArea) {
  const int viewW = Document().Width();
  ASSERT_TRUE(Window->OpenFile(MakePicture("wide.ppm", viewW + 200, 40)));
  QScrollBar* bar = Canvas().horizontalScrollBar();
  ASSERT_GE(bar->maximum(), 200);
  bar->setValue(150);
  EXPECT_EQ(Document().ViewX(), 150);
  Window->ZoomOutButtonClick();  // 90 %: less to scroll
  EXPECT_LT(bar->maximum(), 200);
  EXPECT_LE(Document().ViewX(), bar->maximum());
}

TEST_F(MainWindowTest, ProgressPanelSitsWhereTheRulePutsIt) {
  EXPECT_EQ(TMainWindow::ProgressPanelOrigin(300, 100), QPoint(-15, 41));
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 300, 200)));
  QPoint seen(-999, -999);
  bool shown = false;
  const QWidget& panel = Control<QWidget>("Progress Panel");
  QObject::connect(&Control<QProgressBar>("Progress"), &QProgressBar::valueChanged, Window.get(), [&] {
    seen = panel.pos();
    shown = shown || panel.isVisible();
  });
  Control<QSlider>("Smoothing").setValue(2);
  Window->StartButtonClick();
  EXPECT_TRUE(shown);
  // Within the client area, which starts under the menu bar.
  const int menu = Window->menuBar()->height();
  ASSERT_GT(menu, 0);
  EXPECT_EQ(seen, TMainWindow::ProgressPanelOrigin(Window->width(), Window->height() - menu) + QPoint(0, menu));
  EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace murolux::app
