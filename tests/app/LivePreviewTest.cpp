#include "app/LivePreview.h"

#include <QElapsedTimer>
#include <cmath>
#include <QLabel>
#include <QSet>
#include <QThread>

#include "MainWindowFixture.h"
#include "app/BitmapImage.h"
#include "image/TIEBitmap.h"
#include "proc/PosterPreview.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

class LivePreviewTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(Window->OpenFile(MakePicture("photo.ppm", 300, 200)));
    Preview = Window->findChild<TLivePreview*>();
    ASSERT_NE(Preview, nullptr);
    QObject::connect(Preview, &TLivePreview::Shown, [this] { ++ShownCount; });
  }

  // Lets the worker finish; a guard against hanging, not a measure of speed.
  bool WaitUntilShown(int count) {
    QElapsedTimer clock;
    clock.start();
    while (ShownCount < count && clock.elapsed() < 20000) {
      QApplication::processEvents();
      QThread::msleep(2);
    }
    return ShownCount >= count;
  }

  // The document's part of the view as the screen shows it.
  QImage ShownDocument() {
    const QImage screen = Canvas().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = Canvas().Zoom() / 100.0;
    return screen.copy(QRect(Document().OffsetX(), Document().OffsetY(), int(300 * scale), int(200 * scale)));
  }

  // What the core's preview gives for the photo at the zoom shown.
  QImage CorePreview(const TPosterOptions& options) {
    const double scale = Canvas().Zoom() / 100.0;
    TIEBitmap poster;
    EXPECT_TRUE(MakePosterPreview(*Document().IEBitmap(), int(std::lround(300 * scale)),
                                  int(std::lround(200 * scale)), options, poster));
    return ToQImage(poster).convertToFormat(QImage::Format_RGB32);
  }

  static int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return int(colours.size());
  }

  TLivePreview* Preview = nullptr;
  int ShownCount = 0;
};

TEST_F(LivePreviewTest, FollowsTheSettingsWithoutTouchingTheDocument) {
  EXPECT_FALSE(Control<QCheckBox>("Preview").isChecked());  // off on a first run
  const QImage plain = ShownDocument();
  ASSERT_GT(DistinctColours(plain), 100);
  const uint64_t history = Document().Proc().HistoryState();

  Control<QCheckBox>("Preview").setChecked(true);
  Control<QSlider>("Colours").setValue(4);
  ASSERT_TRUE(WaitUntilShown(1));
  QImage shown = ShownDocument();
  EXPECT_LE(DistinctColours(shown), 4);
  EXPECT_EQ(shown, CorePreview(TPosterOptions{4, 0, 0, false}));
  EXPECT_EQ(Document().LayersCount(), 1);
  EXPECT_EQ(Document().Proc().HistoryState(), history);
  EXPECT_FALSE(Document().Proc().CanUndo());
  EXPECT_FALSE(Window->Modified());

  // Auto Enhance and Smoothing count too.
  Control<QCheckBox>("Auto Enhance").setChecked(true);
  Control<QSlider>("Smoothing").setValue(6);
  ASSERT_TRUE(WaitUntilShown(2));
  EXPECT_EQ(ShownDocument(), CorePreview(TPosterOptions{4, 6, 0, true}));

  // Zooming out works the preview out again at the new size: 66.7 %.
  Window->ZoomOutButtonClick();
  ASSERT_TRUE(WaitUntilShown(3));
  EXPECT_EQ(Canvas().Overlay().size(), QSize(200, 133));
  EXPECT_EQ(ShownDocument(), CorePreview(TPosterOptions{4, 6, 0, true}));
  Window->Zoom100ButtonClick();
  ASSERT_TRUE(WaitUntilShown(4));

  Control<QCheckBox>("Preview").setChecked(false);
  EXPECT_EQ(ShownDocument(), plain);
  EXPECT_EQ(Document().LayersCount(), 1);
  EXPECT_FALSE(Window->Modified());
}

TEST_F(LivePreviewTest, OnlyTheLastOfQuickChangesIsShown) {
  Control<QCheckBox>("Preview").setChecked(true);
  for (int colours : {5, 9, 12, 7}) Control<QSlider>("Colours").setValue(colours);
  ASSERT_TRUE(WaitUntilShown(1));
  // Anything still under way would have arrived by now.
  for (int i = 0; i < 50; ++i) {
    QApplication::processEvents();
    QThread::msleep(4);
  }
  EXPECT_EQ(ShownCount, 1);
  EXPECT_EQ(ShownDocument(), CorePreview(TPosterOptions{7, 0, 0, false}));
}

TEST_F(LivePreviewTest, LeavingThePhotoStateShowsTheDocument) {
  Control<QCheckBox>("Preview").setChecked(true);
  ASSERT_TRUE(WaitUntilShown(1));
  Window->StartButtonClick();
  EXPECT_TRUE(Canvas().Overlay().isNull());
  ASSERT_EQ(Document().LayersCount(), 3);
  // Undo returns to the photo, previewed again; Close ends it.
  Window->UndoBtnClick();
  ASSERT_EQ(Document().LayersCount(), 1);
  ASSERT_TRUE(WaitUntilShown(2));
  Window->CloseBtnClick();
  EXPECT_TRUE(Canvas().Overlay().isNull());
  EXPECT_FALSE(Preview->Active());
}

TEST_F(LivePreviewTest, ANewPhotoDropsThePreviewOfTheOldOne) {
  Control<QCheckBox>("Preview").setChecked(true);
  ASSERT_TRUE(WaitUntilShown(1));
  Window->Rotate180Click();  // still the photo awaiting conversion, but another picture
  EXPECT_TRUE(Canvas().Overlay().isNull());
  ASSERT_TRUE(WaitUntilShown(2));
  EXPECT_EQ(ShownDocument(), CorePreview(TPosterOptions{3, 0, 0, false}));
}

TEST_F(LivePreviewTest, SliderValuesShowWithTheSliders) {
  Control<QSlider>("Colours").setValue(11);
  Control<QSlider>("Smoothing").setValue(4);
  EXPECT_EQ(ValueLabel("Colours").text(), "11");
  EXPECT_EQ(ValueLabel("Smoothing").text(), "4");
  EXPECT_EQ(ValueLabel("Contrast").text(), "0");
  EXPECT_FALSE(ValueLabel("Contrast").isEnabled());  // greyed with its slider
  Window->StartButtonClick();
  Control<QSlider>("Contrast").setValue(140);
  EXPECT_EQ(ValueLabel("Contrast").text(), "140");
  EXPECT_TRUE(ValueLabel("Contrast").isEnabled());
  EXPECT_EQ(ValueLabel("Contrast").accessibleName(), "Contrast : 140");
  // Undone to the photo, the slider goes back to 0 behind a signal blocker; the number follows.
  Window->UndoBtnClick();
  Window->UndoBtnClick();
  EXPECT_EQ(ValueLabel("Contrast").text(), QString::number(Control<QSlider>("Contrast").value()));
  EXPECT_EQ(Control<QCheckBox>("Preview").accessibleName(), "Preview");
}

}  // namespace
}  // namespace murolux::app
