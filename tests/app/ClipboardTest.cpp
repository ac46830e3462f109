/*
 * Checks the clipboard in both directions. PutOnClipboard must offer a standard image and a raw
 * form under kRawMimeType. BitmapFromClipboard must restore the raw form, fall back to the image
 * when the raw data does not parse, and return null when the clipboard holds no picture.
 */
#include "app/Clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QMimeData>

#include "QtTestApp.h"
#include "image/TIEBitmap.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

TEST(Clipboard, CopyOffersAStandardImageAndOurRawForm) {
  TestApp();
  TIEBitmap picture(5, 3, TIEPixelFormat::ie24RGB);
  // Every pixel differs, so a swapped axis or channel would show at (4, 2).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) picture.SetPixel24(x, y, TRGB{uint8_t(x * 40), uint8_t(y * 90), 200});
  TIEClipboardPicture both;
  both.Standard = std::make_unique<TIEBitmap>(picture);
  both.Raw = std::make_unique<TIEBitmap>(picture);
  ASSERT_TRUE(PutOnClipboard(both));

  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasImage());
  const QImage image = qvariant_cast<QImage>(mime->imageData());
  ASSERT_EQ(image.size(), QSize(5, 3));
  // TRGB's first braced value lands in the image's blue channel: (4, 2) is built as {160, 180,
  // 200}.
  EXPECT_EQ(image.pixelColor(4, 2), QColor(200, 180, 160));  // red, green, blue
  ASSERT_TRUE(mime->hasFormat(kRawMimeType));
  const QByteArray raw = mime->data(kRawMimeType);
  // The raw form is recognised by this prefix.
  EXPECT_TRUE(raw.startsWith("TIEBITMAPRAW"));

  const std::unique_ptr<TIEBitmap> back = BitmapFromClipboard();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->PixelFormat(), TIEPixelFormat::ie24RGB);
  ASSERT_EQ(back->Width(), 5);
  // Read back from the raw form, the picture keeps its 24-bit format and exact pixels.
  EXPECT_EQ(back->Pixel24(4, 2), picture.Pixel24(4, 2));
}

TEST(Clipboard, BrokenRawFallsBackToTheImageAndNoPictureGivesNull) {
  TestApp();
  auto* mime = new QMimeData;
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(QColor(10, 20, 30));
  mime->setImageData(image);
  // The prefix is right but the body is not, so pasting must fall back to the standard image.
  mime->setData(kRawMimeType, QByteArray("TIEBITMAPRAW garbage"));
  QGuiApplication::clipboard()->setMimeData(mime);
  const std::unique_ptr<TIEBitmap> pasted = BitmapFromClipboard();
  ASSERT_NE(pasted, nullptr);
  // TRGB lists blue first, so red 10, green 20, blue 30 reads back as {30, 20, 10}.
  EXPECT_EQ(pasted->Pixel24(1, 1), (TRGB{30, 20, 10}));

  QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
  // Plain text is no picture, so nothing is pasted.
  EXPECT_EQ(BitmapFromClipboard(), nullptr);
}

}  // namespace
}  // namespace murolux::app
