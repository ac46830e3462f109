#include "app/TAboutBox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace murolux::app {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(402, 200);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* product = new QLabel(QStringLiteral("Murolux"), this);
  QFont big = product->font();
  big.setPixelSize(24);
  big.setBold(true);
  product->setFont(big);
  auto* version = new QLabel(QStringLiteral("Version 1.0"), this);
  for (QLabel* l : {product, version}) {
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: silver;"));
  }
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  layout->addWidget(product);
  layout->addWidget(version);
  layout->addStretch();
  layout->addWidget(ok, 0, Qt::AlignHCenter);
}

}  // namespace murolux::app
