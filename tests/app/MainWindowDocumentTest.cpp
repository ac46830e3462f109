// No silent loss: the changed mark, the question before changes are lost and
// its three answers, New and Close, and which menu items can act when.

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "MainWindowFixture.h"
#include "image/TIEBitmap.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

TEST_F(MainWindowTest, TitleCarriesTheNameAndTheChangedMark) {
  EXPECT_EQ(Window->windowTitle(), "Murolux");
  ASSERT_TRUE(Window->OpenFile(MakePicture("coffee.ppm", 30, 20)));
  EXPECT_EQ(Window->windowTitle(), "coffee.ppm - Murolux");
  EXPECT_FALSE(Window->Modified());
  Window->FlipHorizontalClick();
  EXPECT_TRUE(Window->Modified());
  EXPECT_EQ(Window->windowTitle(), "coffee.ppm* - Murolux");
  Window->UndoBtnClick();  // back where it was opened
  EXPECT_FALSE(Window->Modified());
  EXPECT_EQ(Window->windowTitle(), "coffee.ppm - Murolux");
  Window->RedoBtnClick();
  EXPECT_TRUE(Window->Modified());
}

TEST_F(MainWindowTest, EachWayOfLosingChangesAsksAndCancelChangesNothing) {
  const QString pic = MakePicture("pic.ppm", 30, 20);
  struct TWay {
    const char* Name;
    // Each entry pairs a label, which SCOPED_TRACE prints so a failure names the way that failed,
    // with the action that would drop the changes. Exit is the window's own close().
    std::function<void(TMainWindow&)> Run;
  } ways[] = {
      {"New", [](TMainWindow& f) { f.NewBtnClick(); }},
      {"Close", [](TMainWindow& f) { f.CloseBtnClick(); }},
      {"Revert", [](TMainWindow& f) { f.RevertButtonClick(); }},
      {"Exit", [](TMainWindow& f) { f.close(); }},
  };
  // Each pass converts the picture and then answers Cancel. The one question must name the file by
  // its base name. Afterwards the window must still be shown and still hold the conversion: three
  // layers, the converted state, the changed mark and its single undo step.
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    ASSERT_TRUE(Window->OpenFile(pic));
    Window->StartButtonClick();
    Window->AskSaveChanges = [this](const QString& name) {
      Asked << name;
      return TSaveChangesAnswer::Cancel;
    };
    // Asked is cleared only after the open and the conversion, so the list holds just the question
    // raised by way.Run.
    Asked.clear();
    way.Run(*Window);
    EXPECT_EQ(Asked, QStringList{"pic.ppm"});
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Document().LayersCount(), 3);
    EXPECT_EQ(StateOf(*Window), kConverted);
    EXPECT_TRUE(Window->Modified());
    EXPECT_EQ(Document().Proc().UndoCount(), 1);
  }
  // Unchanged, nothing is asked.
  ASSERT_TRUE(Window->OpenFile(pic));
  Asked.clear();
  // The file has just been opened and nothing has changed yet, so New has nothing to lose and asks
  // no question.
  Window->NewBtnClick();
  EXPECT_TRUE(Asked.isEmpty());
}

// The Save answer runs the save dialog before the action goes on. An empty name from that dialog
// aborts New, so the three layers and the file name remain. A real name lets Close write the
// flattened 30 x 20 picture and then empty the window. The Discard answer writes nothing at all.
TEST_F(MainWindowTest, SaveAnswerSavesFirstAndDiscardDrops) {
  const QString pic = MakePicture("pic.ppm", 30, 20);
  const QString saved = Dir.filePath("poster.ppm");
  ASSERT_TRUE(Window->OpenFile(pic));
  Window->StartButtonClick();
  Window->AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Save; };
  // The save dialog cancelled: nothing is lost and nothing happens.
  Window->AskSaveFileName = [] { return QString(); };
  Window->NewBtnClick();
  EXPECT_EQ(Document().LayersCount(), 3);
  EXPECT_EQ(Window->CurrentFileName(), pic);

  Window->AskSaveFileName = [&] { return saved; };
  Window->CloseBtnClick();
  EXPECT_EQ(QImage(saved).size(), QSize(30, 20));
  EXPECT_EQ(StateOf(*Window), kEmpty);

  ASSERT_TRUE(Window->OpenFile(pic));
  Window->Rotate90cwClick();
  Window->AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Discard; };
  // Deleting the file saved earlier lets the later check show that Discard wrote no file.
  QFile::remove(saved);
  Window->NewBtnClick();
  EXPECT_FALSE(QFile::exists(saved));
  EXPECT_EQ(Document().IEBitmap()->Width(), 1000);
}

// After a 90-degree turn the 30 x 20 picture reads 20 x 30. Save As must then move the file name,
// the title and the status line over to the new file, and clear the changed mark.
TEST_F(MainWindowTest, SaveAsMakesTheSavedFileTheDocumentsName) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Window->Rotate90cwClick();
  EXPECT_TRUE(Window->StatusLine().text().startsWith("pic.ppm : 20 x 30 pixels"));
  const QString saved = Dir.filePath("turned.ppm");
  Window->AskSaveFileName = [&] { return saved; };
  Window->SaveAsBtnClick();
  EXPECT_EQ(Window->CurrentFileName(), saved);
  EXPECT_EQ(Window->windowTitle(), "turned.ppm - Murolux");
  EXPECT_TRUE(Window->StatusLine().text().startsWith("turned.ppm : 20 x 30 pixels"));
  EXPECT_FALSE(Window->Modified());
}

