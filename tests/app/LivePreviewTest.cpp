#include "app/LivePreview.h"

#include <QElapsedTimer>
#include <cmath>
#include <QLabel>
#include <QSet>
#include <QSettings>
#include <QThread>

#include "FormFixture.h"
#include "app/BitmapImage.h"
#include "image/TIEBitmap.h"
#include "proc/PosterPreview.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

class LivePreviewTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(Form->OpenFile(MakePicture("photo.ppm", 300, 200)));
    Preview = Form->findChild<TLivePreview*>();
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
    const QImage screen = Form->ImageView1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = Form->ImageView1->Zoom() / 100.0;
    return screen.copy(QRect(View().OffsetX(), View().OffsetY(), int(300 * scale), int(200 * scale)));
  }

  // What the core's preview gives for the photo at the zoom shown.
  QImage CorePreview(const TPosterOptions& options) {
    const double scale = Form->ImageView1->Zoom() / 100.0;
    TIEBitmap poster;
    EXPECT_TRUE(MakePosterPreview(*View().IEBitmap(), int(std::ceil(300 * scale)), int(std::ceil(200 * scale)),
                                  options, poster));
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
  EXPECT_FALSE(Form->PreviewBox->isChecked());  // off on a first run
  const QImage plain = ShownDocument();
  ASSERT_GT(DistinctColours(plain), 100);
  const uint64_t history = View().Proc().HistoryState();

  Form->PreviewBox->setChecked(true);
  Form->ColoursTrackBar->setValue(4);
  ASSERT_TRUE(WaitUntilShown(1));
  QImage shown = ShownDocument();
  EXPECT_LE(DistinctColours(shown), 4);
  EXPECT_EQ(shown, CorePreview(TPosterOptions{4, 0, 0, false}));
  EXPECT_EQ(View().LayersCount(), 1);
  EXPECT_EQ(View().Proc().HistoryState(), history);
  EXPECT_FALSE(View().Proc().CanUndo());
  EXPECT_FALSE(Form->Modified());

  // Auto Enhance and Smoothing count too.
  Form->AutoEnhance->setChecked(true);
  Form->SmoothingTrackbar->setValue(6);
  ASSERT_TRUE(WaitUntilShown(2));
  EXPECT_EQ(ShownDocument(), CorePreview(TPosterOptions{4, 6, 0, true}));

  // Zooming out works the preview out again at the new size.
  Form->ZoomOutButtonClick();
  ASSERT_TRUE(WaitUntilShown(3));
  EXPECT_EQ(Form->ImageView1->Overlay().size(), QSize(270, 180));
  EXPECT_EQ(ShownDocument(), CorePreview(TPosterOptions{4, 6, 0, true}));
  Form->Zoom100ButtonClick();
  ASSERT_TRUE(WaitUntilShown(4));

  Form->PreviewBox->setChecked(false);
  EXPECT_EQ(ShownDocument(), plain);
  EXPECT_EQ(View().LayersCount(), 1);
  EXPECT_FALSE(Form->Modified());
}

TEST_F(LivePreviewTest, OnlyTheLastOfQuickChangesIsShown) {
  Form->PreviewBox->setChecked(true);
  for (int colours : {5, 9, 12, 7}) Form->ColoursTrackBar->setValue(colours);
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
  Form->PreviewBox->setChecked(true);
  ASSERT_TRUE(WaitUntilShown(1));
  Form->StartButtonClick();
  EXPECT_TRUE(Form->ImageView1->Overlay().isNull());
  ASSERT_EQ(View().LayersCount(), 3);
  // Undo returns to the photo, previewed again; Close ends it.
  Form->UndoBtnClick();
  ASSERT_EQ(View().LayersCount(), 1);
  ASSERT_TRUE(WaitUntilShown(2));
  Form->CloseBtnClick();
  EXPECT_TRUE(Form->ImageView1->Overlay().isNull());
  EXPECT_FALSE(Preview->Active());
}

TEST_F(LivePreviewTest, ANewPhotoDropsThePreviewOfTheOldOne) {
  Form->PreviewBox->setChecked(true);
  ASSERT_TRUE(WaitUntilShown(1));
  Form->Rotate180Click();  // still the photo awaiting conversion, but another picture
  EXPECT_TRUE(Form->ImageView1->Overlay().isNull());
  ASSERT_TRUE(WaitUntilShown(2));
  EXPECT_EQ(ShownDocument(), CorePreview(TPosterOptions{3, 0, 0, false}));
}

TEST_F(LivePreviewTest, SliderValuesShowWithTheSliders) {
  Form->ColoursTrackBar->setValue(11);
  Form->SmoothingTrackbar->setValue(4);
  EXPECT_EQ(Form->ColoursValue->text(), "11");
  EXPECT_EQ(Form->SmoothingValue->text(), "4");
  EXPECT_EQ(Form->OpacityValue->text(), "0");
  EXPECT_FALSE(Form->OpacityValue->isEnabled());  // greyed with its slider
  Form->StartButtonClick();
  Form->OpacityTrackBar->setValue(140);
  EXPECT_EQ(Form->OpacityValue->text(), "140");
  EXPECT_TRUE(Form->OpacityValue->isEnabled());
  EXPECT_EQ(Form->OpacityValue->accessibleName(), "Contrast : 140");
  // Undone to the photo, the slider goes back to 0 behind a signal blocker; the number follows.
  Form->UndoBtnClick();
  Form->UndoBtnClick();
  EXPECT_EQ(Form->OpacityValue->text(), QString::number(Form->OpacityTrackBar->value()));
  EXPECT_EQ(Form->PreviewBox->accessibleName(), "Preview");
}

TEST(LivePreviewSetting, KeptInTheSettingsFile) {
  TestApp();
  QTemporaryDir dir;
  const QString ini = dir.filePath("Velqor/Murolux.ini");
  EXPECT_FALSE(TForm1(ini).PreviewBox->isChecked());
  TForm1(ini).PreviewBox->setChecked(true);
  EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("Main/Preview").toInt(), 1);
  {
    TForm1 again(ini);
    EXPECT_TRUE(again.PreviewBox->isChecked());
    again.PreviewBox->setChecked(false);
  }
  EXPECT_FALSE(TForm1(ini).PreviewBox->isChecked());
}

}  // namespace
}  // namespace murolux::app
