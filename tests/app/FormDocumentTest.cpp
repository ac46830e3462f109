// No silent loss: the changed mark, the question before changes are lost and
// its three answers, New and Close, and which menu items can act when.

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "FormFixture.h"
#include "image/TIEBitmap.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

// The changed mark is shown as an asterisk after the file name in the title, and the program name
// always follows a dash.
TEST_F(FormTest, TitleCarriesTheNameAndTheChangedMark) {
  EXPECT_EQ(Form->windowTitle(), "Murolux");
  ASSERT_TRUE(Form->OpenFile(MakePicture("coffee.ppm", 30, 20)));
  EXPECT_EQ(Form->windowTitle(), "coffee.ppm - Murolux");
  EXPECT_FALSE(Form->Modified());
  Form->FlipHorizontalClick();
  EXPECT_TRUE(Form->Modified());
  EXPECT_EQ(Form->windowTitle(), "coffee.ppm* - Murolux");
  Form->UndoBtnClick();  // back where it was opened
  // Undo back to the opened state clears the mark and redo sets it again, so the mark follows the
  // position in the history.
  EXPECT_FALSE(Form->Modified());
  EXPECT_EQ(Form->windowTitle(), "coffee.ppm - Murolux");
  Form->RedoBtnClick();
  EXPECT_TRUE(Form->Modified());
}

TEST_F(FormTest, EachWayOfLosingChangesAsksAndCancelChangesNothing) {
  const QString pic = MakePicture("pic.ppm", 30, 20);
  struct TWay {
    const char* Name;
    std::function<void(TForm1&)> Run;
  } ways[] = {
      {"New", [](TForm1& f) { f.NewBtnClick(); }},
      {"Close", [](TForm1& f) { f.CloseBtnClick(); }},
      {"Revert", [](TForm1& f) { f.RevertButtonClick(); }},
      {"Exit", [](TForm1& f) { f.close(); }},
  };
  // Each way of losing changes is tried on a converted document with the answer Cancel. The
  // question must come once with the file name, and the window, layers, controls, mark and undo
  // step must stay.
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    ASSERT_TRUE(Form->OpenFile(pic));
    Form->StartButtonClick();
    Form->AskSaveChanges = [this](const QString& name) {
      Asked << name;
      return TSaveChangesAnswer::Cancel;
    };
    Asked.clear();
    way.Run(*Form);
    // The question gets the bare file name, not the full path.
    EXPECT_EQ(Asked, QStringList{"pic.ppm"});
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(View().LayersCount(), 3);
    EXPECT_EQ(StateOf(*Form), kConverted);
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(View().Proc().UndoCount(), 1);
  }
  // Unchanged, nothing is asked.
  ASSERT_TRUE(Form->OpenFile(pic));
  Asked.clear();
  Form->NewBtnClick();
  EXPECT_TRUE(Asked.isEmpty());
}

TEST_F(FormTest, SaveAnswerSavesFirstAndDiscardDrops) {
  const QString pic = MakePicture("pic.ppm", 30, 20);
  const QString saved = Dir.filePath("poster.ppm");
  ASSERT_TRUE(Form->OpenFile(pic));
  Form->StartButtonClick();
  Form->AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Save; };
  // The save dialog cancelled: nothing is lost and nothing happens.
  Form->AskSaveFileName = [] { return QString(); };
  // Answering Save brings up the name prompt, and an empty name gives up the save. New is then
  // abandoned, and the layers and the file name are kept.
  Form->NewBtnClick();
  EXPECT_EQ(View().LayersCount(), 3);
  EXPECT_EQ(Form->CurrentFileName(), pic);

  Form->AskSaveFileName = [&] { return saved; };
  // With a name given, Close first writes the picture there at the photo's 30 x 20 size, then
  // empties the window.
  Form->CloseBtnClick();
  EXPECT_EQ(QImage(saved).size(), QSize(30, 20));
  EXPECT_EQ(StateOf(*Form), kEmpty);

  ASSERT_TRUE(Form->OpenFile(pic));
  Form->Rotate90cwClick();
  Form->AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Discard; };
  QFile::remove(saved);
  // Discard drops the rotation without writing anything, and New gives the blank 1000-pixel
  // document.
  Form->NewBtnClick();
  EXPECT_FALSE(QFile::exists(saved));
  EXPECT_EQ(View().IEBitmap()->Width(), 1000);
}

TEST_F(FormTest, SaveAsMakesTheSavedFileTheDocumentsName) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Form->Rotate90cwClick();
  // Before Save As the status bar shows the rotated 20 x 30 size under the old name.
  EXPECT_TRUE(Form->StatusBar->text().startsWith("pic.ppm : 20 x 30 pixels"));
  const QString saved = Dir.filePath("turned.ppm");
  Form->AskSaveFileName = [&] { return saved; };
  Form->SaveAsBtnClick();
  EXPECT_EQ(Form->CurrentFileName(), saved);
  EXPECT_EQ(Form->windowTitle(), "turned.ppm - Murolux");
  EXPECT_TRUE(Form->StatusBar->text().startsWith("turned.ppm : 20 x 30 pixels"));
  EXPECT_FALSE(Form->Modified());
}

