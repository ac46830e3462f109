/*
 * Lets the user size a picture as a poster tiled over printer sheets, see the tiling drawn over
 * the picture, and print it or save it as a PDF. The constructor builds the controls and connects
 * each of them to Relayout. Relayout rebuilds a TTilingRequest from the controls, asks
 * LayOutPoster for a layout and stores it in fLayout. It then refreshes the summary, the warning,
 * the two action buttons and the preview. The preview holds a pointer to fLayout, so it always
 * draws the latest layout. PrintClick and SavePdfTo both work from the stored layout and
 * PageOptions, showing a cancellable progress dialog and emitting Printed or PdfSaved with the
 * page count when they finish.
 */
#include "app/TPrintPosterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace murolux::app {

// The picture with the sheets' outlines and labels over it.
class TPosterGridPreview : public QWidget {
 public:
  // The picture is kept in a QImage member. The minimum size keeps the preview readable when the
  // dialog is small.
  TPosterGridPreview(const QImage& picture, QWidget* parent) : QWidget(parent), fPicture(picture) {
    setMinimumSize(360, 260);
    setAccessibleName(QStringLiteral("Poster preview"));
  }
  // The layout is not owned. The dialog passes a pointer to its own fLayout, so this pointer stays
  // valid while the dialog lives.
  void SetLayout(const TTilingLayout* layout) {
    fLayout = layout;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (fPicture.isNull()) return;
    QSize size = fPicture.size();
    // The picture is fitted inside the widget less 8 pixels on each side, keeping its aspect
    // ratio. For example, a 2000x1000 picture in a 400x300 widget gets 384x284 of room and is
    // drawn at 384x192, starting at left 8 and top 54.
    size.scale(this->size() - QSize(16, 16), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2.0, (height() - size.height()) / 2.0, size.width(),
                        size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, fPicture);
    // Without a valid layout, only the picture is drawn.
    if (!fLayout || !fLayout->Valid) return;
    // For example, a 1000 mm poster drawn 384 pixels wide gives 0.384 screen pixels per mm. Sheet
    // positions and sizes in mm are multiplied by this value.
    const double scale = target.width() / fLayout->PosterWidth;  // screen pixels per mm
    painter.setRenderHint(QPainter::Antialiasing);
    for (const TSheet& s : fLayout->Sheets) {
      // Each sheet's image area starts at its column and row offsets in mm, scaled onto the drawn
      // picture.
      const QRectF cell(target.left() + fLayout->ColumnStart(s.Column) * scale,
                        target.top() + fLayout->RowStart(s.Row) * scale, s.ImageWidth * scale,
                        s.ImageHeight * scale);
      // A wide translucent white line under a thin black one keeps the outlines visible on both
      // dark and light parts of the picture.
      painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
      painter.drawRect(cell);
      painter.setPen(QPen(Qt::black, 1));
      painter.drawRect(cell);
      const QString label = QString::fromStdString(s.Label);
      // The label's box is padded by 3 pixels across and 1 pixel down, centred on the sheet, and
      // given a mostly opaque white background.
      QRectF tag = painter.fontMetrics().boundingRect(label).adjusted(-3, -1, 3, 1);
      tag.moveCenter(cell.center());
      painter.fillRect(tag, QColor(255, 255, 255, 220));
      painter.drawText(tag, Qt::AlignCenter, label);
    }
  }

 private:
  QImage fPicture;
  const TTilingLayout* fLayout = nullptr;
};

namespace {

// Builds a spin box with one decimal place, range, suffix and accessible name. It has no parent
// until a layout places it.
QDoubleSpinBox* Length(double value, double lo, double hi, const QString& suffix, const QString& name) {
  auto* box = new QDoubleSpinBox;
  box->setRange(lo, hi);
  box->setDecimals(1);
  box->setValue(value);
  box->setSuffix(suffix);
  box->setAccessibleName(name);
  return box;
}

// Sheet counts run from 1 to kMaxSheets.
QSpinBox* Count(int value, const QString& name) {
  auto* box = new QSpinBox;
  box->setRange(1, kMaxSheets);
  box->setValue(value);
  box->setAccessibleName(name);
  return box;
}

}  // namespace

