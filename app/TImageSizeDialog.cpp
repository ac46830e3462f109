/*
 * Shows a modal dialog that asks for a new image size, either in pixels or as a percentage of the
 * current size, and for the resampling filter. The constructor builds the widgets and connects
 * them. UnitChanged turns the two spin boxes between pixels and percent. Follow keeps the other
 * box in step while the aspect ratio is kept. The fFollowing flag stops the boxes' own
 * valueChanged signals from feeding back into Follow while the code sets them. NewWidth and
 * NewHeight always turn what the boxes show back into pixels.
 */
#include "app/TImageSizeDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace murolux::app {

namespace {

// The combo box is filled from this table in this order, so a combo index is also an index into
// the table.
const std::pair<const char*, TResampleFilter> kFilters[] = {
    {"Nearest", TResampleFilter::rfNearest},   {"Triangle", TResampleFilter::rfTriangle},
    {"Hermite", TResampleFilter::rfHermite},   {"Bell", TResampleFilter::rfBell},
    {"B-Spline", TResampleFilter::rfBSpline},  {"Lanczos 3", TResampleFilter::rfLanczos3},
    {"Mitchell", TResampleFilter::rfMitchell}, {"Bicubic", TResampleFilter::rfBicubic}};
constexpr int kDefaultFilter = 5;  // Lanczos 3
constexpr int kMaxSide = 65535;

// Rounds and clamps to 1..kMaxSide. For example, Scaled(600, 0.5) gives 300, and Scaled(3, 0.1)
// gives 1, not 0.
int Scaled(int size, double factor) { return std::clamp(int(std::lround(size * factor)), 1, kMaxSide); }

}  // namespace

// Both sides are raised to at least 1, because UnitChanged and Follow divide by them.
TImageSizeDialog::TImageSizeDialog(int Width, int Height, QWidget* parent)
    : QDialog(parent), fWidth(std::max(Width, 1)), fHeight(std::max(Height, 1)) {
  setWindowTitle(QStringLiteral("Image Size"));
  auto* form = new QFormLayout(this);
  auto box = [this](const char* name) {
    auto* b = new QSpinBox(this);
    b->setAccessibleName(QString::fromLatin1(name));
    return b;
  };
  WidthBox = box("Width");
  HeightBox = box("Height");
  Unit = new QComboBox(this);
  Unit->setAccessibleName(QStringLiteral("Unit"));
  Unit->addItems({QStringLiteral("pixels"), QStringLiteral("percent")});
  KeepAspect = new QCheckBox(QStringLiteral("Keep aspect ratio"), this);
  KeepAspect->setChecked(true);
  Filter = new QComboBox(this);
  Filter->setAccessibleName(QStringLiteral("Filter"));
  for (const auto& [name, filter] : kFilters) Filter->addItem(QString::fromLatin1(name));
  Filter->setCurrentIndex(kDefaultFilter);
  form->addRow(QStringLiteral("Width"), WidthBox);
  form->addRow(QStringLiteral("Height"), HeightBox);
  form->addRow(QStringLiteral("Unit"), Unit);
  form->addRow(KeepAspect);
  form->addRow(QStringLiteral("Filter"), Filter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  // The ranges are set before the values because a QSpinBox starts with a maximum of 99, which
  // would clip 800 to 99.
  WidthBox->setRange(1, kMaxSide);
  HeightBox->setRange(1, kMaxSide);
  WidthBox->setValue(fWidth);
  HeightBox->setValue(fHeight);
  // These are connected only after the first values are set, so building the dialog triggers
  // neither UnitChanged nor Follow.
  connect(Unit, &QComboBox::currentIndexChanged, this, &TImageSizeDialog::UnitChanged);
  connect(WidthBox, &QSpinBox::valueChanged, this, [this] { Follow(WidthBox); });
  connect(HeightBox, &QSpinBox::valueChanged, this, [this] { Follow(HeightBox); });
}

bool TImageSizeDialog::Percent() const { return fPercentShown; }

// w and h are read before fPercentShown changes, so they are taken in the unit the boxes showed.
// For example, 400 px of an 800 px width becomes 100.0 * 400 / 800 = 50 percent.
void TImageSizeDialog::UnitChanged() {
  // The size as the boxes gave it in the unit they showed until now.
  const int w = NewWidth(), h = NewHeight();
  fPercentShown = Unit->currentIndex() == 1;
  // The range and value changes below emit valueChanged. The flag keeps Follow from rescaling the
  // other box in the middle of the conversion.
  fFollowing = true;
  if (fPercentShown) {
    WidthBox->setRange(1, 10000);
    HeightBox->setRange(1, 10000);
    WidthBox->setValue(int(std::lround(100.0 * w / fWidth)));
    HeightBox->setValue(int(std::lround(100.0 * h / fHeight)));
  } else {
    WidthBox->setRange(1, kMaxSide);
    HeightBox->setRange(1, kMaxSide);
    WidthBox->setValue(w);
    HeightBox->setValue(h);
  }
  fFollowing = false;
}

void TImageSizeDialog::Follow(QSpinBox* changed) {
  // Does nothing while the code itself is setting the boxes, or while the aspect ratio is free.
  if (fFollowing || !KeepAspect->isChecked()) return;
  fFollowing = true;
  // A percentage is the same for both sides, so it is copied. Pixels are scaled by the ratio
  // instead. With an 800 x 600 image, a width of 400 gives Scaled(600, 400 / 800) = 300.
  if (Percent()) (changed == WidthBox ? HeightBox : WidthBox)->setValue(changed->value());
  else if (changed == WidthBox) HeightBox->setValue(Scaled(fHeight, double(WidthBox->value()) / fWidth));
  else WidthBox->setValue(Scaled(fWidth, double(HeightBox->value()) / fHeight));
  fFollowing = false;
}

int TImageSizeDialog::NewWidth() const {
  // In pixel mode the spin box's minimum of 1 already holds, and the std::max repeats that rule.
  return Percent() ? Scaled(fWidth, WidthBox->value() / 100.0) : std::max(WidthBox->value(), 1);
}

int TImageSizeDialog::NewHeight() const {
  return Percent() ? Scaled(fHeight, HeightBox->value() / 100.0) : std::max(HeightBox->value(), 1);
}

// Returns the filter at the same index in kFilters as the combo box's current item.
TResampleFilter TImageSizeDialog::ChosenFilter() const { return kFilters[Filter->currentIndex()].second; }

}  // namespace murolux::app