TEST_F(FormTest, SavedPictureKeepsThePhotosResolution) {
  QImage photo(24, 16, QImage::Format_RGB888);
  photo.fill(Qt::darkCyan);
  // The density set here must survive conversion and saving, within 1 dot per metre of rounding.
  photo.setDotsPerMeterX(5906);  // 150 dpi
  photo.setDotsPerMeterY(5906);
  const QString in = Dir.filePath("photo.png"), out = Dir.filePath("out.png");
  ASSERT_TRUE(photo.save(in));
  ASSERT_TRUE(Form->OpenFile(in));
  Form->StartButtonClick();
  Form->AskSaveFileName = [&] { return out; };
  Form->SaveAsBtnClick();
  EXPECT_EQ(Errors, QStringList());
  EXPECT_NEAR(QImage(out).dotsPerMeterX(), 5906, 1);
}

TEST_F(FormTest, NewStartsAFreshDocumentAndCloseEmptiesTheWindow) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Form->StartButtonClick();
  // A selection made before New must not carry over to the fresh document.
  Form->SelectAllClick();
  Form->NewBtnClick();
  EXPECT_EQ(View().LayersCount(), 1);
  EXPECT_EQ(View().IEBitmap()->Width(), 1000);
  EXPECT_EQ(View().IEBitmap()->Height(), 1000);
  // The new canvas is white at its centre pixel 500,500.
  EXPECT_EQ(View().IEBitmap()->Pixel24(500, 500), (TRGB{255, 255, 255}));
  EXPECT_FALSE(View().Selected());
  EXPECT_TRUE(Form->CurrentFileName().isEmpty());
  EXPECT_FALSE(View().Proc().CanUndo());
  EXPECT_FALSE(Form->UndoItem->isEnabled());
  EXPECT_FALSE(Form->RevertItem->isEnabled());
  EXPECT_EQ(StateOf(*Form), kLoaded);
  EXPECT_EQ(Form->windowTitle(), "Untitled - Murolux");
  // A new document is named Untitled and reports 300 dpi.
  EXPECT_TRUE(Form->StatusBar->text().startsWith("Untitled : 1000 x 1000 pixels : 300 dpi : "))
      << Form->StatusBar->text().toStdString();

  Form->CloseBtnClick();
  EXPECT_EQ(StateOf(*Form), kEmpty);
  EXPECT_EQ(Form->windowTitle(), "Murolux");
  EXPECT_TRUE(Form->StatusBar->text().isEmpty());
  EXPECT_TRUE(View().IEBitmap()->IsEmpty());
  // Close also greys its own item, since nothing is left to close.
  EXPECT_FALSE(Form->CloseItem->isEnabled());
}

// Each menu item's enabled flag, menu by menu, in one string.
std::string MenuFlags(TForm1& f) {
  std::string s;
  // walk recurses into submenus and wraps their flags in brackets, so the nested Image menus show
  // as groups such as (000) among plain digits.
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      if (!a->menu()) {
        s += a->isEnabled() ? '1' : '0';
        continue;
      }
      s += "(";
      walk(a->menu());
      s += ")";
    }
  };
  // The layer panel's, the window's and the help menu's items always act.
  for (QAction* a : f.menuBar()->actions())
    if (a->text() != "Layer" && a->text() != "Window" && a->text() != "Help") {
      s += " ";
      walk(a->menu());
    }
  return s;
}

TEST_F(FormTest, MenuItemsAreGreyedWhileTheyCannotAct) {
  // File: New Open Close Save SaveAs Stencils Revert PrinterSetup Preview Print Poster Exit;
  // Edit: Undo Redo Cut Copy Paste Clear; Image: (Colour Grayscale Invert) Size Canvas
  // (180 90CW 90CCW Arbitrary FlipH FlipV) Crop; Select: All None Invert; Filter: Effects;
  // View: In Out Fit Actual.
  EXPECT_EQ(MenuFlags(*Form), " 110000010001 000000 (000)00(000000)0 000 0 0000");
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 30, 20)));
  // Loading turns on the document, image and view items, Copy, Paste and Select All. Stencils,
  // Revert, Undo, Redo, Cut, Clear, Crop and Select None stay off.
  EXPECT_EQ(MenuFlags(*Form), " 111110011111 000110 (111)11(111111)0 101 1 1111");
  Form->StartButtonClick();
  // Converting adds Stencils, Revert and Undo.
  EXPECT_EQ(MenuFlags(*Form), " 111111111111 100110 (111)11(111111)0 101 1 1111");
  Form->SelectAllClick();
  // A selection enables Cut, Clear, Crop and Select None.
  EXPECT_EQ(MenuFlags(*Form), " 111111111111 101111 (111)11(111111)1 111 1 1111");
  Form->UndoBtnClick();
  // After Undo, Redo comes on beside Undo, while Cut, Clear, Crop and Select None go off again.
  EXPECT_EQ(MenuFlags(*Form), " 111111111111 110110 (111)11(111111)0 101 1 1111");
}

}  // namespace
}  // namespace murolux::app
