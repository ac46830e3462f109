/*
 * Asks for a new canvas width and height and for the anchor the old picture keeps: nine checkable
 * buttons in a 3 x 3 grid, one of which is chosen. ChosenAnchor turns the checked button's id
 * straight into a TCanvasAnchor.
 */
#include "app/TCanvasSizeDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QSpinBox>
#include <QToolButton>

namespace murolux::app {

namespace {
// The names run row by row. Button i sits at row i / 3 and column i % 3, with id i, so the order
// matches the grid.
const char* const kAnchorNames[] = {"Top left", "Top",         "Top right", "Left",        "Centre",
                                    "Right",    "Bottom left", "Bottom",    "Bottom right"};
}

TCanvasSizeDialog::TCanvasSizeDialog(int Width, int Height, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Canvas Size"));
  auto* form = new QFormLayout(this);
  auto box = [this](const char* name, int value) {
    auto* b = new QSpinBox(this);
    b->setAccessibleName(QString::fromLatin1(name));
    // Both sizes stay between 1 and 65535 pixels.
    b->setRange(1, 65535);
    b->setValue(value);
    return b;
  };
  WidthBox = box("Width", Width);
  HeightBox = box("Height", Height);
  form->addRow(QStringLiteral("Width"), WidthBox);
  form->addRow(QStringLiteral("Height"), HeightBox);
  // A button group is exclusive by default, so checking one anchor unchecks the others.
  Anchors = new QButtonGroup(this);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 9; ++i) {
    auto* b = new QToolButton(this);
    b->setCheckable(true);
    b->setFixedSize(28, 28);
    b->setToolTip(QString::fromLatin1(kAnchorNames[i]));
    b->setAccessibleName(QString::fromLatin1(kAnchorNames[i]));
    // The chosen anchor stands out: filled with the highlight colour and marked.
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: palette(base); border: 1px solid palette(mid); }"
                       "QToolButton:checked { background: palette(highlight); }"));
    connect(b, &QToolButton::toggled, b,
            [b](bool chosen) { b->setText(chosen ? QStringLiteral("●") : QString()); });
    Anchors->addButton(b, i);
    grid->addWidget(b, i / 3, i % 3);
  }
  // The id is taken from TCanvasAnchor, so the enum's values must follow kAnchorNames' order for
  // Centre to start checked.
  Anchors->button(int(TCanvasAnchor::Center))->setChecked(true);
  form->addRow(QStringLiteral("Anchor"), grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// One button starts checked, and an exclusive group cannot be left with none, so checkedId always
// names one of the nine.
TCanvasAnchor TCanvasSizeDialog::ChosenAnchor() const { return TCanvasAnchor(Anchors->checkedId()); }

}  // namespace murolux::app
