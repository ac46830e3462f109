/*
 * Drives the main form through its document states (empty, loaded and converted) by calling its
 * click handlers and setting its sliders directly. After each step it checks the state, the layers
 * and the status line. The fixture from FormFixture.h supplies Form, View(), StateOf, MakePicture
 * and the Errors list that collects reported messages. Further tests pin down the zoom rule on
 * opening, the two status-line formats written by the zoom buttons and the wheel, scroll-bar
 * tracking, and where the progress panel sits during a conversion.
 */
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

#include "FormFixture.h"
#include "app/LayerPanel.h"

namespace murolux::app {
namespace {

TEST_F(FormTest, StateTableThroughEveryTransition) {
  EXPECT_EQ(StateOf(*Form), kEmpty);
  EXPECT_EQ(Form->windowTitle(), "Murolux");

  // New starts a picture: the controls as after opening one.
  Form->NewBtnClick();
  EXPECT_EQ(StateOf(*Form), kLoaded);
  // New gives a 1000 x 1000 white picture named Untitled at 300 dpi; opening a file then replaces
  // it, and the line shows the view's own dpi at 100%.
  EXPECT_EQ(View().IEBitmap()->Width(), 1000);
  EXPECT_EQ(View().IEBitmap()->Pixel24(999, 999), (TRGB{255, 255, 255}));
  EXPECT_TRUE(Form->StatusBar->text().startsWith("Untitled : 1000 x 1000 pixels : 300 dpi : "))
      << Form->StatusBar->text().toStdString();

  const QString pic = MakePicture("pic.ppm", 64, 48);
  ASSERT_TRUE(Form->OpenFile(pic));
  EXPECT_EQ(StateOf(*Form), kLoaded);
  EXPECT_EQ(Form->StatusBar->text(), "pic.ppm : 64 x 48 pixels : " + QString::number(View().DpiX()) + " dpi : 100%");

  // Four colours and then Start give three layers. Layer 2 is the stamp copy, drawn with the Stamp
  // operation and fully transparent (0) until Contrast is raised.
  Form->ColoursTrackBar->setValue(4);
  Form->StartButtonClick();
  EXPECT_EQ(StateOf(*Form), kConverted);
  ASSERT_EQ(View().LayersCount(), 3);
  EXPECT_EQ(View().Layers(2)->Operation(), TIERenderOperation::ielStamp);
  EXPECT_EQ(View().Layers(2)->Transparency(), 0);
  EXPECT_EQ(Form->LayersPanel->LayerModeBox->currentText(), "Stamp");

  // Contrast writes straight into layer 2's transparency and keeps layer 2 as the current layer.
  Form->OpacityTrackBar->setValue(128);
  EXPECT_EQ(View().Layers(2)->Transparency(), 128);
  EXPECT_EQ(View().LayersCurrent(), 2);

  // Revert sets the slider to 0 while layer 2 still exists, then reloads.
  Form->RevertButtonClick();
  EXPECT_EQ(StateOf(*Form), kLoaded);
  EXPECT_EQ(Form->OpacityTrackBar->value(), 0);
  EXPECT_EQ(View().LayersCount(), 1);
  EXPECT_EQ(Form->LayersPanel->LayerModeBox->currentText(), "Normal");

  Form->StartButtonClick();
  ASSERT_TRUE(Form->OpenFile(pic));  // converted -> loaded by Open
  EXPECT_EQ(StateOf(*Form), kLoaded);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// A missing file reports one error naming it and leaves the form empty. A Revert whose file has
// since gone reports a second error and keeps everything: the converted state, the three layers,
// the Contrast of 77 and the file name.
TEST_F(FormTest, FailedOpenAndRevertKeepTheDocumentAndSayWhy) {
  EXPECT_FALSE(Form->OpenFile(Dir.filePath("missing.ppm")));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("missing.ppm"));
  EXPECT_EQ(StateOf(*Form), kEmpty);

  const QString pic = MakePicture("pic.ppm", 40, 30);
  ASSERT_TRUE(Form->OpenFile(pic));
  Form->StartButtonClick();
  Form->OpacityTrackBar->setValue(77);
  ASSERT_TRUE(QFile::remove(pic));
  Form->RevertButtonClick();
  ASSERT_EQ(Errors.size(), 2);
  EXPECT_TRUE(Errors[1].contains("pic.ppm"));
  EXPECT_EQ(StateOf(*Form), kConverted);
  EXPECT_EQ(View().LayersCount(), 3);
  EXPECT_EQ(View().Layers(2)->Transparency(), 77);
  EXPECT_EQ(Form->CurrentFileName(), pic);
}

// With only the opened photo there is no stamp layer, so even a direct call of the Contrast
// handler leaves layer 0 at full opacity (255).
TEST_F(FormTest, ContrastNeedsThreeLayers) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 20, 20)));
  Form->OpacityTrackBarChange(200);  // the handler itself, the slider being disabled
  EXPECT_EQ(View().LayersCount(), 1);
  EXPECT_EQ(View().Layers(0)->Transparency(), 255);
}

