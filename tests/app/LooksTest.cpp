// What the controls look like where a look tells the user something: greyed
// items, the chosen anchor, the way a rotation turns.

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "app/DarkStyle.h"
#include "app/TCanvasSizeDialog.h"
#include "app/TRotateDialog.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

// The brightest grey level within area of picture.
int Brightest(const QImage& picture, const QRect& area) {
  // The scan starts at 0, the darkest grey. It uses <= because QRect's right() and bottom() are
  // inclusive: QRect(0, 0, 4, 2) has right() 3 and bottom() 1, so all eight pixels are read.
  int brightest = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) brightest = std::max(brightest, qGray(picture.pixel(x, y)));
  return brightest;
}

// The dark style goes on first because the contrast checked here comes from its palette.
// EXPECT_LT(a + 40, b) needs the disabled item's brightest grey to be at least 41 levels below the
// enabled item's, so a difference of a few levels fails.
TEST(Looks, DisabledMenuItemsAreDimmerThanEnabledOnes) {
  ApplyDarkStyle(TestApp());
  QMenu menu;
  QAction* enabled = menu.addAction(QStringLiteral("Image Size..."));
  QAction* disabled = menu.addAction(QStringLiteral("Canvas Size..."));
  disabled->setEnabled(false);
  menu.adjustSize();
  const QImage shown = menu.grab().toImage();
  EXPECT_LT(Brightest(shown, menu.actionGeometry(disabled)) + 40, Brightest(shown, menu.actionGeometry(enabled)));
}

TEST(Looks, TheChosenCanvasAnchorStandsOut) {
  ApplyDarkStyle(TestApp());
  TCanvasSizeDialog dialog(40, 30);
  dialog.adjustSize();
  // Each call grabs the dialog again, so a colour read after a click shows the new state. The
  // sample point is 4 pixels in from the button's top-left corner, clear of its border.
  auto centreOf = [&](TCanvasAnchor anchor) {
    const QAbstractButton& button = *dialog.Anchors->button(int(anchor));
    return dialog.grab().toImage().pixelColor(button.geometry().topLeft() + QPoint(4, 4));
  };
  // Before any click Center is the chosen anchor. Its colour differs from TopLeft's, two unchosen
  // anchors share one colour, and only the chosen one carries the dot.
  EXPECT_NE(centreOf(TCanvasAnchor::Center), centreOf(TCanvasAnchor::TopLeft));
  EXPECT_EQ(centreOf(TCanvasAnchor::TopLeft), centreOf(TCanvasAnchor::BottomRight));
  EXPECT_EQ(dialog.Anchors->button(int(TCanvasAnchor::Center))->text(), "●");
  // After the click, TopLeft is filled with the palette's highlight colour and the dot moves to it
  // from Center.
  dialog.Anchors->button(int(TCanvasAnchor::TopLeft))->click();
  EXPECT_EQ(centreOf(TCanvasAnchor::TopLeft), dialog.palette().color(QPalette::Highlight));
  EXPECT_EQ(dialog.Anchors->button(int(TCanvasAnchor::TopLeft))->text(), "●");
  EXPECT_EQ(dialog.Anchors->button(int(TCanvasAnchor::Center))->text(), "");
}

// The dialog's clockwise is the Rotate menu's 90 CW, and so on.
TEST_F(MainWindowTest, TheRotationDialogTurnsTheWayItSays) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 30, 20)));
  auto colours = [this] {
    const TIEBitmap& image = *Document().Layers(0)->Bitmap();
    std::vector<TRGB> all;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) all.push_back(image.PixelRGB(x, y));
    return all;
  };
  // Each entry pairs the direction to pick in the dialog with the menu command it must match and
  // the undo caption both must leave.
  const std::vector<std::tuple<bool, std::function<void()>, std::string>> turns = {
      {true, [this] { Window->Rotate90cwClick(); }, "Rotate 90° CW"},
      {false, [this] { Window->Rotate90ccwClick(); }, "Rotate 90° CCW"}};
  for (const auto& [clockwise, menuTurn, caption] : turns) {
    SCOPED_TRACE(caption);
    // The menu turn produces the expected pixels. Undoing it brings back the unrotated picture
    // before the dialog makes the same turn.
    menuTurn();
    const std::vector<TRGB> expected = colours();
    Window->UndoBtnClick();
    // The dialog's angle and direction are set through WhenShown, which is registered before the
    // click that shows the dialog.
    WhenShown<TRotateDialog>([clockwise](TRotateDialog& d) {
      d.Angle->setValue(90);
      (clockwise ? d.Clockwise : d.CounterClockwise)->setChecked(true);
    });
    Window->RotateArbitraryClick();
    EXPECT_EQ(colours(), expected);
    // The dialog's turn must record the same caption as the menu item, so its history entry reads
    // like the menu's.
    EXPECT_EQ(Document().Proc().UndoCaptions(0), caption);
    // Undoing leaves the picture unrotated for the next entry.
    Window->UndoBtnClick();
  }
}

}  // namespace
}  // namespace murolux::app
