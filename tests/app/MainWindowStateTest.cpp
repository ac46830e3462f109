/*
 * These tests walk the window through its state table, which StateOf reads as kEmpty, kLoaded or
 * kConverted, across New, Open, Start and Revert. They check that a failed Open or Revert keeps
 * the document and reports one error, and that the contrast handler needs three layers. They also
 * cover the zoom rules for opening, keys, buttons, the wheel and a pinch, the scroll bars, and
 * where the progress panel sits. WheelTest sends wheel and gesture events straight to the canvas
 * viewport. It maps a view point back to the document point using the zoom and the document's
 * offset, so a test can check which point stays under the pointer.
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
#include <QTest>
#include <QWheelEvent>
#include <tuple>

#include "MainWindowFixture.h"

namespace murolux::app {
namespace {

TEST_F(MainWindowTest, StateTableThroughEveryTransition) {
  EXPECT_EQ(StateOf(*Window), kEmpty);
  EXPECT_EQ(Window->windowTitle(), "Murolux");

  // New starts a picture: the controls as after opening one.
  Window->NewBtnClick();
  // New from an empty window gives the same controls as opening a file: one white 1000 x 1000
  // picture.
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_EQ(Document().IEBitmap()->Width(), 1000);
  EXPECT_EQ(Document().IEBitmap()->Pixel24(999, 999), (TRGB{255, 255, 255}));
  EXPECT_TRUE(Window->StatusLine().text().startsWith("Untitled : 1000 x 1000 pixels : 300 dpi : "))
      << Window->StatusLine().text().toStdString();

  const QString pic = MakePicture("pic.ppm", 64, 48);
  ASSERT_TRUE(Window->OpenFile(pic));
  EXPECT_EQ(StateOf(*Window), kLoaded);
  // Right after opening, the status line reads name : W x H pixels : dpi : zoom%, with no leading
  // spaces.
  EXPECT_EQ(Window->StatusLine().text(),
            "pic.ppm : 64 x 48 pixels : " + QString::number(Document().DpiX()) + " dpi : 100%");

  Control<QSlider>("Colours").setValue(4);
  Window->StartButtonClick();
  EXPECT_EQ(StateOf(*Window), kConverted);
  ASSERT_EQ(Document().LayersCount(), 3);
  // After conversion the top layer is a Stamp layer with transparency 0, and the blend combo box
  // shows Stamp.
  EXPECT_EQ(Document().Layers(2)->Operation(), TIERenderOperation::ielStamp);
  EXPECT_EQ(Document().Layers(2)->Transparency(), 0);
  EXPECT_EQ(Control<QComboBox>("Blend Mode").currentText(), "Stamp");

  // The contrast slider writes its value straight into layer 2's transparency, so 128 gives 128,
  // and layer 2 stays current.
  Control<QSlider>("Contrast").setValue(128);
  EXPECT_EQ(Document().Layers(2)->Transparency(), 128);
  EXPECT_EQ(Document().LayersCurrent(), 2);

  // Revert sets the slider to 0 while layer 2 still exists, then reloads.
  Window->RevertButtonClick();
  // Revert returns to the loaded state with one layer, the slider at 0 and the Normal blend mode.
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_EQ(Control<QSlider>("Contrast").value(), 0);
  EXPECT_EQ(Document().LayersCount(), 1);
  EXPECT_EQ(Control<QComboBox>("Blend Mode").currentText(), "Normal");

  Window->StartButtonClick();
  // Opening a file while converted goes straight to the loaded state; the fixture's Discard answer
  // deals with the unsaved conversion.
  ASSERT_TRUE(Window->OpenFile(pic));  // converted -> loaded by Open
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, FailedOpenAndRevertKeepTheDocumentAndSayWhy) {
  // A missing file gives one error that names it, and the window stays empty.
  EXPECT_FALSE(Window->OpenFile(Dir.filePath("missing.ppm")));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("missing.ppm"));
  EXPECT_EQ(StateOf(*Window), kEmpty);

  const QString pic = MakePicture("pic.ppm", 40, 30);
  ASSERT_TRUE(Window->OpenFile(pic));
  Window->StartButtonClick();
  Control<QSlider>("Contrast").setValue(77);
  // The file is deleted before Revert, so the reload fails with a second error. The conversion,
  // its three layers, the transparency of 77 and the file name must all survive, so Revert must
  // not drop the document before the reload succeeds.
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
  // With only one layer the handler changes nothing, and layer 0 keeps a transparency of 255.
  EXPECT_EQ(Document().Layers(0)->Transparency(), 255);
}

TEST_F(MainWindowTest, ZoomRuleFitsOnlyPicturesTallerThanTheView) {
  // Before anything is opened, the document's size is the view's size.
  const int viewW = Document().Width(), viewH = Document().Height();
  ASSERT_GT(viewW, 100);
  ASSERT_TRUE(Window->OpenFile(MakePicture("small.ppm", 50, 40)));
  EXPECT_EQ(Canvas().Zoom(), 100);
  // A picture wider than the view but only 40 pixels tall stays at 100%; only one taller than the
  // view is fitted below 100%.
  ASSERT_TRUE(Window->OpenFile(MakePicture("wide.ppm", viewW + 300, 40)));
  EXPECT_EQ(Canvas().Zoom(), 100);
  ASSERT_TRUE(Window->OpenFile(MakePicture("tall.ppm", 40, viewH * 2)));
  EXPECT_LT(Canvas().Zoom(), 100);
  EXPECT_TRUE(Window->StatusLine().text().startsWith("tall.ppm : 40 x "));
}

TEST_F(MainWindowTest, ZoomKeysAndButtonsGoThroughTheStopsAndWriteTheLongFormat) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 64, 48)));
  // %1 takes the shown zoom percentage. After a zoom command the line has two leading spaces. Zoom
  // In from 100 reaches the stop at 150.
  const QString line = "  pic.ppm : 64 x 48 pixels : " + QString::number(Document().DpiX()) + " dpi : %1%";
  Window->ZoomInButtonClick();
  EXPECT_EQ(Window->StatusLine().text(), line.arg(150));
  // The keys a user presses, through the window's shortcuts; Ctrl+= where + needs Shift.
  QWidget& canvas = Canvas();
  // Each entry holds a key, the expected zoom and the percentage shown. The stops used run 50,
  // 200/3, 100, 150, 200, 300. Ctrl+1 jumps to 100, and 200/3 (about 66.67) is shown rounded as
  // 67.
  const std::vector<std::tuple<QKeyCombination, double, int>> keys = {
      {Qt::ControlModifier | Qt::Key_Plus, 200, 200},       {Qt::ControlModifier | Qt::Key_Equal, 300, 300},
      {Qt::ControlModifier | Qt::Key_Minus, 200, 200},      {Qt::ControlModifier | Qt::Key_1, 100, 100},
      {Qt::ControlModifier | Qt::Key_Minus, 200.0 / 3, 67}, {Qt::ControlModifier | Qt::Key_Minus, 50, 50}};
  for (const auto& [key, zoom, shown] : keys) {
    QTest::keyClick(&canvas, key.key(), key.keyboardModifiers());
    EXPECT_DOUBLE_EQ(Canvas().Zoom(), zoom) << QKeySequence(key).toString().toStdString();
    EXPECT_EQ(Window->StatusLine().text(), line.arg(shown));
  }
  // Fit lands between stops; the next step goes to the stop beyond it.
  QTest::keyClick(&canvas, Qt::Key_0, Qt::ControlModifier);
  const double fitted = Canvas().Zoom();
  ASSERT_GT(fitted, 800);
  Canvas().SetZoom(100);
  Window->ZoomFitButtonClick();
  EXPECT_EQ(Canvas().Zoom(), fitted);
  Window->ZoomInButtonClick();
  EXPECT_GT(Canvas().Zoom(), fitted);
  // At the smallest stop Zoom Out leaves the zoom, and the line still shows it.
  Canvas().SetZoom(100.0 / 64);
  Window->ZoomOutButtonClick();
  EXPECT_EQ(Canvas().Zoom(), 100.0 / 64);
  EXPECT_EQ(Window->StatusLine().text(), line.arg(2));
}

class WheelTest : public MainWindowTest {
 protected:
  // A wheel turn over the view at `at`; positive y turns away from the user.
  void Turn(QPoint angle, Qt::KeyboardModifiers keys, QPointF at = QPointF(100, 80)) {
    QWidget* viewport = Canvas().viewport();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, angle, Qt::NoButton, keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  // The document point under view point `at`.
  QPointF DocumentPointAt(QPointF at) {
    // The offset is subtracted and the result divided by the scale. For example, at 200% with an
    // offset of (10, 20), view point (130, 90) maps to document point (60, 35).
    const double scale = Canvas().Zoom() / 100;
    return (at - QPointF(Document().OffsetX(), Document().OffsetY())) / scale;
  }
};

TEST_F(WheelTest, ThePlainWheelScrollsAndShiftTurnsItSideways) {
  const int viewW = Document().Width(), viewH = Document().Height();
  // The picture is 400 pixels larger than the view both ways, so it can scroll in both directions.
  ASSERT_TRUE(Window->OpenFile(MakePicture("big.ppm", viewW + 400, viewH + 400)));
  Canvas().SetZoom(100);
  const int x = Document().ViewX(), y = Document().ViewY();
  Turn(QPoint(0, -120), Qt::NoModifier);  // towards the user: down the picture
  EXPECT_EQ(Canvas().Zoom(), 100);
  EXPECT_GT(Document().ViewY(), y);
  EXPECT_EQ(Document().ViewX(), x);
  const int down = Document().ViewY();
  Turn(QPoint(0, 120), Qt::NoModifier);
  EXPECT_EQ(Document().ViewY(), y);
  // With Shift, the same notch scrolls sideways, and by the same distance as the vertical step.
  Turn(QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_GT(Document().ViewX(), x);
  EXPECT_EQ(Document().ViewX() - x, down - y);  // by the same steps, not a page
  EXPECT_EQ(Document().ViewY(), y);
  EXPECT_EQ(Canvas().Zoom(), 100);
}

TEST_F(WheelTest, CtrlWheelZoomsThroughTheStopsAroundThePointer) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 600, 450)));
  Canvas().SetZoom(100);
  // Ctrl and a notch away from the user goes from 100 to the 150 stop. A wheel zoom writes the
  // short status line with no leading space.
  Turn(QPoint(0, 120), Qt::ControlModifier);  // away from the user: in
  EXPECT_EQ(Canvas().Zoom(), 150);
  EXPECT_TRUE(Window->StatusLine().text().endsWith(" dpi : 150%"));
  EXPECT_FALSE(Window->StatusLine().text().startsWith(" "));
  const QPointF at(130, 90);
  const QPointF under = DocumentPointAt(at);
  Turn(QPoint(0, 120), Qt::ControlModifier, at);
  EXPECT_EQ(Canvas().Zoom(), 200);
  // The picture is now larger than the view: the point stays under the pointer.
  ASSERT_GT(600 * 2, Document().Width());
  ASSERT_GT(450 * 2, Document().Height());
  const QPointF still = DocumentPointAt(at);
  EXPECT_NEAR(still.x(), under.x(), 1);
  EXPECT_NEAR(still.y(), under.y(), 1);
  Turn(QPoint(0, -120), Qt::ControlModifier, at);
  EXPECT_EQ(Canvas().Zoom(), 150);
  // A fine-grained wheel: two half notches make one.
  Turn(QPoint(0, -60), Qt::ControlModifier);
  EXPECT_EQ(Canvas().Zoom(), 150);
  Turn(QPoint(0, -60), Qt::ControlModifier);
  EXPECT_EQ(Canvas().Zoom(), 100);
  // At the largest zoom a notch in changes nothing, and the line says so.
  Canvas().SetZoom(kMaxZoom);
  Turn(QPoint(0, 120), Qt::ControlModifier);
  EXPECT_EQ(Canvas().Zoom(), kMaxZoom);
  EXPECT_TRUE(Window->StatusLine().text().endsWith(" dpi : 6400%")) << Window->StatusLine().text().toStdString();
}

TEST_F(WheelTest, APinchZoomsSmoothlyAroundTheFingers) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 400, 300)));
  Canvas().SetZoom(300);  // larger than the view both ways
  const QPointF at(150, 120);
  const QPointF under = DocumentPointAt(at);
  QWidget* viewport = Canvas().viewport();
  // A gesture value of 0.1 scales the zoom by 1.1, so 300 becomes 330. The result ignores the
  // stops, and the point under the fingers stays within one pixel.
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                            viewport->mapToGlobal(at), 0.1, QPointF());
  QApplication::sendEvent(viewport, &pinch);
  EXPECT_DOUBLE_EQ(Canvas().Zoom(), 330);
  EXPECT_TRUE(Window->StatusLine().text().endsWith(" dpi : 330%"));
  EXPECT_NEAR(DocumentPointAt(at).x(), under.x(), 1);
  EXPECT_NEAR(DocumentPointAt(at).y(), under.y(), 1);
}

TEST_F(MainWindowTest, ScrollBarsMoveTheVisibleArea) {
  const int viewW = Document().Width();
  // The picture is 200 pixels wider than the view, so the scroll bar's range reaches at least 200,
  // and setting 150 moves ViewX to 150. Zooming out shrinks the range, and ViewX is kept within
  // the new maximum.
  ASSERT_TRUE(Window->OpenFile(MakePicture("wide.ppm", viewW + 200, 40)));
  QScrollBar* bar = Canvas().horizontalScrollBar();
  ASSERT_GE(bar->maximum(), 200);
  bar->setValue(150);
  EXPECT_EQ(Document().ViewX(), 150);
  Window->ZoomOutButtonClick();  // 66.7 %: less to scroll
  EXPECT_LT(bar->maximum(), 200);
  EXPECT_LE(Document().ViewX(), bar->maximum());
}

TEST_F(MainWindowTest, ProgressPanelSitsWhereTheRulePutsIt) {
  // The rule itself is checked on fixed numbers: a 300 x 100 area gives (-15, 41).
  EXPECT_EQ(TMainWindow::ProgressPanelOrigin(300, 100), QPoint(-15, 41));
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 300, 200)));
  QPoint seen(-999, -999);
  bool shown = false;
  const QWidget& panel = Control<QWidget>("Progress Panel");
  // Each progress step records where the panel is and whether it has been shown, because the panel
  // is hidden again once the conversion ends.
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
  // The rule is applied to the client area below the menu bar, and the result is moved down by the
  // menu bar's height.
  EXPECT_EQ(seen, TMainWindow::ProgressPanelOrigin(Window->width(), Window->height() - menu) + QPoint(0, menu));
  EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace murolux::app
