/*
 * Builds the Rotate Canvas dialog and turns its controls into what callers need: EngineAngle gives
 * the signed angle the engine takes, and TurnCaption gives the text for the undo step. The spin
 * box holds only a size of turn, from 0 to 360, and the two radio buttons give its direction, so
 * the user never types a sign.
 */
#include "app/TRotateDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace murolux::app {

TRotateDialog::TRotateDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Rotate Canvas"));
  auto* form = new QFormLayout(this);
  Angle = new QDoubleSpinBox(this);
  Angle->setAccessibleName(QStringLiteral("Angle"));
  Angle->setRange(0, 360);
  Angle->setDecimals(2);
  Angle->setSuffix(QStringLiteral(" °"));
  Clockwise = new QRadioButton(QStringLiteral("Clockwise ↻"), this);
  Clockwise->setAccessibleName(QStringLiteral("Clockwise"));
  // Clockwise is checked from the start, so EngineAngle always has a direction even if the user
  // picks none.
  Clockwise->setChecked(true);
  CounterClockwise = new QRadioButton(QStringLiteral("Counter-clockwise ↺"), this);
  CounterClockwise->setAccessibleName(QStringLiteral("Counter-clockwise"));
  auto* direction = new QVBoxLayout;
  direction->addWidget(Clockwise);
  direction->addWidget(CounterClockwise);
  Antialias = new QCheckBox(QStringLiteral("Antialiased"), this);
  Antialias->setAccessibleName(Antialias->text());
  Antialias->setChecked(true);
  form->addRow(QStringLiteral("Angle"), Angle);
  form->addRow(QStringLiteral("Direction"), direction);
  form->addRow(Antialias);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// Clockwise negates the value because the engine counts counter-clockwise as positive: 30
// clockwise gives -30, and 30 counter-clockwise gives 30.
double TRotateDialog::EngineAngle() const { return Clockwise->isChecked() ? -Angle->value() : Angle->value(); }

QString TRotateDialog::TurnCaption() const {
  // QString::arg with a double uses its default format, so 30 shows as "30° CW" and 12.5 as "12.5°
  // CCW".
  return QStringLiteral("%1° %2").arg(Angle->value()).arg(Clockwise->isChecked() ? "CW" : "CCW");
}

}  // namespace murolux::app
