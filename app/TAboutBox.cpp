/*
 * Builds the About dialog: the product name in large bold type, then a rich-text block with the
 * version, the licence and a table of the libraries used. Below them is a single OK button. The
 * dialog keeps the size of its contents.
 */
#include "app/TAboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "product/ProductInfo.h"

namespace murolux::app {

namespace {

QString DetailsHtml() {
  QString html = QStringLiteral(
                     "<p>Version %1</p><p>Turns a photograph into a posterised poster and its stencils.</p>"
                     "<p>Licence: %2</p><p>Built on:</p><table cellspacing='4'>")
                     .arg(QLatin1String(product::kVersion), QLatin1String(product::kLicence));
  // One table row for each entry in kThirdParties, giving its name, use and licence.
  for (const product::TThirdParty& library : product::kThirdParties)
    html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td></tr>")
                .arg(QLatin1String(library.Name), QLatin1String(library.Use), QLatin1String(library.Licence));
  return html + QStringLiteral("</table>");
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Murolux"));
  // Removes the title bar's help button.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* product = new QLabel(QLatin1String(product::kName), this);
  QFont big = product->font();
  big.setPixelSize(24);
  big.setBold(true);
  product->setFont(big);
  product->setAlignment(Qt::AlignCenter);
  auto* details = new QLabel(DetailsHtml(), this);
  details->setTextFormat(Qt::RichText);
  // The details can be selected with the mouse for copying, but links are not followed.
  details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  details->setAccessibleName(QStringLiteral("About"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(product);
  layout->addWidget(details);
  layout->addWidget(buttons);
  // The dialog is fixed to the size its contents need.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace murolux::app
