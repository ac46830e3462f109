/*
 * These tests cover getting a converted picture out of the window: saving it in each writable
 * lossless format, a save that fails, copying, cutting and pasting through the clipboard, a
 * rotation there and back, and a screenshot. OutputTest::Convert puts the window into the
 * converted three-layer state. Each output is compared pixel by pixel with the core's own
 * FlattenOntoWhite result, and the layers, background and file name are checked afterwards to
 * prove that output leaves the document untouched.
 */
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QSet>
#include <QSlider>

#include "MainWindowFixture.h"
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

// The raw bytes let vector equality compare a layer's contents.
std::vector<uint8_t> Raw(const TIEBitmap& b) { return b.SaveRAWToBuffer(); }

// The document drawn out onto white, as the core flattens it.
std::unique_ptr<TIEBitmap> CoreFlattened(TDocument& view) {
  // A fresh bitmap filled by the core flattener is the reference that every saved or copied
  // picture must match.
  auto out = std::make_unique<TIEBitmap>();
  FlattenOntoWhite(view, *out);
  return out;
}

bool SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  // Sizes are compared first, so the pixel loop never reads outside either bitmap.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelRGB(x, y) == b.PixelRGB(x, y))) return false;
  return true;
}

class OutputTest : public MainWindowTest {
 protected:
  // A 60 x 40 gradient with Colours 5 and Smoothing 1 is converted, and then the contrast slider
  // is set. The caller chooses the contrast; 0, 60, 128 and 200 are used.
  void Convert(int contrast) {
    ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 60, 40)));
    Control<QSlider>("Colours").setValue(5);
    Control<QSlider>("Smoothing").setValue(1);
    Window->StartButtonClick();
    Control<QSlider>("Contrast").setValue(contrast);
    ASSERT_EQ(Document().LayersCount(), 3);
  }
};

TEST_F(OutputTest, SaveWritesTheFlattenedPictureAndLeavesTheDocument) {
  Convert(128);
  const auto before = Raw(*Document().Layers(2)->Bitmap());
  const std::unique_ptr<TIEBitmap> flattened = CoreFlattened(Document());
  // Every lossless writer built into this program holds the same picture.
  int written = 0;
  for (const char* ext : {"ppm", "png", "bmp", "tga", "tif", "pcx"}) {
    const TIEFileFormatInfo* format = IEFileFormatByExtension(ext);
    // A format that is not registered, or that cannot be written, is skipped. The count that
    // follows must still reach at least two formats.
    if (!format || !format->CanWrite()) continue;
    const QString out = Dir.filePath(QStringLiteral("out.") + ext);
    // The output document is flattened again before each SaveToFile call.
    Window->FlattenToOutputDocument();
    ASSERT_TRUE(Window->SaveToFile(out)) << Errors.join('\n').toStdString();
    const TLoadedPicture saved = LoadPicture(out, false, {});
    ASSERT_NE(saved.Bitmap, nullptr) << ext << ": " << saved.Error.toStdString();
    EXPECT_TRUE(SamePixels(*saved.Bitmap, *flattened)) << ext;
    ++written;
  }
  EXPECT_GE(written, 2);
  // Saving must not alter the layers, the top layer's bytes or the background, and must not rename
  // the document to the saved file.
  EXPECT_EQ(Document().LayersCount(), 3);
  EXPECT_EQ(Raw(*Document().Layers(2)->Bitmap()), before);
  EXPECT_EQ(Document().Background(), TColor(0x808080));
  EXPECT_EQ(Window->CurrentFileName(), Dir.filePath("pic.ppm"));
}

TEST_F(OutputTest, FailedSaveSaysSo) {
  Convert(0);
  Window->FlattenToOutputDocument();
  // The folder does not exist, so the save fails with exactly one error that names the file, and
  // no file is left behind.
  EXPECT_FALSE(Window->SaveToFile(Dir.filePath("no/such/folder/out.ppm")));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("out.ppm"));
  EXPECT_FALSE(QFileInfo::exists(Dir.filePath("no/such/folder/out.ppm")));
}

