// Export Stencils and the poster saved as SVG from the editor.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QFileDialog>
#include <QTimer>

#include <cmath>

#include "MainWindowFixture.h"
#include "app/SaveDialog.h"
#include "app/TStencilDialog.h"
#include "io/TIOParamsVals.h"
#include "image/TIEBitmap.h"
#include "tests/io/TempDir.h"

namespace murolux::app {
namespace {

// Adds to the main window fixture a conversion with a set number of colours and a refresh of the
// File menu.
class StencilTest : public MainWindowTest {
 protected:
  // With the Colours slider at 4, the conversion must give three layers; later tests use layer 1
  // as the reduced bitmap and expect four colour groups.
  void Convert() {
    ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 60, 40)));
    Control<QSlider>("Colours").setValue(4);
    Window->StartButtonClick();
    ASSERT_EQ(Document().LayersCount(), 3);
  }
  // The File menu as it is opened, with its items' states refreshed.
  void OpenFileMenu() {
    // Emits aboutToShow on each QMenu that holds the Export Stencils action, so whatever updates
    // the items when the menu opens runs without the menu being shown.
    for (QObject* o : MenuItem("File", "Export Stencils...").associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(o)) emit menu->aboutToShow();
  }
};

// White with a black ring: the black sheet holds the ring's centre as an island.
TSeparations Ring() {
  TSeparations s;
  s.Width = 40;
  s.Height = 40;
  s.Colours = {TRGB{255, 255, 255}, TRGB{0, 0, 0}};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      // Distance from the pixel centre, with 19.5 the middle of 0..39. Radii from 8 to 14 get
      // label 1 (black); the disc inside radius 8 and everything outside radius 14 get label 0
      // (white).
      const double r = std::hypot(x - 19.5, y - 19.5);
      s.Labels.push_back(r >= 8 && r <= 14 ? 1 : 0);
    }
  return s;
}

// Counts pixels of exactly qRgb(230, 40, 40), the red the preview is expected to use for islands.
int RedPixels(const QLabel& preview) {
  const QImage image = preview.pixmap().toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(230, 40, 40);
  return red;
}

// The item is enabled only between a conversion and a revert: not with no file open, and not on an
// opened photo that is still unconverted.
TEST_F(StencilTest, ExportStencilsIsOfferedOnceAConversionExists) {
  OpenFileMenu();
  EXPECT_FALSE(MenuItem("File", "Export Stencils...").isEnabled());
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 60, 40)));
  OpenFileMenu();
  EXPECT_FALSE(MenuItem("File", "Export Stencils...").isEnabled());
  Convert();
  OpenFileMenu();
  EXPECT_TRUE(MenuItem("File", "Export Stencils...").isEnabled());
  Window->RevertButtonClick();
  OpenFileMenu();
  EXPECT_FALSE(MenuItem("File", "Export Stencils...").isEnabled());
}

// Ring() has two colours, so there are two sheets and two items. The preview must show more than
// 100 red pixels on each sheet, and turning bridges on changes the island text and gives a bridge
// width of 2.
TEST_F(StencilTest, ThePreviewMarksIslandsUntilBridgesHoldThem) {
  TStencilDialog dialog(Ring(), 300, 300, QString());
  ASSERT_EQ(dialog.SheetBox->count(), 2);
  EXPECT_EQ(dialog.SheetBox->itemText(1), QStringLiteral("stencil-02-000000"));
  // The white sheet: the black ring is the island there.
  EXPECT_GT(RedPixels(*dialog.Preview), 100);
  dialog.SheetBox->setCurrentIndex(1);
  EXPECT_GT(RedPixels(*dialog.Preview), 100);
  EXPECT_EQ(dialog.IslandsText->text(), QStringLiteral("Islands : 1"));
  dialog.BridgesCheck->setChecked(true);
  EXPECT_EQ(dialog.IslandsText->text(), QStringLiteral("Islands : 1, each held by a bridge"));
  EXPECT_EQ(dialog.Options().BridgeWidth, 2);
}

TEST_F(StencilTest, TheDialogWritesTheSetAndSaysWhenItCannot) {
  Convert();
  const TIEBitmap& reduced = *Document().Layers(1)->Bitmap();
  TSeparations separations;
  ASSERT_TRUE(SeparateColours(reduced, separations));
  // Read before the separations are moved into the dialog.
  const size_t colours = separations.Colours.size();
  TStencilDialog dialog(std::move(separations), 300, 300, Dir.filePath("set"));
  QStringList errors;
  dialog.ShowError = [&](const QString&, const QString& text) { errors << text; };
  // Index 2 writes SVG and PNG for each sheet, which is why two stencil files per colour are
  // expected.
  dialog.FormatBox->setCurrentIndex(2);  // SVG and PNG
  dialog.LayeringBox->setCurrentIndex(1);
  EXPECT_EQ(dialog.Options().Layering, TStencilLayering::Overlap);
  ASSERT_TRUE(dialog.Export()) << errors.join('\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(Dir.filePath("set/poster.svg")));
  EXPECT_TRUE(QFileInfo::exists(Dir.filePath("set/stencils.json")));
  const QStringList sheets = QDir(Dir.filePath("set")).entryList({QStringLiteral("stencil-*")});
  EXPECT_EQ(sheets.size(), qsizetype(2 * colours));

  // A plain file named "file" makes the folder "file/set" impossible to create. Export must then
  // return false and report exactly one error through ShowError.
  testing::WriteFileText(Dir.filePath("file").toStdString(), "x");
  dialog.FolderEdit->setText(Dir.filePath("file/set"));
  EXPECT_FALSE(dialog.Export());
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("cannot create")) << errors[0].toStdString();
}

TEST_F(StencilTest, SavingAsSvgWritesThePosterOfTheConversion) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 60, 40)));
  // Before a conversion, saving as SVG fails with one error and leaves no file behind.
  EXPECT_FALSE(Window->SaveToFile(Dir.filePath("early.svg")));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(Dir.filePath("early.svg")));
  Convert();
  // The upper-case extension must still select SVG.
  ASSERT_TRUE(Window->SaveToFile(Dir.filePath("poster.SVG"))) << Errors.join('\n').toStdString();
  const std::string svg = testing::ReadFileText(Dir.filePath("poster.SVG").toStdString());
  // The viewBox matches the 60 x 40 picture. Groups run up to colour-04 with no colour-05, which
  // fits the four colours set in Convert.
  EXPECT_NE(svg.find("viewBox=\"0 0 60 40\""), std::string::npos);
  EXPECT_NE(svg.find("<g id=\"colour-04\""), std::string::npos);
  EXPECT_EQ(svg.find("<g id=\"colour-05\""), std::string::npos);
}

TEST(StencilSaveDialog, TheSaveDialogOffersSvgAfterTheImageFormats) {
  TestApp();
  TIOParamsVals params;
  QStringList filters;
  QString suffix;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    dialog->selectNameFilter(filters.back());
    // Emitted by hand, as a user's choice would be, so the default suffix follows the SVG filter.
    emit dialog->filterSelected(filters.back());
    suffix = dialog->defaultSuffix();
    dialog->reject();
  });
  // The extra filter list is placed after the image formats.
  RunSaveDialog(nullptr, params, QString(), {QStringLiteral("Scalable Vector Graphics (*.svg)")});
  ASSERT_EQ(filters.size(), 10);  // the nine image formats, then SVG
  EXPECT_EQ(filters.back(), "Scalable Vector Graphics (*.svg)");
  EXPECT_EQ(suffix, "svg");
}

}  // namespace
}  // namespace murolux::app