TEST_F(MainWindowTest, SavedPictureKeepsThePhotosResolution) {
  QImage photo(24, 16, QImage::Format_RGB888);
  photo.fill(Qt::darkCyan);
  photo.setDotsPerMeterX(5906);  // 150 dpi
  photo.setDotsPerMeterY(5906);
  const QString in = Dir.filePath("photo.png"), out = Dir.filePath("out.png");
  ASSERT_TRUE(photo.save(in));
  ASSERT_TRUE(Window->OpenFile(in));
  Window->StartButtonClick();
  Window->AskSaveFileName = [&] { return out; };
  Window->SaveAsBtnClick();
  EXPECT_EQ(Errors, QStringList());
  // The resolution has to survive opening, conversion and Save As; a tolerance of one dot per
  // metre is allowed.
  EXPECT_NEAR(QImage(out).dotsPerMeterX(), 5906, 1);
}

// New replaces a converted document that has a selection with one white 1000 x 1000 layer at 300
// dpi, with no file name, no selection and no undo history, so Undo and Revert are greyed. Close
// then empties the bitmap, returns the title to the bare program name, blanks the status line and
// greys Close itself.
TEST_F(MainWindowTest, NewStartsAFreshDocumentAndCloseEmptiesTheWindow) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Window->StartButtonClick();
  Window->SelectAllClick();
  Window->NewBtnClick();
  EXPECT_EQ(Document().LayersCount(), 1);
  EXPECT_EQ(Document().IEBitmap()->Width(), 1000);
  EXPECT_EQ(Document().IEBitmap()->Height(), 1000);
  EXPECT_EQ(Document().IEBitmap()->Pixel24(500, 500), (TRGB{255, 255, 255}));
  EXPECT_FALSE(Document().Selected());
  EXPECT_TRUE(Window->CurrentFileName().isEmpty());
  EXPECT_FALSE(Document().Proc().CanUndo());
  EXPECT_FALSE(MenuItem("Edit", "Undo").isEnabled());
  EXPECT_FALSE(MenuItem("File", "Revert").isEnabled());
  EXPECT_EQ(StateOf(*Window), kLoaded);
  EXPECT_EQ(Window->windowTitle(), "Untitled - Murolux");
  // The streamed text prints the actual status line when the prefix check fails.
  EXPECT_TRUE(Window->StatusLine().text().startsWith("Untitled : 1000 x 1000 pixels : 300 dpi : "))
      << Window->StatusLine().text().toStdString();

  Window->CloseBtnClick();
  EXPECT_EQ(StateOf(*Window), kEmpty);
  EXPECT_EQ(Window->windowTitle(), "Murolux");
  EXPECT_TRUE(Window->StatusLine().text().isEmpty());
  EXPECT_TRUE(Document().IEBitmap()->IsEmpty());
  EXPECT_FALSE(MenuItem("File", "Close").isEnabled());
}

// Each menu item's enabled flag, menu by menu, in one string.
std::string MenuFlags(TMainWindow& f) {
  std::string s;
  // The walk is recursive: each plain item adds 1 or 0, and a submenu is wrapped in parentheses.
  // An Image menu holding a three-item submenu, two items, a six-item submenu and Crop therefore
  // reads (111)11(111111)0.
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
      // A space comes before each top-level menu, so a mismatch shows which menu differs.
      s += " ";
      walk(a->menu());
    }
  return s;
}

// The Edit group is read as Undo Redo Cut Copy Paste Clear.
TEST_F(MainWindowTest, MenuItemsAreGreyedWhileTheyCannotAct) {
  // File: New Open Close Save SaveAs Stencils Revert KeepProfiles PrinterSetup Preview Print Poster Exit;
  // Edit: Undo Redo Cut Copy Paste Clear; Image: (Colour Grayscale Invert) Size Canvas
  // (180 90CW 90CCW Arbitrary FlipH FlipV) Crop; Select: All None Invert; Filter: Effects;
  // View: In Out Fit Actual.
  EXPECT_EQ(MenuFlags(*Window), " 1100000110001 000000 (000)00(000000)0 000 0 0000");
  // Opening a picture turns on Copy and Paste (000110), Select All and Invert (101), and the whole
  // Image menu except Crop. Stencils and Revert stay off.
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  EXPECT_EQ(MenuFlags(*Window), " 1111100111111 000110 (111)11(111111)0 101 1 1111");
  Window->StartButtonClick();
  // The conversion turns on Stencils, Revert and Undo.
  EXPECT_EQ(MenuFlags(*Window), " 1111111111111 100110 (111)11(111111)0 101 1 1111");
  Window->SelectAllClick();
  // A selection turns on Cut, Clear, Crop and Select None.
  EXPECT_EQ(MenuFlags(*Window), " 1111111111111 101111 (111)11(111111)1 111 1 1111");
  Window->UndoBtnClick();
  // Undo takes the selection away again and turns on Redo; Undo stays on because the conversion
  // can still be undone.
  EXPECT_EQ(MenuFlags(*Window), " 1111111111111 110110 (111)11(111111)0 101 1 1111");
}

}  // namespace
}  // namespace murolux::app
