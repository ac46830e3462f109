// Transparent parts of the document show as the usual grey checkerboard, in
// the view and in the layer list, whatever made them transparent.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include "MainWindowFixture.h"
#include "app/LayerStrip.h"
#include "app/TCanvasSizeDialog.h"
#include "app/TRotateDialog.h"
#include "image/Checkerboard.h"

namespace murolux::app {
namespace {

class TransparencyTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 40, 30)));
    Canvas().SetZoom(100);
  }

  // The view's pixel over document pixel (x, y), as last painted.
  QColor OnScreen(int x, int y) {
    Canvas().viewport()->repaint();
    return Canvas().Screen().pixelColor(Document().OffsetX() + x, Document().OffsetY() + y);
  }
  static bool IsCheckerGrey(const QColor& c) {
    return c.red() == c.green() && c.green() == c.blue() && (c.red() == kCheckerLight || c.red() == kCheckerDark);
  }
  // Layer 0's thumbnail in the layer list.
  QImage Thumbnail() {
    return Control<TLayerStrip>("Layers").LayerItem(0)->data(Qt::DecorationRole).value<QPixmap>().toImage();
  }
};

TEST_F(TransparencyTest, CanvasSizeLeavesTheNewAreaClear) {
  WhenShown<TCanvasSizeDialog>([](TCanvasSizeDialog& d) {
    d.WidthBox->setValue(80);
    d.Anchors->button(int(TCanvasAnchor::TopLeft))->setChecked(true);
  });
  Window->CanvasSizeClick();
  ASSERT_EQ(Document().Layers(0)->Bitmap()->Width(), 80);
  EXPECT_FALSE(IsCheckerGrey(OnScreen(10, 10)));
  // Both greys, square by square.
  EXPECT_TRUE(IsCheckerGrey(OnScreen(50, 2)));
  EXPECT_TRUE(IsCheckerGrey(OnScreen(58, 2)));
  EXPECT_NE(OnScreen(50, 2), OnScreen(58, 2));
  const QImage thumb = Thumbnail();
  ASSERT_EQ(thumb.width(), 80);
  EXPECT_TRUE(IsCheckerGrey(thumb.pixelColor(60, 10)));
  EXPECT_FALSE(IsCheckerGrey(thumb.pixelColor(10, 10)));
}

TEST_F(TransparencyTest, ArbitraryRotationLeavesTheCornersClear) {
  WhenShown<TRotateDialog>([](TRotateDialog& d) { d.Angle->setValue(30); });
  Window->RotateArbitraryClick();
  ASSERT_GT(Document().Layers(0)->Bitmap()->Width(), 40);
  EXPECT_TRUE(IsCheckerGrey(OnScreen(0, 0)));
  EXPECT_TRUE(IsCheckerGrey(Thumbnail().pixelColor(0, 0)));
  const int w = Document().Layers(0)->Bitmap()->Width(), h = Document().Layers(0)->Bitmap()->Height();
  EXPECT_FALSE(IsCheckerGrey(OnScreen(w / 2, h / 2)));
}

}  // namespace
}  // namespace murolux::app
