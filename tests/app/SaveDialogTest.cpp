/*
 * Tests of the save path: SaveFormatFor picks a file type from a name's extension and falls back
 * to the chosen filter, and RunSaveDialog shows a modal file dialog whose Advanced button opens a
 * TSaveParamsDialog that writes into the parameters passed in. The PCX and TGA parameter pages are
 * also checked by the compression byte of the file they make. The dialogs are modal, so each test
 * queues its work with QTimer::singleShot(0) before opening one, and then drives the topmost modal
 * widget.
 */
#include "app/SaveDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "QtTestApp.h"
#include "app/TSaveParamsDialog.h"
#include "image/TIEBitmap.h"
#include "io/FormatRegistry.h"
#include "io/TIOParamsVals.h"
#include "io/TImageIO.h"
#include "tests/io/TempDir.h"
#include "tests/Succeeded.h"

namespace murolux::app {
namespace {

TEST(SaveDialog, FormatComesFromTheExtensionElseTheFilter) {
  // A bare name takes its type from the filter; an extension wins over the filter; a dot in a
  // folder name is not an extension; and an unknown filter gives 0.
  EXPECT_EQ(SaveFormatFor("JPEG Bitmap (JPG) (*.jpg)", "picture"), ioFileType::JPEG);
  EXPECT_EQ(SaveFormatFor("JPEG Bitmap (JPG) (*.jpg)", "picture.png"), ioFileType::PNG);
  EXPECT_EQ(SaveFormatFor("Targa Bitmap (TGA) (*.tga)", "/a.b/picture"), ioFileType::TGA);
  EXPECT_EQ(SaveFormatFor("nonsense", "picture"), 0);
}

TEST(SaveDialog, JpegFirstDefaultSuffixAndAdvancedEditsTheParameters) {
  TestApp();
  TIOParamsVals params;
  params.JPEG_Quality = 80;
  QStringList filters;
  QString suffix, selected, pngSuffix;
  // Queued before RunSaveDialog, so it runs inside the modal dialog's event loop. The dialog must
  // be rejected on every path, or RunSaveDialog never returns.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    suffix = dialog->defaultSuffix();
    selected = dialog->selectedNameFilter();
    QPushButton* advanced = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == "Advanced") advanced = b;
    ASSERT_NE(advanced, nullptr);
    // Queued before advanced->click(), because that click opens the parameters page modally and
    // does not return until the page is closed.
    QTimer::singleShot(0, [] {
      auto* page = qobject_cast<TSaveParamsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(page, nullptr);
      // The quality goes from 80 to 55 here, and the final check on params proves that OK writes
      // it back.
      page->findChild<QSpinBox*>()->setValue(55);
      page->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    advanced->click();
    // The user picks PNG in the type list: a bare name then gets ".png".
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    EXPECT_NE(types, nullptr);  // no ASSERT here: the dialog must still be closed
    // Four Down presses move the type list from the first filter to the fifth, filters[4]; the
    // types check stops the loop if the combo is missing.
    for (int i = 0; types && i < 4; ++i) {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(types, &down);
    }
    EXPECT_EQ(dialog->selectedNameFilter(), filters[4]);
    pngSuffix = dialog->defaultSuffix();
    dialog->reject();
  });
  // The dialog is rejected in the timer, so the returned name is empty.
  EXPECT_TRUE(RunSaveDialog(nullptr, params, QString()).isEmpty());  // cancelled
  ASSERT_EQ(filters.size(), 9);
  EXPECT_EQ(selected, filters.front());
  EXPECT_EQ(selected, "JPEG Bitmap (JPG) (*.jpg)");
  EXPECT_EQ(suffix, "jpg");
  EXPECT_EQ(pngSuffix, "png");
  EXPECT_EQ(params.JPEG_Quality, 55);
}

// The PCX and TGA pages turn run-length encoding off, and the saved file says so.
TEST(SaveDialog, PcxAndTgaPagesChooseTheCompressionWritten) {
  TestApp();
  testing::TTempDir dir;
  struct TCase {
    int FileType;
    const char* Name;
    // The byte at offset 2 of each file, compared with Compressed or Uncompressed depending on
    // what the page chose.
    size_t CompressionByte;  // PCX encoding; TGA image type
    char Compressed, Uncompressed;
  } cases[] = {
      {ioFileType::PCX, "out.pcx", 2, 1, 0},
      {ioFileType::TGA, "out.tga", 2, 10, 2},
  };
  for (const TCase& c : cases) {
    TImageIO io;
    io.IEBitmap()->Allocate(4, 2, TIEPixelFormat::ie24RGB);
    for (bool compressed : {false, true}) {
      TSaveParamsDialog page(c.FileType, io.Params());
      // A page has either a checkbox or a list; list index 1 stands for compressed, index 0 for
      // uncompressed.
      if (auto* box = page.findChild<QCheckBox*>()) box->setChecked(compressed);
      if (auto* list = page.findChild<QComboBox*>()) list->setCurrentIndex(compressed ? 1 : 0);
      page.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      ASSERT_TRUE(testing::Succeeded(io.SaveToFile(dir.File(c.Name))));
      EXPECT_EQ(testing::ReadFileText(dir.File(c.Name))[c.CompressionByte],
                compressed ? c.Compressed : c.Uncompressed)
          << c.Name << " " << compressed;
    }
  }
}

}  // namespace
}  // namespace murolux::app