TEST_F(OutputTest, CopyPutsTheFlattenedPictureInBothForms) {
  Convert(200);
  Window->CopyBtnClick();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasImage());
  // The image form keeps the 60 x 40 size. The raw form under kRawMimeType reads back as 24-bit
  // RGB that matches the flattened picture.
  EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), QSize(60, 40));
  ASSERT_TRUE(mime->hasFormat(kRawMimeType));
  const std::unique_ptr<TIEBitmap> pasted = BitmapFromClipboard();
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->PixelFormat(), TIEPixelFormat::ie24RGB);
  EXPECT_TRUE(SamePixels(*pasted, *CoreFlattened(Document())));

  // Cut acts on a selection only: without one nothing changes.
  const auto layer2 = Raw(*Document().Layers(2)->Bitmap());
  const int undoCount = Document().Proc().UndoCount();
  // Convert leaves nothing selected, so the top layer, the undo count and the clipboard's raw form
  // all stay as they were.
  Window->CutBtnClick();
  EXPECT_EQ(Raw(*Document().Layers(2)->Bitmap()), layer2);
  EXPECT_EQ(Document().Proc().UndoCount(), undoCount);
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kRawMimeType));

  // Paste makes the clipboard's picture a new top layer.
  Window->PasteBtnClick();
  ASSERT_EQ(Document().LayersCount(), 4);
  EXPECT_EQ(Document().LayersCurrent(), 3);
  EXPECT_TRUE(SamePixels(*Document().Layers(3)->Bitmap(), *pasted));
}

TEST_F(OutputTest, RotateThereAndBackGivesTheLayersBack) {
  Convert(60);
  std::vector<std::vector<uint8_t>> converted;
  for (int i = 0; i < 3; ++i) converted.push_back(Raw(*Document().Layers(i)->Bitmap()));
  Window->Rotate90cwClick();
  // A 60 x 40 picture turned clockwise is 40 wide on every layer. Turning it back must restore
  // each layer byte for byte and leave layer 2 current.
  EXPECT_EQ(Document().Layers(0)->Bitmap()->Width(), 40);
  EXPECT_EQ(Document().Layers(2)->Bitmap()->Width(), 40);
  Window->Rotate90ccwClick();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Raw(*Document().Layers(i)->Bitmap()), converted[i]) << "layer " << i;
  EXPECT_EQ(Document().LayersCurrent(), 2);
}

TEST_F(OutputTest, ScreenshotAfterConvertingTheSamplePhoto) {
  ApplyDarkStyle(*qApp);
  QString photo = QStringLiteral(MUROLUX_TEST_DATA "/photos/coffee.png");
  // The PNG sample is used when it exists and loads; otherwise the PPM copy is used.
  if (!QFileInfo::exists(photo) || !LoadPicture(photo, false, {}).Bitmap)
    photo = QStringLiteral(MUROLUX_TEST_DATA "/photos/coffee.ppm");
  ASSERT_TRUE(Window->OpenFile(photo)) << Errors.join('\n').toStdString();
  Control<QSlider>("Colours").setValue(6);
  Control<QSlider>("Smoothing").setValue(2);
  Window->StartButtonClick();
  Control<QSlider>("Contrast").setValue(140);
  Window->ZoomFitButtonClick();
  QApplication::processEvents();

  const QImage shot = Window->grab().toImage();
  // The grab is saved under a relative name, so it lands in the working directory.
  ASSERT_TRUE(shot.save(QStringLiteral("app_screenshot.png")));
  // The view shows the picture: many colours where the document lies.
  const QImage& screen = Canvas().Screen();
  QSet<QRgb> colours;
  // Sampling every fourth pixel finds more than six distinct colours only if the picture was
  // actually drawn in the view.
  for (int y = 0; y < screen.height(); y += 4)
    for (int x = 0; x < screen.width(); x += 4) colours.insert(screen.pixel(x, y));
  EXPECT_GT(colours.size(), 6);
  // After a zoom command the status line carries two leading spaces.
  EXPECT_TRUE(Window->StatusLine().text().startsWith("  coffee."));
}

}  // namespace
}  // namespace murolux::app