TPrintPosterDialog::TPrintPosterDialog(const QImage& picture, QPrinter& printer, QWidget* parent)
    : QDialog(parent), fPicture(picture), fPrinter(printer) {
  setWindowTitle(QStringLiteral("Print Poster"));

  WidthChoice = new QRadioButton(QStringLiteral("Width"));
  HeightChoice = new QRadioButton(QStringLiteral("Height"));
  PagesChoice = new QRadioButton(QStringLiteral("Sheets"));
  // Sizing by sheet count is the default, at 2 by 2.
  PagesChoice->setChecked(true);
  // Poster sizes are entered in cm and paper sizes in mm. Request multiplies the poster sizes by
  // 10 to get mm.
  PosterWidth = Length(100, 1, 10000, QStringLiteral(" cm"), QStringLiteral("Poster width"));
  PosterHeight = Length(70, 1, 10000, QStringLiteral(" cm"), QStringLiteral("Poster height"));
  Columns = Count(2, QStringLiteral("Columns"));
  Rows = Count(2, QStringLiteral("Rows"));
  Paper = new QComboBox;
  Paper->addItems({QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("Letter"), QStringLiteral("Legal"),
                   QStringLiteral("Custom")});
  Paper->setAccessibleName(QStringLiteral("Paper"));
  // The custom paper fields show only while "Custom" is chosen; Relayout sets this.
  CustomWidth = Length(210, 50, 2000, QStringLiteral(" mm"), QStringLiteral("Paper width"));
  CustomHeight = Length(297, 50, 2000, QStringLiteral(" mm"), QStringLiteral("Paper height"));
  Orientation = new QComboBox;
  // The order of these items must match the orientations array in Request, where index 0 is Auto.
  Orientation->addItems(
      {QStringLiteral("Fewest sheets"), QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  Orientation->setAccessibleName(QStringLiteral("Orientation"));
  Margin = Length(5, 0, 50, QStringLiteral(" mm"), QStringLiteral("Margin"));
  Overlap = Length(10, 0, 100, QStringLiteral(" mm"), QStringLiteral("Overlap"));
  Marks = new QCheckBox(QStringLiteral("Cut and overlap marks"));
  Marks->setChecked(true);
  Overview = new QCheckBox(QStringLiteral("Overview page"));
  Summary = new QLabel;
  Summary->setAccessibleName(QStringLiteral("Poster size"));
  Warning = new QLabel;
  Warning->setWordWrap(true);
  Warning->setStyleSheet(QStringLiteral("color: #ffb347"));
  Warning->setAccessibleName(QStringLiteral("Warning"));
  fPreview = new TPosterGridPreview(fPicture, this);

  auto* form = new QFormLayout;
  auto row = [](QWidget* a, QWidget* b, QWidget* c = nullptr) {
    auto* line = new QHBoxLayout;
    line->addWidget(a);
    line->addWidget(b);
    if (c) line->addWidget(c);
    return line;
  };
  form->addRow(WidthChoice, PosterWidth);
  form->addRow(HeightChoice, PosterHeight);
  auto* times = new QLabel(QStringLiteral("x"));
  form->addRow(PagesChoice, row(Columns, times, Rows));
  form->addRow(QStringLiteral("Paper"), row(Paper, CustomWidth, CustomHeight));
  form->addRow(QStringLiteral("Orientation"), Orientation);
  form->addRow(QStringLiteral("Margin"), Margin);
  form->addRow(QStringLiteral("Overlap"), Overlap);
  form->addRow(Marks);
  form->addRow(Overview);

  auto* buttons = new QDialogButtonBox;
  PrintButton = buttons->addButton(QStringLiteral("Print..."), QDialogButtonBox::ActionRole);
  SavePdfButton = buttons->addButton(QStringLiteral("Save PDF..."), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  // Print and Save PDF have the action role, so they leave the dialog open; only Close rejects it.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(PrintButton, &QPushButton::clicked, this, &TPrintPosterDialog::PrintClick);
  connect(SavePdfButton, &QPushButton::clicked, this, &TPrintPosterDialog::SavePdfClick);

  auto* settings = new QVBoxLayout;
  settings->addLayout(form);
  settings->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(settings);
  top->addWidget(fPreview, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top, 1);
  main->addWidget(Summary);
  main->addWidget(Warning);
  main->addWidget(buttons);

  // Every control re-runs Relayout on each change, so the summary and preview always follow the
  // settings.
  for (QRadioButton* b : {WidthChoice, HeightChoice, PagesChoice})
    connect(b, &QRadioButton::toggled, this, &TPrintPosterDialog::Relayout);
  for (QDoubleSpinBox* b : {PosterWidth, PosterHeight, CustomWidth, CustomHeight, Margin, Overlap})
    connect(b, &QDoubleSpinBox::valueChanged, this, &TPrintPosterDialog::Relayout);
  for (QSpinBox* b : {Columns, Rows}) connect(b, &QSpinBox::valueChanged, this, &TPrintPosterDialog::Relayout);
  for (QComboBox* b : {Paper, Orientation})
    connect(b, &QComboBox::currentIndexChanged, this, &TPrintPosterDialog::Relayout);
  // The first Relayout fills fLayout, the summary and the preview before the dialog shows.
  Relayout();
}

TTilingRequest TPrintPosterDialog::Request() const {
  TTilingRequest r;
  r.PictureWidth = fPicture.width();
  r.PictureHeight = fPicture.height();
  // For Width or Height, the value is converted from cm to mm; for example, 100 cm becomes 1000.
  // The count fields stay 0. For Pages, the length is 0 and the columns and rows are passed.
  if (WidthChoice->isChecked()) r.Size = {TPosterSize::Width, PosterWidth->value() * 10, 0, 0};
  else if (HeightChoice->isChecked()) r.Size = {TPosterSize::Height, PosterHeight->value() * 10, 0, 0};
  else r.Size = {TPosterSize::Pages, 0, Columns->value(), Rows->value()};
  const bool custom = Paper->currentText() == QStringLiteral("Custom");
  // A named paper is looked up by the combo box text.
  r.Paper = custom ? TPaperSize{CustomWidth->value(), CustomHeight->value()}
                   : *PaperByName(Paper->currentText().toStdString());
  const TPaperOrientation orientations[] = {TPaperOrientation::Auto, TPaperOrientation::Portrait,
                                            TPaperOrientation::Landscape};
  // The combo box index picks the orientation from this array.
  r.Orientation = orientations[Orientation->currentIndex()];
  r.Margin = Margin->value();
  r.Overlap = Overlap->value();
  return r;
}

TPosterPageOptions TPrintPosterDialog::PageOptions() const {
  TPosterPageOptions o;
  o.Marks = Marks->isChecked();
  o.Overview = Overview->isChecked();
  return o;
}

void TPrintPosterDialog::Relayout() {
  const bool custom = Paper->currentText() == QStringLiteral("Custom");
  CustomWidth->setVisible(custom);
  CustomHeight->setVisible(custom);
  PosterWidth->setEnabled(WidthChoice->isChecked());
  PosterHeight->setEnabled(HeightChoice->isChecked());
  Columns->setEnabled(PagesChoice->isChecked());
  Rows->setEnabled(PagesChoice->isChecked());
  // fLayout is replaced in place, so the pointer held by the preview still refers to the new
  // layout.
  fLayout = LayOutPoster(Request());
  if (fLayout.Valid) {
    // Poster sizes are stored in mm and shown in cm with one decimal; for example, 1000 mm shows
    // as 100.0. The dpi is shown without decimals.
    Summary->setText(QStringLiteral("%1 x %2 sheets (%3), poster %4 x %5 cm at %6 dpi")
                         .arg(fLayout.Columns)
                         .arg(fLayout.Rows)
                         .arg(fLayout.Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                         .arg(fLayout.PosterWidth / 10, 0, 'f', 1)
                         .arg(fLayout.PosterHeight / 10, 0, 'f', 1)
                         .arg(fLayout.EffectiveDpi, 0, 'f', 0));
    Warning->setText(QString::fromStdString(fLayout.Warning));
  } else {
    Summary->setText(QString());
    // An invalid layout clears the summary, shows its error in the warning label and disables both
    // output buttons.
    Warning->setText(QStringLiteral("Cannot print: ") + QString::fromStdString(fLayout.Error));
  }
  PrintButton->setEnabled(fLayout.Valid);
  SavePdfButton->setEnabled(fLayout.Valid);
  fPreview->SetLayout(&fLayout);
}

void TPrintPosterDialog::PrintClick() {
  fPrinter.setDocName(QStringLiteral("Murolux"));
  // With full page on, painting coordinates start at the paper's corner rather than the printable
  // area. The page layout is set before the print dialog so the dialog opens with it.
  fPrinter.setFullPage(true);
  SetPosterPageLayout(fPrinter, fLayout);
  QPrintDialog dialog(&fPrinter, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter;
  // If the printer cannot be started, a warning shows and nothing is printed.
  if (!painter.begin(&fPrinter)) {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("The printer could not be started."));
    return;
  }
  QProgressDialog progress(QStringLiteral("Printing ..."), QStringLiteral("Cancel"), 0, 100, this);
  progress.setWindowModality(Qt::WindowModal);
  // Progress is shown as a percent; for example, 3 of 8 pages gives 37. The callback returns false
  // once Cancel is pressed, which tells the painting to stop.
  const bool complete =
      PaintPosterPages(fPrinter, painter, fPicture, fLayout, PageOptions(), [&](int done, int total) {
        progress.setValue(done * 100 / total);
        return !progress.wasCanceled();
      });
  // painter.end() runs first, so it is called even when printing was cancelled. Printed is emitted
  // only when end succeeds and every page was painted.
  if (painter.end() && complete) emit Printed(PosterPageCount(fLayout, PageOptions()));
}

bool TPrintPosterDialog::SavePdfTo(const QString& fileName) {
  QProgressDialog progress(QStringLiteral("Saving ..."), QStringLiteral("Cancel"), 0, 100, this);
  progress.setWindowModality(Qt::WindowModal);
  QString error;
  const bool saved = WritePosterPdf(fileName, fPicture, fLayout, PageOptions(), error, [&](int done, int total) {
    progress.setValue(done * 100 / total);
    return !progress.wasCanceled();
  });
  // A cancelled save shows no message; any other failure shows the error text that WritePosterPdf
  // filled in.
  if (!saved && !progress.wasCanceled())
    QMessageBox::warning(this, windowTitle(), QStringLiteral("Cannot save \"%1\": %2").arg(fileName, error));
  if (saved) emit PdfSaved(fileName, PosterPageCount(fLayout, PageOptions()));
  return saved;
}

void TPrintPosterDialog::SavePdfClick() {
  const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Save Poster PDF"), PdfStartPath,
                                                        QStringLiteral("PDF Files (*.pdf)"));
  // An empty name means the file dialog was cancelled.
  if (fileName.isEmpty()) return;
  // ".pdf" is added only when missing, ignoring case. For example, "poster.PDF" is kept as it is,
  // and "poster" becomes "poster.pdf".
  SavePdfTo(fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? fileName
                                                                           : fileName + QStringLiteral(".pdf"));
}

}  // namespace murolux::app
