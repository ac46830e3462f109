#pragma once
// Print Poster: the picture across a grid of sheets, with a live preview of
// the grid, printed through the system's print dialog or saved as a PDF.

#include <QDialog>
#include <QImage>

#include "app/PosterPages.h"
#include "tiling/PosterTiling.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace murolux::app {

class TPosterGridPreview;

class TPrintPosterDialog : public QDialog {
  Q_OBJECT
 public:
  // picture: the flattened poster; printer: the editor's printer settings.
  TPrintPosterDialog(const QImage& picture, QPrinter& printer, QWidget* parent = nullptr);

  const TTilingLayout& Layout() const { return fLayout; }
  TPosterPageOptions PageOptions() const;
  // Writes the PDF with a progress dialog; false after showing why it failed.
  bool SavePdfTo(const QString& fileName);

  QRadioButton *WidthChoice, *HeightChoice, *PagesChoice;
  QDoubleSpinBox *PosterWidth, *PosterHeight;
  QSpinBox *Columns, *Rows;
  QComboBox *Paper, *Orientation;
  QDoubleSpinBox *CustomWidth, *CustomHeight, *Margin, *Overlap;
  QCheckBox *Marks, *Overview;
  QLabel *Summary, *Warning;
  QPushButton *PrintButton, *SavePdfButton;
  // Where the Save PDF dialog starts: a folder and a file name.
  QString PdfStartPath;

 signals:
  void PdfSaved(const QString& fileName, int pages);
  // The pages went to the printer (or the file it prints to).
  void Printed(int pages);

 private:
  TTilingRequest Request() const;
  void Relayout();
  void PrintClick();
  void SavePdfClick();

  QImage fPicture;
  QPrinter& fPrinter;
  TTilingLayout fLayout;
  TPosterGridPreview* fPreview;
};

}  // namespace murolux::app
