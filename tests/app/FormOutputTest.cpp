/*
 * Checks what leaves the document. It covers saving in each lossless format the build can write,
 * the message of a failed save, and copying to the clipboard in an image form and a raw form. It
 * also covers cut and paste, rotating there and back, and a screenshot of a converted sample
 * photo. Results are compared with the output of FlattenOntoWhite. OutputTest converts a 60 x 40
 * gradient into three layers at a chosen contrast.
 */
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QSet>
#include <QSlider>

#include "FormFixture.h"
#include "app/BitmapImage.h"
#include "app/Clipboard.h"
#include "app/DarkStyle.h"
#include "app/PictureLoader.h"
#include "image/TIEBitmap.h"
#include "io/FormatRegistry.h"
#include "layers/Flatten.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

std::vector<uint8_t> Raw(const TIEBitmap& b) { return b.SaveRAWToBuffer(); }

// The document drawn out onto white, as the core flattens it.
std::unique_ptr<TIEBitmap> CoreFlattened(TImageView& view) {
  auto out = std::make_unique<TIEBitmap>();
  FlattenOntoWhite(view, *out);
  return out;
}

bool SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  // Compares the sizes first, then each pixel's RGB, returning at the first difference.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelRGB(x, y) == b.PixelRGB(x, y))) return false;
  return true;
}

class OutputTest : public FormTest {
 protected:
  void Convert(int contrast) {
    ASSERT_TRUE(Form->OpenFile(MakePicture("pic.ppm", 60, 40)));
    Form->ColoursTrackBar->setValue(5);
    Form->SmoothingTrackbar->setValue(1);
    Form->StartButtonClick();
    Form->OpacityTrackBar->setValue(contrast);
    ASSERT_EQ(View().LayersCount(), 3);
  }
};

TEST_F(OutputTest, SaveWritesTheFlattenedPictureAndLeavesTheDocument) {
  Convert(128);
  const auto before = Raw(*View().Layers(2)->Bitmap());
  const std::unique_ptr<TIEBitmap> flattened = CoreFlattened(View());
  // Every lossless writer built into this program holds the same picture.
  int written = 0;
  for (const char* ext : {"ppm", "png", "bmp", "tga", "tif", "pcx"}) {
    const TIEFileFormatInfo* format = IEFileFormatByExtension(ext);
    // Formats the registry lacks or cannot write are skipped; at least two must be written in the
    // end.
    if (!format || !format->CanWrite()) continue;
    const QString out = Dir.filePath(QStringLiteral("out.") + ext);
    Form->FlattenToOutputView();
    ASSERT_TRUE(Form->SaveToFile(out)) << Errors.join('\n').toStdString();
    // Each file is read back through the app's own loader and must match the core flattening pixel
    // for pixel.
    const TLoadedPicture saved = LoadPicture(out, {});
    ASSERT_NE(saved.Bitmap, nullptr) << ext << ": " << saved.Error.toStdString();
    EXPECT_TRUE(SamePixels(*saved.Bitmap, *flattened)) << ext;
    ++written;
  }
  EXPECT_GE(written, 2);
  EXPECT_EQ(View().LayersCount(), 3);
  // The layers, the grey 0x808080 background and the file name stay as they were, so saving a copy
  // does not rename the document.
  EXPECT_EQ(Raw(*View().Layers(2)->Bitmap()), before);
  EXPECT_EQ(View().Background(), TColor(0x808080));
  EXPECT_EQ(Form->CurrentFileName(), Dir.filePath("pic.ppm"));
}

TEST_F(OutputTest, FailedSaveSaysSo) {
  Convert(0);
  Form->FlattenToOutputView();
  // The missing folder makes the write fail. Exactly one error naming the file is reported, and no
  // file appears.
  EXPECT_FALSE(Form->SaveToFile(Dir.filePath("no/such/folder/out.ppm")));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("out.ppm"));
  EXPECT_FALSE(QFileInfo::exists(Dir.filePath("no/such/folder/out.ppm")));
}

