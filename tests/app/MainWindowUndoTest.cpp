// Every command of the editor is one undo step: undo gives back every layer
// byte for byte and the controls of the state before, redo the state after.

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "MainWindowFixture.h"
#include "app/TCanvasSizeDialog.h"
#include "app/TColourDialog.h"
#include "app/TEffectsDialog.h"
#include "app/TImageSizeDialog.h"
#include "app/TRotateDialog.h"
#include "image/TIEBitmap.h"
#include "proc/TImageProc.h"
#include "image/TIEMask.h"

namespace murolux::app {
namespace {

// One command under test. Its Caption must follow "Undo " and "Redo " in the Edit items. Prepare
// runs after opening (and converting when Converted is set) but before the step count and the
// before-snapshot, so its selection belongs to the state that undo must bring back.
struct TCommand {
  const char* Caption;  // the step's name
  bool Converted;       // run on a converted document, else on the opened photo
  std::function<void(TMainWindow&)> Run;
  std::function<void(TMainWindow&)> Prepare = [](TMainWindow&) {};  // a step of its own before
};

// Every entry must change the document, because the test requires after and before to differ.
// Start Conversion, Invert and Colour run on the opened photo; every other entry converts first.
const TCommand kCommands[] = {
    {"Rotate 90 CW", true, [](TMainWindow& f) { f.Rotate90cwClick(); }},
    {"Rotate 180", true, [](TMainWindow& f) { f.Rotate180Click(); }},
    {"Flip Vertical", true, [](TMainWindow& f) { f.FlipVerticalClick(); }},
    {"Randomize", true, [](TMainWindow& f) { f.RandomButtonClick(); }},
    {"Start Conversion", false, [](TMainWindow& f) { f.StartButtonClick(); }},
    {"Contrast", true,
     [](TMainWindow& f) {  // a drag: press, several positions, release
       // The slider stays held down through all three values and is released after, so the whole
       // drag must count as one Contrast step.
       Control<QSlider>(f, "Contrast").setSliderDown(true);
       for (int v : {30, 90, 140}) Control<QSlider>(f, "Contrast").setValue(v);
       Control<QSlider>(f, "Contrast").setSliderDown(false);
     }},
    {"Paste", true, [](TMainWindow& f) { f.PasteBtnClick(); }},
    {"Select All", true, [](TMainWindow& f) { f.SelectAllClick(); }},
    {"Grayscale", true, [](TMainWindow& f) { f.GrayscaleClick(); }},
    {"Invert", false, [](TMainWindow& f) { f.InvertClick(); }},
    {"Clear", true, [](TMainWindow& f) { f.ClearBtnClick(); },
     [](TMainWindow& f) { f.SelectRectangle(QRect(2, 3, 10, 6)); }},
    {"Crop", true, [](TMainWindow& f) { f.CropClick(); },
     [](TMainWindow& f) { f.SelectRectangle(QRect(4, 2, 12, 9)); }},
    {"Image Size", true,
     [](TMainWindow& f) {
       // Registered before the click that shows the dialog. A width of 15 differs from the photo's
       // 30, so the document changes.
       WhenShown<TImageSizeDialog>([](TImageSizeDialog& d) { d.WidthBox->setValue(15); });
       f.ImageSizeClick();
     }},
    {"Canvas Size", true,
     [](TMainWindow& f) {
       WhenShown<TCanvasSizeDialog>([](TCanvasSizeDialog& d) {
         d.WidthBox->setValue(40);
         // The anchor button is found by its TCanvasAnchor value used as the button id; width 40
         // against 30 grows the canvas.
         d.Anchors->button(int(TCanvasAnchor::BottomRight))->setChecked(true);
       });
       f.CanvasSizeClick();
     }},
    {"Rotate 30° CW", true,
     [](TMainWindow& f) {
       WhenShown<TRotateDialog>([](TRotateDialog& d) { d.Angle->setValue(30); });
       f.RotateArbitraryClick();
     }},
    {"Colour", false,
     [](TMainWindow& f) {
       WhenShown<TColourDialog>([](TColourDialog& d) { d.Hue->setValue(90); });
       f.ColourClick();
     }},
    {"Blur", true,
     [](TMainWindow& f) {
       WhenShown<TEffectsDialog>([](TEffectsDialog& d) { d.Value->setValue(3); });
       f.EffectsClick();
     }},
};

// For each command, one new undo step must appear, captioned with the command's name. Undo must
// give back the serialized document exactly as before, and redo exactly as after. Redo stays
// disabled whenever the newest step is the current one.
TEST_F(MainWindowTest, EveryCommandIsOneStepUndoneAndRedoneWhole) {
  const QString pic = MakePicture("pic.ppm", 30, 20);
  for (const TCommand& c : kCommands) {
    SCOPED_TRACE(c.Caption);
    // Reopening the picture for each command gives every case the same starting photo, whatever
    // the previous command did.
    ASSERT_TRUE(Window->OpenFile(pic));
    if (c.Converted) Window->StartButtonClick();
    c.Prepare(*Window);
    TImageProc& proc = Document().Proc();
    // Counted after Prepare, so a selection step made by Prepare is not charged to the command.
    const int steps = proc.UndoCount();
    const std::string before = DocumentOf(*Window);
    c.Run(*Window);
    const std::string after = DocumentOf(*Window);
    // An ASSERT, because if nothing changed, the undo and redo comparisons below would prove
    // nothing.
    ASSERT_NE(after, before);
    EXPECT_EQ(proc.UndoCount(), steps + 1);
    EXPECT_TRUE(MenuItem("Edit", "Undo").isEnabled());
    EXPECT_EQ(MenuItem("Edit", "Undo").text(), QStringLiteral("Undo ") + c.Caption);
    EXPECT_EQ(MenuItem("Edit", "Undo").toolTip(), QStringLiteral("Undo ") + c.Caption);
    // A new step leaves nothing to redo, so Redo is disabled and shows its bare text.
    EXPECT_FALSE(MenuItem("Edit", "Redo").isEnabled());
    EXPECT_EQ(MenuItem("Edit", "Redo").text(), "Redo");

    Window->UndoBtnClick();
    EXPECT_EQ(DocumentOf(*Window), before);
    EXPECT_EQ(MenuItem("Edit", "Redo").text(), QStringLiteral("Redo ") + c.Caption);
    EXPECT_EQ(MenuItem("Edit", "Redo").toolTip(), QStringLiteral("Redo ") + c.Caption);
    Window->RedoBtnClick();
    EXPECT_EQ(DocumentOf(*Window), after);
    EXPECT_FALSE(MenuItem("Edit", "Redo").isEnabled());
  }
  // Errors gathers what the window reported during every command; it is checked once, joined by
  // newlines.
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// The conversion is the first step after opening, so Undo is disabled right after OpenFile and
// again once the conversion is undone. Undo must bring back the loaded state and the photo's
// bytes; redo must bring back the converted state with three layers.
TEST_F(MainWindowTest, UndoOfTheConversionReturnsToThePhotoWithItsControls) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  const std::string photo = DocumentOf(*Window);
  EXPECT_FALSE(MenuItem("Edit", "Undo").isEnabled());
  Window->StartButtonClick();
  Window->UndoBtnClick();
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_EQ(DocumentOf(*Window), photo);
  EXPECT_FALSE(MenuItem("Edit", "Undo").isEnabled());
  Window->RedoBtnClick();
  EXPECT_EQ(StateOf(*Window), kConverted);
  EXPECT_EQ(Document().LayersCount(), 3);
}

// The keys a user of another editor reaches for, through the window's shortcuts.
TEST_F(MainWindowTest, UndoAndRedoKeysOfEveryHabit) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  const std::string photo = DocumentOf(*Window);
  Window->StartButtonClick();
  const std::string converted = DocumentOf(*Window);
  QWidget& canvas = Canvas();
  // Each round presses Ctrl+Z and then one redo habit, so each round starts and ends on the
  // converted document.
  for (QKeyCombination redo : {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z,
                               Qt::ControlModifier | Qt::Key_Y, Qt::ControlModifier | Qt::Key_R}) {
    SCOPED_TRACE(QKeySequence(redo).toString().toStdString());
    // The keys are sent to the canvas, so the window's shortcuts must reach it from there.
    QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DocumentOf(*Window), photo);
    QTest::keyClick(&canvas, redo.key(), redo.keyboardModifiers());
    EXPECT_EQ(DocumentOf(*Window), converted);
  }
}

