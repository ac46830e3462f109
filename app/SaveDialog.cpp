#include "app/SaveDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "app/FileFilters.h"
#include "app/TSaveParamsDialog.h"
#include "io/FormatRegistry.h"

namespace murolux::app {

int SaveFormatFor(const QString& nameFilter, const QString& fileName) {
  const std::string ext = IEExtractExtension(fileName.toStdString());
  if (const TIEFileFormatInfo* format = ext.empty() ? nullptr : IEFileFormatByExtension(ext))
    return format->FileType;
  const QRegularExpressionMatch pattern =
      QRegularExpression(QStringLiteral("\\*\\.(\\w+)\\)$")).match(nameFilter);
  if (!pattern.hasMatch()) return 0;
  const TIEFileFormatInfo* format = IEFileFormatByExtension(pattern.captured(1).toStdString());
  return format ? format->FileType : 0;
}

QString RunSaveDialog(QWidget* parent, TIOParamsVals& params) {
  QFileDialog dialog(parent);
  // Qt's own dialog, so that the Advanced button can join its layout.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = ToQtNameFilters(SaveDialogFilter());
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  dialog.setDefaultSuffix(QStringLiteral("jpg"));

  auto* advanced = new QPushButton(QStringLiteral("Advanced"), &dialog);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(advanced, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft);
  QObject::connect(advanced, &QPushButton::clicked, &dialog, [&] {
    const QLineEdit* name = dialog.findChild<QLineEdit*>();
    const int type = SaveFormatFor(dialog.selectedNameFilter(), name ? name->text() : QString());
    if (!TSaveParamsDialog::HasPage(type)) return;
    TSaveParamsDialog page(type, params, &dialog);
    page.exec();
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace murolux::app
