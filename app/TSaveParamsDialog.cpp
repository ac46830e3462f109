/*
 * Builds a form of writer settings for one format and writes them back into the caller's
 * TIOParamsVals only when OK is pressed. Each helper lambda adds one control, fills it from a
 * params field and records an applier closure that later copies the control's value back into that
 * same field. Apply runs the appliers in the order the controls were added. The closures hold the
 * params fields by reference, so params must outlive the dialog.
 */
#include "app/TSaveParamsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include "io/FormatRegistry.h"
#include "io/TIOParamsVals.h"

namespace murolux::app {

// Lists the same formats that the constructor's switch handles. Any other type would get a dialog
// with only OK and Cancel.
bool TSaveParamsDialog::HasPage(int fileType) {
  using namespace ioFileType;
  for (int type : {JPEG, PNG, TIFF, TGA, PCX, GIF, BMP, WEBP, AVIF})
    if (fileType == type) return true;
  return false;
}

TSaveParamsDialog::TSaveParamsDialog(int fileType, TIOParamsVals& params, QWidget* parent) : QDialog(parent) {
  const TIEFileFormatInfo* format = IEFileFormatByType(fileType);
  // When the registry does not know the type, the title falls back to "Parameters".
  setWindowTitle(format ? QString::fromStdString(format->FullName) : QStringLiteral("Parameters"));
  auto* form = new QFormLayout(this);

  // The range is set before the value, so a stored value outside the range is clamped and then
  // written back clamped. For example, a JPEG quality of 0 shows as 1, and OK stores 1.
  auto spin = [&](const QString& label, int min, int max, int32_t& field) {
    auto* box = new QSpinBox(this);
    box->setRange(min, max);
    box->setValue(field);
    form->addRow(label, box);
    fAppliers.push_back([box, &field] { field = box->value(); });
  };
  auto check = [&](const QString& label, bool& field) {
    auto* box = new QCheckBox(label, this);
    box->setChecked(field);
    form->addRow(box);
    fAppliers.push_back([box, &field] { field = box->isChecked(); });
  };
  // A choice among enumerators, listed with their labels in ordinal order.
  auto choice = [&]<typename E>(const QString& label, const QStringList& names, E& field) {
    auto* box = new QComboBox(this);
    box->addItems(names);
    box->setCurrentIndex(int(field));
    form->addRow(label, box);
    fAppliers.push_back([box, &field] { field = E(box->currentIndex()); });
  };

  using namespace ioFileType;
  switch (fileType) {
    case JPEG:
      spin(QStringLiteral("Quality"), 1, 100, params.JPEG_Quality);
      check(QStringLiteral("Progressive"), params.JPEG_Progressive);
      check(QStringLiteral("Optimal Huffman tables"), params.JPEG_OptimalHuffman);
      break;
    case PNG:
      spin(QStringLiteral("Compression (0-9)"), 0, 9, params.PNG_Compression);
      check(QStringLiteral("Interlaced"), params.PNG_Interlaced);
      break;
    case TIFF:
      choice(QStringLiteral("Compression"),
             {QStringLiteral("None"), QStringLiteral("CCITT 1D"), QStringLiteral("G3 Fax 1D"),
              QStringLiteral("G3 Fax 2D"), QStringLiteral("G4 Fax"), QStringLiteral("LZW"),
              QStringLiteral("Old JPEG"), QStringLiteral("JPEG"), QStringLiteral("PackBits"),
              QStringLiteral("ZIP"), QStringLiteral("Deflate")},
             params.TIFF_Compression);
      spin(QStringLiteral("JPEG quality"), 1, 100, params.TIFF_JPEGQuality);
      break;
    case TGA:
      check(QStringLiteral("Compressed (RLE)"), params.TGA_Compressed);
      break;
    case PCX:
      choice(QStringLiteral("Compression"), {QStringLiteral("None"), QStringLiteral("RLE")},
             params.PCX_Compression);
      break;
    case GIF:
      check(QStringLiteral("Interlaced"), params.GIF_Interlaced);
      break;
    case BMP:
      choice(QStringLiteral("Compression"), {QStringLiteral("None"), QStringLiteral("RLE")},
             params.BMP_Compression);
      break;
    case WEBP:
      spin(QStringLiteral("Quality"), 0, 100, params.WEBP_Quality);
      check(QStringLiteral("Lossless"), params.WEBP_Lossless);
      spin(QStringLiteral("Method (0 fast - 6 small)"), 0, 6, params.WEBP_Method);
      break;
    case AVIF:
      spin(QStringLiteral("Quality"), 0, 100, params.HEIF_Quality);
      break;
    default:
      break;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  // Apply runs before accept, so params change only on OK. Cancel goes straight to reject and
  // leaves params untouched.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Apply();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TSaveParamsDialog::Apply() {
  for (const auto& apply : fAppliers) apply();
}

}  // namespace murolux::app
