#include "app/TRotateDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace murolux::app {

TRotateDialog::TRotateDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Rotate Canvas"));
  auto* form = new QFormLayout(this);
  Angle = new QDoubleSpinBox(this);
  Angle->setAccessibleName(QStringLiteral("Angle"));
  Angle->setRange(-360, 360);
  Angle->setDecimals(2);
  Angle->setSuffix(QStringLiteral(" °"));
  Antialias = new QCheckBox(QStringLiteral("Antialiased"), this);
  Antialias->setChecked(true);
  form->addRow(QStringLiteral("Angle"), Angle);
  form->addRow(Antialias);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

}  // namespace murolux::app
