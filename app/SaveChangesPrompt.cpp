/*
 * Shows a modal warning and turns the clicked button into an answer. Save is the default button.
 */
#include "app/SaveChangesPrompt.h"

#include <QMessageBox>

namespace murolux::app {

TSaveChangesAnswer AskSaveChangesBox(QWidget* parent, const QString& name) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Murolux"), QStringLiteral("Save changes to %1?").arg(name),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return TSaveChangesAnswer::Save;
    case QMessageBox::Discard:
      return TSaveChangesAnswer::Discard;
    // Escape, closing the box, and any other result all count as Cancel.
    default:
      return TSaveChangesAnswer::Cancel;
  }
}

}  // namespace murolux::app
