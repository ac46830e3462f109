/*
 * Runs the save dialog, whose format follows the chosen filter, and works out which registry
 * format a filter or file name means. The Advanced button uses that format to open its parameter
 * page, which edits the caller's params in place.
 */
#include "app/SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "app/FileFilters.h"
#include "app/TSaveParamsDialog.h"
#include "io/FormatRegistry.h"

namespace murolux::app {

namespace {

// "Portable Network Graphics (PNG) (*.png)" gives "png"; empty when none is listed.
QString FilterExtension(const QString& nameFilter) {
  // Takes the word between the last "*." and the closing parenthesis at the end. With several
  // patterns, "(*.jpg *.jpeg)" gives only "jpeg".
  return QRegularExpression(QStringLiteral("\\*\\.(\\w+)\\)$")).match(nameFilter).captured(1);
}

}  // namespace

int SaveFormatFor(const QString& nameFilter, const QString& fileName) {
  const std::string ext = IEExtractExtension(fileName.toStdString());
  // For example, "a.png" with the JPEG filter selected gives PNG's code. An unknown extension
  // falls back to the filter.
  if (const TIEFileFormatInfo* format = ext.empty() ? nullptr : IEFileFormatByExtension(ext))
    return format->FileType;
  const QString filterExt = FilterExtension(nameFilter);
  if (filterExt.isEmpty()) return 0;
  const TIEFileFormatInfo* format = IEFileFormatByExtension(filterExt.toStdString());
  return format ? format->FileType : 0;
}

QString RunSaveDialog(QWidget* parent, TIOParamsVals& params, const QString& startPath,
                      const QStringList& extraFilters) {
  QFileDialog dialog(parent, QString(), QFileInfo(startPath).absolutePath());
  // Qt's own dialog, so that the Advanced button can join its layout.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = ToQtNameFilters(SaveDialogFilter()) + extraFilters;
  dialog.setNameFilters(filters);
  // The first filter starts selected, but the default suffix stays jpg until the user picks a
  // filter.
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  dialog.setDefaultSuffix(QStringLiteral("jpg"));
  // A name typed without extension is saved in the chosen format, not as JPEG.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    if (const QString ext = FilterExtension(filter); !ext.isEmpty()) dialog.setDefaultSuffix(ext);
  });
  dialog.selectFile(QFileInfo(startPath).fileName());

  auto* advanced = new QPushButton(QStringLiteral("Advanced"), &dialog);
  // When the dialog's layout is not a grid, the button is not placed in it.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(advanced, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft);
  QObject::connect(advanced, &QPushButton::clicked, &dialog, [&] {
    // The typed name comes from the dialog's line edit, so an extension typed there chooses the
    // format before any filter does.
    const QLineEdit* name = dialog.findChild<QLineEdit*>();
    const int type = SaveFormatFor(dialog.selectedNameFilter(), name ? name->text() : QString());
    // Formats without a parameter page make the button do nothing.
    if (!TSaveParamsDialog::HasPage(type)) return;
    TSaveParamsDialog page(type, params, &dialog);
    page.exec();
  });
  // Cancelling, or accepting with no file, gives an empty name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace murolux::app
