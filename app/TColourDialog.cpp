/*
 * Puts three sliders, each with a number label beside it, on the preview dialog's form, and reruns
 * the preview through HSLvar whenever any slider moves. The constructor also requests one preview
 * at the end, so the first picture matches the starting values of zero.
 */
#include "app/TColourDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include "app/ProcPreview.h"
#include "proc/TImageProc.h"

namespace murolux::app {

TColourDialog::TColourDialog(const TIEBitmap& Image, QWidget* parent)
    : TProcPreviewDialog(QStringLiteral("Colour"), Image, parent) {
  auto slider = [&](const char* name, int lo, int hi) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setRange(lo, hi);
    s->setMinimumWidth(200);
    s->setAccessibleName(QString::fromLatin1(name));
    auto* value = new QLabel(QStringLiteral("0"), this);
    value->setMinimumWidth(30);
    auto* line = new QHBoxLayout;
    line->addWidget(s);
    line->addWidget(value);
    fForm->addRow(QString::fromLatin1(name), line);
    connect(s, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
    connect(s, &QSlider::valueChanged, this, &TColourDialog::UpdatePreview);
    return s;
  };
  Hue = slider("Hue", -180, 180);
  Saturation = slider("Saturation", -100, 100);
  Luminosity = slider("Luminosity", -100, 100);
  UpdatePreview();
}

void TColourDialog::UpdatePreview() {
  // The lambda captures the three slider values by value when the preview is requested, so a later
  // slider move cannot alter an operation already handed to the preview.
  fPreview->ShowWith(
      [h = Hue->value(), s = Saturation->value(), l = Luminosity->value()](TImageProc& p) { p.HSLvar(h, s, l); });
}

}  // namespace murolux::app
