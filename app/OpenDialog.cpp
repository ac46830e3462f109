/*
 * Runs a modal dialog for one existing file, filtered by the open filters, starting in the current
 * document's folder.
 */
#include "app/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/FileFilters.h"

namespace murolux::app {

QString RunOpenDialog(QWidget* parent, const QString& currentFileName) {
  QFileDialog dialog(parent, QString(), QFileInfo(currentFileName).path());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(ToQtNameFilters(OpenDialogFilter()));
  // Cancelling, or accepting with nothing chosen, gives an empty name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace murolux::app
