/*
 * Checks the main window's commands by what they visibly leave behind: menu texts with their
 * shortcuts, accessible names, panel toggles, profile handling on open, Randomize, dropped files
 * and print preview. Each test builds a picture with the fixture, drives the window through its
 * click handlers or menu items, and then reads the document's layers or the widgets' state. The
 * fixture gives the window, the document, a temporary folder and the logged errors.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "MainWindowFixture.h"
#include "image/TIEBitmap.h"
#include "proc/PosterConversion.h"

namespace murolux::app {
namespace {

// Each menu as "title: item[shortcut] item - item ...", a dash for a separator.
std::string MenuText(QMenu* menu) {
  // A menu with no title starts with a bare ":", as the picture menu's expected text shows. Titles
  // keep their & mnemonic, hence "&File".
  QString text = menu->title() + ":";
  for (QAction* a : menu->actions()) {
    text += " " + (a->isSeparator() ? QStringLiteral("-") : a->text());
    if (!a->shortcut().isEmpty()) text += "[" + a->shortcut().toString() + "]";
  }
  return text.toStdString();
}

TEST_F(MainWindowTest, MenusListEveryItemWithItsShortcut) {
  std::vector<std::string> menus;
  // Each action on the menu bar is expected to carry a menu, listed in the bar's order.
  for (QAction* a : Window->menuBar()->actions()) menus.push_back(MenuText(a->menu()));
  const std::vector<std::string> expected = {
      "&File: New[Ctrl+N] Open...[Ctrl+O] - Close[Ctrl+W] Save[Ctrl+S] Save As...[Ctrl+Alt+S] Export Stencils... "
      "Revert Keep Colour Profiles - Printer Setup... Print Preview Print...[Ctrl+P] Print Poster... - "
      "Exit[Ctrl+Q]",
      "Edit: Undo[Ctrl+Z] Redo[Ctrl+Shift+Z] - Cut[Ctrl+X] Copy[Ctrl+C] Paste[Ctrl+V] Clear[Del]",
      "Image: Adjust Image Size... Canvas Size... Rotate Canvas Crop",
      "Layer: New Layer Copy Layer Import Layer... Export Layer... Delete Layer - Move Up Move Down - "
      "Merge Layers Flatten Image",
      "Select: All[Ctrl+A] None[Ctrl+D] Invert[Ctrl+I]",
      "Filter: Effects...",
      "View: Zoom In[Ctrl++] Zoom Out[Ctrl+-] Fit on Screen[Ctrl+0] Actual Pixels[Ctrl+1]",
      "Window: View Toolbar View Sidebar View Statusbar",
      "Help: Murolux Help[F1] - About Murolux"};
  EXPECT_EQ(menus, expected);
  EXPECT_EQ(MenuText(&Control<QMenu>("Picture Menu")),
            ": Undo[Ctrl+Z] Redo[Ctrl+Shift+Z] - Cut[Ctrl+X] Copy[Ctrl+C] Paste[Ctrl+V] Clear[Del] - Select - "
            "Zoom In[Ctrl++] Zoom Out[Ctrl+-] Fit on Screen[Ctrl+0] Actual Pixels[Ctrl+1] - Rotate Canvas");
}

// Assistive tools, and the tests, find each control by its name.
TEST_F(MainWindowTest, EveryControlHasAnAccessibleName) {
  for (QWidget* w : Window->findChildren<QWidget*>()) {
    // Qt's own parts: scroll bars, the tool bar's extension button, a list's popup.
    if (qobject_cast<QScrollBar*>(w) || w->objectName().startsWith("qt_") || w->window() != Window.get()) continue;
    // Only widget kinds a user operates must be named; labels and containers are not checked. On
    // failure the tool tip is printed to identify the unnamed control.
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
        qobject_cast<TCanvasView*>(w)) {
      EXPECT_FALSE(w->accessibleName().isEmpty())
          << w->metaObject()->className() << " " << w->toolTip().toStdString();
    }
  }
}

// By default the tool bar and status bar are shown and the side panel is hidden. Each trigger
// flips one part, and the item's check mark follows it.
TEST_F(MainWindowTest, WindowItemsShowAndHideTheirPart) {
  EXPECT_TRUE(MenuItem("Window", "View Toolbar").isChecked());
  EXPECT_TRUE(MenuItem("Window", "View Statusbar").isChecked());
  EXPECT_FALSE(MenuItem("Window", "View Sidebar").isChecked());
  EXPECT_FALSE(Control<QWidget>("Side Panel").isVisible());
  MenuItem("Window", "View Toolbar").trigger();
  EXPECT_FALSE(Control<QToolBar>("Tool Bar").isVisible());
  MenuItem("Window", "View Statusbar").trigger();
  EXPECT_FALSE(Window->StatusLine().isVisible());
  MenuItem("Window", "View Sidebar").trigger();
  EXPECT_TRUE(Control<QWidget>("Side Panel").isVisible());
  EXPECT_TRUE(MenuItem("Window", "View Sidebar").isChecked());
}

TEST_F(MainWindowTest, KeepColourProfilesOpensThePixelsAsStored) {
  // The same pixel is read after opening with profile conversion and again with Keep Colour
  // Profiles checked. The test file's profile is expected to change that pixel, so the two reads
  // differ.
  const QString p3 = QStringLiteral(MUROLUX_TEST_DATA "/icc/p3.png");
  ASSERT_TRUE(Window->OpenFile(p3));
  const TRGB converted = Document().Layers(0)->Bitmap()->Pixel24(40, 30);
  MenuItem("File", "Keep Colour Profiles").trigger();
  ASSERT_TRUE(Window->OpenFile(p3));
  const TRGB stored = Document().Layers(0)->Bitmap()->Pixel24(40, 30);
  EXPECT_NE(stored, converted);
}

TEST_F(MainWindowTest, RandomizeShiftsLayersOneAndTwoAndKeepsTheDraws) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Control<QSlider>("Colours").setValue(8);
  Window->StartButtonClick();
  const auto layer0 = Document().Layers(0)->Bitmap()->SaveRAWToBuffer();
  const auto layer1 = Document().Layers(1)->Bitmap()->SaveRAWToBuffer();
  // Seeding the window's generator and a local one with 7 makes both produce the same draws.
  // DrawRandomShifts on the local copy therefore predicts the hue and saturation that Randomize
  // stores.
  Window->RandomGenerator().seed(7);
  std::mt19937 same(7);
  const TRandomShifts shifts = DrawRandomShifts(same);
  Window->RandomButtonClick();
  EXPECT_EQ(Window->State().LastRandomShifts.Hue, shifts.Hue);
  EXPECT_EQ(Window->State().LastRandomShifts.Saturation, shifts.Saturation);
  // Layer 0 stays untouched and layer 1 changes. Layer 2 ends equal to layer 1 and becomes the
  // current layer.
  EXPECT_EQ(Document().Layers(0)->Bitmap()->SaveRAWToBuffer(), layer0);
  EXPECT_NE(Document().Layers(1)->Bitmap()->SaveRAWToBuffer(), layer1);
  EXPECT_EQ(Document().Layers(1)->Bitmap()->SaveRAWToBuffer(), Document().Layers(2)->Bitmap()->SaveRAWToBuffer());
  EXPECT_EQ(Document().LayersCurrent(), 2);
}

TEST_F(MainWindowTest, DroppingAFileOpensIt) {
  const QString pic = MakePicture("dropped.ppm", 25, 15);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(pic)});
  // Enter first: Qt hands the drop to the widget that accepted the drag.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window.get(), &drop);
  // The logged errors are printed on failure to show why the open did not happen.
  EXPECT_EQ(Window->CurrentFileName(), pic) << Errors.join(' ').toStdString();
  EXPECT_EQ(Document().IEBitmap()->Width(), 25);
  EXPECT_TRUE(Control<QToolButton>("Save Image").isEnabled());
}

TEST_F(MainWindowTest, PrintPreviewShowsTheFlattenedPictureAsJobMurolux) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  QString title, job;
  // The preview dialog is modal, so PrintPreviewClick blocks in its event loop. The zero-delay
  // timer fires inside that loop, reads the title and the printer's document name, and rejects the
  // dialog so the call returns.
  QTimer::singleShot(0, [&] {
    if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
      title = preview->windowTitle();
      job = preview->printer()->docName();
      preview->reject();
    }
  });
  Window->PrintPreviewClick();
  EXPECT_EQ(title, "Print Preview");
  EXPECT_EQ(job, "Murolux");
  // The output document, the flattened picture, keeps the photo's 30-pixel width.
  EXPECT_EQ(Window->OutputDocument().IEBitmap()->Width(), 30);
}

}  // namespace
}  // namespace murolux::app
