// Every command of the editor is one undo step: undo gives back every layer
// byte for byte and the controls of the state before, redo the state after.

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "FormFixture.h"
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

// Answers the dialog a command is about to open.
template <class Dialog>
void WhenShown(const std::function<void(Dialog&)>& fill) {
  // The zero-delay timer only fires once the command's modal dialog is running its own event loop,
  // so this must be set up before the command starts. It then fills whatever modal dialog is
  // active and accepts it. A failed ASSERT here only leaves the lambda.
  QTimer::singleShot(0, [fill] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(*dialog);
    dialog->accept();
  });
}

// The undo count and the before-document are read after Prepare, so a selection made there is
// never part of the step under test.
struct TCommand {
  const char* Caption;  // the step's name
  bool Converted;       // run on a converted document, else on the opened photo
  std::function<void(TForm1&)> Run;
  std::function<void(TForm1&)> Prepare = [](TForm1&) {};  // a step of its own before
};

// Converted false means the command runs on the opened photo itself, which Start Conversion needs.
const TCommand kCommands[] = {
    {"Rotate 90 CW", true, [](TForm1& f) { f.Rotate90cwClick(); }},
    {"Rotate 180", true, [](TForm1& f) { f.Rotate180Click(); }},
    {"Flip Vertical", true, [](TForm1& f) { f.FlipVerticalClick(); }},
    {"Randomize", true, [](TForm1& f) { f.RandomButtonClick(); }},
    {"Start Conversion", false, [](TForm1& f) { f.StartButtonClick(); }},
    {"Contrast", true,
     [](TForm1& f) {  // a drag: press, several positions, release
       // The whole drag, all three positions included, must make one undo step, not one step per
       // value.
       f.OpacityTrackBar->setSliderDown(true);
       for (int v : {30, 90, 140}) f.OpacityTrackBar->setValue(v);
       f.OpacityTrackBar->setSliderDown(false);
     }},
    {"Paste", true, [](TForm1& f) { f.PasteBtnClick(); }},
    {"Select All", true, [](TForm1& f) { f.SelectAllClick(); }},
    {"Grayscale", true, [](TForm1& f) { f.GrayscaleClick(); }},
    {"Invert", false, [](TForm1& f) { f.InvertClick(); }},
    {"Clear", true, [](TForm1& f) { f.ClearBtnClick(); },
     [](TForm1& f) { f.SelectRectangle(QRect(2, 3, 10, 6)); }},
    {"Crop", true, [](TForm1& f) { f.CropClick(); }, [](TForm1& f) { f.SelectRectangle(QRect(4, 2, 12, 9)); }},
    {"Image Size", true,
     [](TForm1& f) {
       WhenShown<TImageSizeDialog>([](TImageSizeDialog& d) { d.WidthBox->setValue(15); });
       f.ImageSizeClick();
     }},
    {"Canvas Size", true,
     [](TForm1& f) {
       WhenShown<TCanvasSizeDialog>([](TCanvasSizeDialog& d) {
         d.WidthBox->setValue(40);
         d.Anchors->button(int(TCanvasAnchor::BottomRight))->setChecked(true);
       });
       f.CanvasSizeClick();
     }},
    {"Rotate 30°", true,
     [](TForm1& f) {
       WhenShown<TRotateDialog>([](TRotateDialog& d) { d.Angle->setValue(30); });
       f.RotateArbitraryClick();
     }},
    {"Colour", false,
     [](TForm1& f) {
       WhenShown<TColourDialog>([](TColourDialog& d) { d.Hue->setValue(90); });
       f.ColourClick();
     }},
    {"Blur", true,
     [](TForm1& f) {
       WhenShown<TEffectsDialog>([](TEffectsDialog& d) { d.Value->setValue(3); });
       f.EffectsClick();
     }},
};

// Each command starts from a fresh open of the same 30 x 20 photo. Afterwards exactly one step
// must have been added, Undo must name it in its tooltip, and Redo must be off. Undo must return
// the document to its earlier bytes and redo to its later ones, with Redo off again once the last
// step is redone.
TEST_F(FormTest, EveryCommandIsOneStepUndoneAndRedoneWhole) {
  const QString pic = MakePicture("pic.ppm", 30, 20);
  for (const TCommand& c : kCommands) {
    SCOPED_TRACE(c.Caption);
    ASSERT_TRUE(Form->OpenFile(pic));
    if (c.Converted) Form->StartButtonClick();
    c.Prepare(*Form);
    TImageProc& proc = View().Proc();
    const int steps = proc.UndoCount();
    const std::string before = DocumentOf(*Form);
    c.Run(*Form);
    const std::string after = DocumentOf(*Form);
    // A command that changed nothing would make the undo and redo comparisons prove nothing.
    ASSERT_NE(after, before);
    EXPECT_EQ(proc.UndoCount(), steps + 1);
    EXPECT_TRUE(Form->UndoItem->isEnabled());
    EXPECT_EQ(Form->UndoItem->text(), "Undo");
    EXPECT_EQ(Form->UndoItem->toolTip(), QStringLiteral("Undo ") + c.Caption);
    EXPECT_FALSE(Form->RedoItem->isEnabled());

    Form->UndoBtnClick();
    EXPECT_EQ(DocumentOf(*Form), before);
    EXPECT_EQ(Form->RedoItem->toolTip(), QStringLiteral("Redo ") + c.Caption);
    Form->RedoBtnClick();
    EXPECT_EQ(DocumentOf(*Form), after);
    EXPECT_FALSE(Form->RedoItem->isEnabled());
  }
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Opening leaves nothing to undo. Undoing the conversion therefore returns to the loaded state
// with Undo disabled again, and redo brings back the three layers and the converted state.
TEST_F(FormTest, UndoOfTheConversionReturnsToThePhotoWithItsControls) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 30, 20)));
  const std::string photo = DocumentOf(*Form);
  EXPECT_FALSE(Form->UndoItem->isEnabled());
  Form->StartButtonClick();
  Form->UndoBtnClick();
  EXPECT_EQ(StateOf(*Form), kLoaded);
  EXPECT_EQ(DocumentOf(*Form), photo);
  EXPECT_FALSE(Form->UndoItem->isEnabled());
  Form->RedoBtnClick();
  EXPECT_EQ(StateOf(*Form), kConverted);
  EXPECT_EQ(View().LayersCount(), 3);
}

// Contrast moved without the slider held down, as keys move it, makes one step covering all three
// values. Rotate then adds a second step, so the step just below the newest (index 1) is Contrast.
// Two undos return both layer 2 and the slider to 0.
TEST_F(FormTest, ABurstOfContrastKeysIsOneStepEndedByThePause) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Form->StartButtonClick();
  const int steps = View().Proc().UndoCount();
  for (int v : {10, 20, 30}) Form->OpacityTrackBar->setValue(v);
  // The next command ends the burst before it starts its own step.
  Form->Rotate180Click();
  EXPECT_EQ(View().Proc().UndoCount(), steps + 2);
  EXPECT_EQ(View().Proc().UndoCaptions(1), "Contrast");
  Form->UndoBtnClick();
  Form->UndoBtnClick();
  EXPECT_EQ(View().Layers(2)->Transparency(), 0);
  EXPECT_EQ(Form->OpacityTrackBar->value(), 0);
}

}  // namespace
}  // namespace murolux::app
