/*
 * Builds the shared frame: the preview on the left, and on the right a column holding the empty
 * form, a stretch and the OK and Cancel buttons. Subclasses fill fForm and drive fPreview.
 */
#include "app/ProcPreviewDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>

#include "app/ProcPreview.h"

namespace murolux::app {

TProcPreviewDialog::TProcPreviewDialog(const QString& Title, const TIEBitmap& Image, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(Title);
  auto* row = new QHBoxLayout(this);
  fPreview = new TProcPreview(Image, this);
  row->addWidget(fPreview);
  auto* column = new QVBoxLayout;
  fForm = new QFormLayout;
  column->addLayout(fForm);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The stretch pushes the buttons to the bottom of the column.
  column->addStretch();
  column->addWidget(buttons);
  row->addLayout(column);
}

}  // namespace murolux::app
