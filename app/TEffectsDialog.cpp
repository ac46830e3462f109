/*
 * A fixed table of effects feeds both the combo box and the single value spin box. Choosing an
 * effect sets the spin box's enabled state, decimals, range and default from the table. After
 * that, the change and any later value edit each build an operation with Operation and hand it to
 * the preview. Operation maps the combo index to a lambda over TImageProc, and Caption returns the
 * combo's text for the undo step.
 */
#include "app/TEffectsDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include "app/ProcPreview.h"
#include "proc/PosterConversion.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {

struct TEffect {
  const char* Name;
  const char* ValueName;  // null: the effect takes no value
  double Lo, Hi, Default;
  int Decimals;
};

// The row order must match the case numbers in Operation, which switches on the combo index. A row
// added here without a matching case falls to the default branch, the threshold effect.
const TEffect kEffects[] = {
    {"Blur", "Radius", 0, 100, 2, 1},
    {"Auto Enhance", nullptr, 0, 0, 0, 0},
    {"Reduce Colours", "Colours", 2, 1024, 16, 0},
    {"Black and White (ordered)", nullptr, 0, 0, 0, 0},
    {"Black and White (threshold)", "Threshold", 0, 256, 128, 0},
};

}  // namespace

TEffectsDialog::TEffectsDialog(const TIEBitmap& Image, QWidget* parent)
    : TProcPreviewDialog(QStringLiteral("Effects"), Image, parent) {
  Effect = new QComboBox(this);
  Effect->setAccessibleName(QStringLiteral("Effect"));
  for (const TEffect& e : kEffects) Effect->addItem(QString::fromLatin1(e.Name));
  Value = new QDoubleSpinBox(this);
  Value->setAccessibleName(QStringLiteral("Value"));
  fForm->addRow(QStringLiteral("Effect"), Effect);
  fForm->addRow(QStringLiteral("Value"), Value);
  connect(Effect, &QComboBox::currentIndexChanged, this, &TEffectsDialog::EffectChanged);
  connect(Value, &QDoubleSpinBox::valueChanged, this, [this] { fPreview->ShowWith(Operation()); });
  EffectChanged();
}

void TEffectsDialog::EffectChanged() {
  const TEffect& e = kEffects[Effect->currentIndex()];
  // The blocker stops setRange and setValue from firing valueChanged, so the preview runs once at
  // the end of this method rather than once per setting.
  const QSignalBlocker quiet(Value);
  // An effect with no value still gets its row's range and default, 0 to 0 with a value of 0; its
  // case in Operation ignores the value.
  Value->setEnabled(e.ValueName != nullptr);
  Value->setDecimals(e.Decimals);
  Value->setRange(e.Lo, e.Hi);
  Value->setValue(e.Default);
  Value->setToolTip(e.ValueName ? QString::fromLatin1(e.ValueName) : QString());
  fPreview->ShowWith(Operation());
}

std::function<void(TImageProc&)> TEffectsDialog::Operation() const {
  const double v = Value->value();
  switch (Effect->currentIndex()) {
    case 0:
      return [v](TImageProc& p) { p.Blur(v); };
    case 1:
      return [](TImageProc& p) { p.AutoImageEnhance3(kAutoEnhanceGamma, kAutoEnhanceSaturation); };
    case 2:
      // The count is truncated to int; with zero decimals the spin box holds whole numbers, so for
      // example 16.0 becomes 16.
      return [n = int(v)](TImageProc& p) { p.ConvertTo(n, TIEDitherMethod::ieOrdered); };
    case 3:
      return [](TImageProc& p) { p.ConvertToBWOrdered(); };
    default:
      return [t = int(v)](TImageProc& p) { p.ConvertToBWThreshold(t); };
  }
}

QString TEffectsDialog::Caption() const { return Effect->currentText(); }

}  // namespace murolux::app