// Only height decides fitting. A 50 x 40 picture and one 300 pixels wider than the view both open
// at 100 %, while one twice the view's height opens below 100 %.
TEST_F(FormTest, ZoomRuleFitsOnlyPicturesTallerThanTheView) {
  const int viewW = View().Width(), viewH = View().Height();
  ASSERT_GT(viewW, 100);
  ASSERT_TRUE(Form->OpenFile(MakePicture("small.ppm", 50, 40)));
  EXPECT_EQ(Form->ImageView1->Zoom(), 100);
  ASSERT_TRUE(Form->OpenFile(MakePicture("wide.ppm", viewW + 300, 40)));
  EXPECT_EQ(Form->ImageView1->Zoom(), 100);
  ASSERT_TRUE(Form->OpenFile(MakePicture("tall.ppm", 40, viewH * 2)));
  EXPECT_LT(Form->ImageView1->Zoom(), 100);
  EXPECT_TRUE(Form->StatusBar->text().startsWith("tall.ppm : 40 x "));
}

// The zoom buttons write the status line with two leading spaces. Zoom in from 100 goes to 110. At
// 5 % zoom out has no effect, yet the line is still rewritten with 5%.
TEST_F(FormTest, ZoomButtonsWriteTheLongFormatAndStopAtTheBottom) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 64, 48)));
  const QString dpi = QString::number(View().DpiX());
  Form->ZoomInButtonClick();
  EXPECT_EQ(Form->StatusBar->text(), "  pic.ppm : 64 x 48 pixels : " + dpi + " dpi : 110%");
  Form->ImageView1->SetZoom(5);
  Form->ZoomOutButtonClick();
  EXPECT_EQ(Form->ImageView1->Zoom(), 5);
  EXPECT_EQ(Form->StatusBar->text(), "  pic.ppm : 64 x 48 pixels : " + dpi + " dpi : 5%");
}

// A wheel delta of -120 is one notch in and +120 one notch out. Each notch moves the zoom by 8 %
// of its current value, rounded: 100 to 108, then 108 less Round(8.64) gives 99. Unlike the
// buttons, the wheel writes the line with no leading spaces.
TEST_F(FormTest, WheelZoomWritesTheShortFormatWithTheNewZoom) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 64, 48)));
  QWidget* viewport = Form->ImageView1->viewport();
  const QPointF at(10, 10);
  QWheelEvent towards(at, viewport->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &towards);
  EXPECT_EQ(Form->ImageView1->Zoom(), 108);
  EXPECT_TRUE(Form->StatusBar->text().endsWith(" dpi : 108%"));
  EXPECT_FALSE(Form->StatusBar->text().startsWith(" "));
  QWheelEvent away(at, viewport->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &away);
  EXPECT_EQ(Form->ImageView1->Zoom(), 99);  // 108 less Round(8.64)
  // A fine-grained wheel: two half notches make one.
  for (int i = 0; i < 2; ++i) {
    QWheelEvent half(at, viewport->mapToGlobal(at), {}, QPoint(0, -60), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &half);
  }
  EXPECT_EQ(Form->ImageView1->Zoom(), 107);  // 99 plus Round(7.92)
  // At the largest zoom a notch in changes nothing, and the line says so.
  Form->ImageView1->SetZoom(kMaxZoom);
  QApplication::sendEvent(viewport, &towards);
  EXPECT_EQ(Form->ImageView1->Zoom(), kMaxZoom);
  EXPECT_TRUE(Form->StatusBar->text().endsWith(" dpi : 6400%")) << Form->StatusBar->text().toStdString();
}

// With the picture 200 pixels wider than the view, the bar reaches at least 200 and its value
// becomes the view's ViewX. Zooming out to 90 % shrinks the range below 200, and ViewX is pulled
// in so it never exceeds the new maximum.
TEST_F(FormTest, ScrollBarsMoveTheVisibleArea) {
  const int viewW = View().Width();
  ASSERT_TRUE(Form->OpenFile(MakePicture("wide.ppm", viewW + 200, 40)));
  QScrollBar* bar = Form->ImageView1->horizontalScrollBar();
  ASSERT_GE(bar->maximum(), 200);
  bar->setValue(150);
  EXPECT_EQ(View().ViewX(), 150);
  Form->ZoomOutButtonClick();  // 90 %: less to scroll
  EXPECT_LT(bar->maximum(), 200);
  EXPECT_LE(View().ViewX(), bar->maximum());
}

// The origin rule is first checked against fixed numbers, then in place. The lambda samples the
// panel's position and visibility at every progress tick of a conversion, and the panel must be
// hidden again once Start returns.
TEST_F(FormTest, ProgressPanelSitsWhereTheRulePutsIt) {
  EXPECT_EQ(TForm1::ProgressPanelOrigin(300, 100), QPoint(-15, 41));
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 300, 200)));
  QPoint seen(-999, -999);
  bool shown = false;
  QObject::connect(Form->sProgressBar1, &QProgressBar::valueChanged, Form.get(), [&] {
    seen = Form->ProgressPanel->pos();
    shown = shown || Form->ProgressPanel->isVisible();
  });
  Form->SmoothingTrackbar->setValue(2);
  Form->StartButtonClick();
  EXPECT_TRUE(shown);
  // Within the client area, which starts under the menu bar.
  const int menu = Form->menuBar()->height();
  ASSERT_GT(menu, 0);
  // The rule is given the client height, which is the window height less the menu bar, and its
  // result is shifted down by the menu bar's height.
  EXPECT_EQ(seen, TForm1::ProgressPanelOrigin(Form->width(), Form->height() - menu) + QPoint(0, menu));
  EXPECT_FALSE(Form->ProgressPanel->isVisible());
}

}  // namespace
}  // namespace murolux::app