TEST_F(MainWindowTest, DeleteClearsTheSelection) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Window->StartButtonClick();
  Window->SelectRectangle(QRect(2, 3, 10, 6));
  QTest::keyClick(&Canvas(), Qt::Key_Delete);
  // UndoCaptions(0) is the newest step, so Delete must act as Clear.
  EXPECT_EQ(Document().Proc().UndoCaptions(0), "Clear");
  // The stamp layer above the photo goes clear inside the selection only.
  const TIEBitmap* alpha = Document().Layers(2)->Bitmap()->AlphaChannelIfAny();
  ASSERT_NE(alpha, nullptr);
  // (5, 5) lies inside the rectangle 2..11 x 3..8 and goes clear; (20, 15) lies outside and stays
  // at 255.
  EXPECT_EQ(alpha->Pixel8(5, 5), 0);
  EXPECT_EQ(alpha->Pixel8(20, 15), 255);
}

// A drag selects the pixels between its ends, at any zoom; a click selects none.
TEST_F(MainWindowTest, ADragSelectsAsManyPixelsAsItSpans) {
  // At 400 x 300, the selection 10..209 x 20..169 fits inside the picture.
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 400, 300)));
  QWidget* viewport = Canvas().viewport();
  auto drag = [&](QPointF from, QPointF to) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, from.toPoint());
    QTest::mouseMove(viewport, to.toPoint());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to.toPoint());
  };
  for (double zoom : {100.0, 200.0}) {
    SCOPED_TRACE(zoom);
    Canvas().SetZoom(zoom);
    // Where the view draws document pixel (0, 0).
    const QPointF origin(Document().OffsetX(), Document().OffsetY());
    const double scale = zoom / 100;
    // A screen point is the document point times scale, plus the offset. At 200% the drag runs
    // from origin + (20, 40) to origin + (420, 340) and must still select the same document
    // pixels.
    drag(origin + QPointF(10, 20) * scale, origin + QPointF(210, 170) * scale);
    ASSERT_TRUE(Document().Selected());
    const TIEMask& mask = *Document().SelectionMask();
    // A QRect built from two corners includes both, so X2 = 209 and Y2 = 169 give 200 x 150 at
    // (10, 20); the drag's end pixel (210, 170) is not selected.
    EXPECT_EQ(QRect(QPoint(mask.X1(), mask.Y1()), QPoint(mask.X2(), mask.Y2())), QRect(10, 20, 200, 150));
  }
  const QPoint somewhere(Document().OffsetX() + 40, Document().OffsetY() + 40);
  // A click that does not move, here at 200%, must drop the selection made before it.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, somewhere);
  EXPECT_FALSE(Document().Selected());
}

TEST_F(MainWindowTest, ABurstOfContrastKeysIsOneStepEndedByThePause) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Window->StartButtonClick();
  const int steps = Document().Proc().UndoCount();
  // Values set without holding the slider down, with no pause between them, must still make a
  // single Contrast step.
  for (int v : {10, 20, 30}) Control<QSlider>("Contrast").setValue(v);
  // The next command ends the burst before it starts its own step.
  Window->Rotate180Click();
  // Two steps, the burst and the rotation; UndoCaptions(1) is the step below the newest.
  EXPECT_EQ(Document().Proc().UndoCount(), steps + 2);
  EXPECT_EQ(Document().Proc().UndoCaptions(1), "Contrast");
  Window->UndoBtnClick();
  Window->UndoBtnClick();
  // Two undos go back to before the burst: layer 2's transparency and the slider's position both
  // return to 0.
  EXPECT_EQ(Document().Layers(2)->Transparency(), 0);
  EXPECT_EQ(Control<QSlider>("Contrast").value(), 0);
}

}  // namespace
}  // namespace murolux::app
