// The Print Poster dialog: its settings drive the layout, the summary and the
// warning, and Save PDF writes one page per sheet.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "QtTestApp.h"
#include "app/TPrintPosterDialog.h"

namespace murolux::app {
namespace {

int PdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = file.readAll();
  int pages = 0;
  for (qsizetype at = 0; (at = pdf.indexOf("/Type /Page", at)) >= 0; at += 11)
    if (pdf.mid(at + 11, 1) != "s") ++pages;
  return pages;
}

TEST(PrintPosterDialog, SettingsDriveTheLayoutAndTheFile) {
  TestApp();
  QImage picture(3000, 2000, QImage::Format_RGB888);
  picture.fill(QColor(200, 120, 40));
  QPrinter printer;
  TPrintPosterDialog dialog(picture, printer);

  // Default: 2 x 2 sheets of A4 with the fewest sheets' orientation.
  EXPECT_EQ(dialog.Layout().SheetCount(), 4);
  EXPECT_TRUE(dialog.Summary->text().startsWith(QStringLiteral("2 x 2 sheets")))
      << dialog.Summary->text().toStdString();
  EXPECT_TRUE(dialog.Warning->text().isEmpty());

  dialog.Columns->setValue(3);
  dialog.Rows->setValue(2);
  EXPECT_EQ(dialog.Layout().SheetCount(), 6);
  EXPECT_TRUE(dialog.Layout().Landscape);

  // 3000 pixels over 2 m: 38 dpi, so the dialog warns.
  dialog.WidthChoice->setChecked(true);
  dialog.PosterWidth->setValue(200);
  EXPECT_NEAR(dialog.Layout().PosterWidth, 2000, 1e-9);
  EXPECT_TRUE(dialog.Warning->text().contains(QStringLiteral("38 dpi"))) << dialog.Warning->text().toStdString();
  EXPECT_FALSE(dialog.Columns->isEnabled());

  // Beyond 400 sheets nothing can be printed.
  dialog.PosterWidth->setValue(5000);
  EXPECT_FALSE(dialog.Layout().Valid);
  EXPECT_FALSE(dialog.PrintButton->isEnabled());
  EXPECT_FALSE(dialog.SavePdfButton->isEnabled());
  EXPECT_TRUE(dialog.Warning->text().contains(QStringLiteral("sheets"))) << dialog.Warning->text().toStdString();

  dialog.PagesChoice->setChecked(true);
  dialog.Paper->setCurrentText(QStringLiteral("Custom"));
  dialog.CustomWidth->setValue(300);
  dialog.CustomHeight->setValue(300);
  dialog.Overview->setChecked(true);
  ASSERT_TRUE(dialog.SavePdfButton->isEnabled());
  EXPECT_NEAR(dialog.Layout().SheetWidth, 300, 1e-9);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("poster.pdf"));
  ASSERT_TRUE(dialog.SavePdfTo(pdf));
  EXPECT_EQ(PdfPages(pdf), dialog.Layout().SheetCount() + 1);

  // Every control can be found by name.
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
      const auto* button = qobject_cast<QAbstractButton*>(w);
      EXPECT_FALSE(w->accessibleName().isEmpty() && (!button || button->text().isEmpty()))
          << w->metaObject()->className();
    }
  }
}

}  // namespace
}  // namespace murolux::app