TEST_F(OutputTest, CopyPutsTheFlattenedPictureInBothForms) {
  Convert(200);
  Form->CopyBtnClick();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasImage());
  EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), QSize(60, 40));
  // Besides the plain image, the raw MIME type carries a 24-bit RGB bitmap, which
  // BitmapFromClipboard reads back.
  ASSERT_TRUE(mime->hasFormat(kRawMimeType));
  const std::unique_ptr<TIEBitmap> pasted = BitmapFromClipboard();
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->PixelFormat(), TIEPixelFormat::ie24RGB);
  EXPECT_TRUE(SamePixels(*pasted, *CoreFlattened(View())));

  // Cut acts on a selection only: without one nothing changes.
  const auto layer2 = Raw(*View().Layers(2)->Bitmap());
  const int undoCount = View().Proc().UndoCount();
  Form->CutBtnClick();
  EXPECT_EQ(Raw(*View().Layers(2)->Bitmap()), layer2);
  EXPECT_EQ(View().Proc().UndoCount(), undoCount);
  // The clipboard keeps its raw form after the refused cut.
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kRawMimeType));

  // Paste makes the clipboard's picture a new top layer.
  Form->PasteBtnClick();
  // Pasting adds a fourth layer at index 3 and makes it current.
  ASSERT_EQ(View().LayersCount(), 4);
  EXPECT_EQ(View().LayersCurrent(), 3);
  EXPECT_TRUE(SamePixels(*View().Layers(3)->Bitmap(), *pasted));
}

TEST_F(OutputTest, RotateThereAndBackGivesTheLayersBack) {
  Convert(60);
  std::vector<std::vector<uint8_t>> converted;
  for (int i = 0; i < 3; ++i) converted.push_back(Raw(*View().Layers(i)->Bitmap()));
  Form->Rotate90cwClick();
  // The 60 x 40 layers become 40 wide after the turn. The counter-turn must then restore each
  // layer's bytes exactly and keep layer 2 current.
  EXPECT_EQ(View().Layers(0)->Bitmap()->Width(), 40);
  EXPECT_EQ(View().Layers(2)->Bitmap()->Width(), 40);
  Form->Rotate90ccwClick();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Raw(*View().Layers(i)->Bitmap()), converted[i]) << "layer " << i;
  EXPECT_EQ(View().LayersCurrent(), 2);
}

TEST_F(OutputTest, ScreenshotAfterConvertingTheSamplePhoto) {
  ApplyDarkStyle(*qApp);
  QString photo = QStringLiteral(MUROLUX_TEST_DATA "/photos/coffee.png");
  // The PNG sample is used only if it exists and the loader can read it; otherwise the PPM copy is
  // taken.
  if (!QFileInfo::exists(photo) || !LoadPicture(photo, {}).Bitmap)
    photo = QStringLiteral(MUROLUX_TEST_DATA "/photos/coffee.ppm");
  ASSERT_TRUE(Form->OpenFile(photo)) << Errors.join('\n').toStdString();
  Form->ColoursTrackBar->setValue(6);
  Form->SmoothingTrackbar->setValue(2);
  Form->StartButtonClick();
  Form->OpacityTrackBar->setValue(140);
  Form->ZoomFitButtonClick();
  QApplication::processEvents();

  const QImage shot = Form->grab().toImage();
  // The grab is written into the working directory as app_screenshot.png.
  ASSERT_TRUE(shot.save(QStringLiteral("app_screenshot.png")));
  // The view shows the picture: many colours where the document lies.
  const QImage& screen = Form->ImageView1->Screen();
  QSet<QRgb> colours;
  // Sampling every fourth pixel in each direction and finding more than six colours shows that the
  // view drew the picture rather than a plain fill.
  for (int y = 0; y < screen.height(); y += 4)
    for (int x = 0; x < screen.width(); x += 4) colours.insert(screen.pixel(x, y));
  EXPECT_GT(colours.size(), 6);
  // The status bar text starts with two spaces before the file name.
  EXPECT_TRUE(Form->StatusBar->text().startsWith("  coffee."));
}

}  // namespace
}  // namespace murolux::app
