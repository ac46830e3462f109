/*
 * Checks the form's menus and single commands. It covers the menu bar and popup texts with their
 * shortcuts, and the Window items hiding and showing parts. It also covers Randomize drawing its
 * shifts from the form's seeded generator, a dropped file being opened, and print preview.
 * MenuText turns a menu into one string, so a mismatch shows the whole menu at once.
 */
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "FormFixture.h"
#include "image/TIEBitmap.h"
#include "proc/PosterConversion.h"

namespace murolux::app {
namespace {

// Each menu as "title: item[shortcut] item - item ...", a dash for a separator.
std::string MenuText(QMenu* menu) {
  QString text = menu->title() + ":";
  for (QAction* a : menu->actions()) {
    // A separator shows as a dash, and a shortcut follows its item in square brackets in Qt's text
    // form, as in Open[Ctrl+O].
    text += " " + (a->isSeparator() ? QStringLiteral("-") : a->text());
    if (!a->shortcut().isEmpty()) text += "[" + a->shortcut().toString() + "]";
  }
  return text.toStdString();
}

TEST_F(FormTest, MenusListEveryItemWithItsShortcut) {
  std::vector<std::string> menus;
  // Each top-level action of the menu bar is expected to carry a submenu, which MenuText reads.
  for (QAction* a : Form->menuBar()->actions()) menus.push_back(MenuText(a->menu()));
  const std::vector<std::string> expected = {
      "&File: New[Ctrl+N] Open[Ctrl+O] - Close[Ctrl+W] Save[Ctrl+S] Save As...[Ctrl+Alt+S] Export Stencils... Revert - "
      "Printer Setup Print Preview Print[Ctrl+P] Print Poster... - Exit[Ctrl+Q]",
      "Edit: Undo[Ctrl+Z] Redo[Ctrl+R] - Cut[Ctrl+X] Copy[Ctrl+C] Paste[Ctrl+V] Clear",
      "Image: Adjust Image Size Canvas Size Rotate Canvas Crop",
      "Layer: New Layer Copy Layer Import Layer Export Layer Delete Layer - Move Up Move Down - "
      "Merge Layers Flatten Image",
      "Select: All[Ctrl+A] None[Ctrl+D] Invert[Ctrl+I]",
      "Filter: Effects...",
      "View: Zoom In[Ctrl++] Zoom Out[Ctrl+-] Fit on Screen[Ctrl+0] Actual Pixels[Ctrl+1]",
      "Window: View Toolbar View Sidebar View Statusbar",
      "Help: About"};
  EXPECT_EQ(menus, expected);
  // The popup menu has no title, so its text starts with the bare colon.
  EXPECT_EQ(MenuText(Form->PopupMenu1),
            ": Rotate 90 CW Rotate 90 CCW Rotate 180 - Flip Horizontal Flip Vertical - About Murolux");
}

TEST_F(FormTest, WindowItemsShowAndHideTheirPart) {
  // The toolbar and status bar start shown and checked, and the sidebar starts hidden and
  // unchecked; each trigger flips one part.
  EXPECT_TRUE(Form->ViewToolbarItem->isChecked());
  EXPECT_TRUE(Form->ViewStatusbarItem->isChecked());
  EXPECT_FALSE(Form->ViewSidebarItem->isChecked());
  EXPECT_FALSE(Form->ScrollPanel->isVisible());
  Form->ViewToolbarItem->trigger();
  EXPECT_FALSE(Form->TopBar->isVisible());
  Form->ViewStatusbarItem->trigger();
  EXPECT_FALSE(Form->StatusBar->isVisible());
  Form->ViewSidebarItem->trigger();
  EXPECT_TRUE(Form->ScrollPanel->isVisible());
  EXPECT_TRUE(Form->ViewSidebarItem->isChecked());
}

TEST_F(FormTest, RandomizeShiftsLayersOneAndTwoAndKeepsTheDraws) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 30, 20)));
  Form->ColoursTrackBar->setValue(8);
  Form->StartButtonClick();
  const auto layer0 = View().Layers(0)->Bitmap()->SaveRAWToBuffer();
  const auto layer1 = View().Layers(1)->Bitmap()->SaveRAWToBuffer();
  // Seeding the form's generator and a local one with 7 lets DrawRandomShifts on the local copy
  // predict the exact hue and saturation that Randomize sets on its sliders.
  Form->RandomGenerator().seed(7);
  std::mt19937 same(7);
  const TRandomShifts shifts = DrawRandomShifts(same);
  Form->RandomButtonClick();
  EXPECT_EQ(Form->RandomTrackbar->value(), shifts.Hue);
  EXPECT_EQ(Form->RandomSatTrackbar->value(), shifts.Saturation);
  // Layer 0 is untouched, layer 1 is recoloured, layer 2 ends byte-equal to layer 1, and layer 2
  // is left current.
  EXPECT_EQ(View().Layers(0)->Bitmap()->SaveRAWToBuffer(), layer0);
  EXPECT_NE(View().Layers(1)->Bitmap()->SaveRAWToBuffer(), layer1);
  EXPECT_EQ(View().Layers(1)->Bitmap()->SaveRAWToBuffer(), View().Layers(2)->Bitmap()->SaveRAWToBuffer());
  EXPECT_EQ(View().LayersCurrent(), 2);
}

TEST_F(FormTest, DroppingAFileOpensIt) {
  const QString pic = MakePicture("dropped.ppm", 25, 15);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(pic)});
  // Enter first: Qt hands the drop to the widget that accepted the drag.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  // The drop at the same point goes to the form, since the form accepted the drag.
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form.get(), &drop);
  EXPECT_EQ(Form->CurrentFileName(), pic) << Errors.join(' ').toStdString();
  EXPECT_EQ(View().IEBitmap()->Width(), 25);
  EXPECT_TRUE(Form->SaveButton->isEnabled());
}

TEST_F(FormTest, PrintPreviewShowsTheFlattenedPictureAsJobMurolux) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 30, 20)));
  QString title, job;
  // The preview dialog is modal, so its own event loop fires this timer. The timer reads the title
  // and the job name, then rejects the dialog so Print1Click can return.
  QTimer::singleShot(0, [&] {
    if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
      title = preview->windowTitle();
      job = preview->printer()->docName();
      preview->reject();
    }
  });
  Form->Print1Click();
  EXPECT_EQ(title, "Print Preview");
  EXPECT_EQ(job, "Murolux");
  // The second view holds the picture at the photo's width of 30 pixels.
  EXPECT_EQ(Form->ImageView2().IEBitmap()->Width(), 30);
}

}  // namespace
}  // namespace murolux::app
