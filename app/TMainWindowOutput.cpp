// Flattened output: Save, Print, Print Preview, Printer Setup and Copy deliver the
// picture as the user sees it, flattened onto white in the hidden output view.

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

#include "app/BackgroundWork.h"
#include "app/BitmapImage.h"
#include "app/Clipboard.h"
#include "app/OutputFolders.h"
#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "app/TPrintPosterDialog.h"
#include "app/WaitCursor.h"
#include "document/TDocument.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {
// Fitted to the printable page, keeping its proportions, centred.
void PrintPicture(QPrinter& printer, const QImage& picture) {
  QPainter painter(&printer);
  const QRect page = painter.viewport();
  QSize size = picture.size();
  size.scale(page.size(), Qt::KeepAspectRatio);
  const QRect target(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                     size.width(), size.height());
  painter.drawImage(target, picture);
}
}  // namespace

void TMainWindow::FlattenToOutputDocument() {
  TWaitCursor wait;
  FlattenDocument();
}

void TMainWindow::FlattenDocument() {
  const TDocument& view = Canvas->Document();
  FlattenOntoWhite(Canvas->Document(), *fOutputDocument->IEBitmap());
  // The output keeps the document's resolution, so that it prints at its size.
  fOutputDocument->SetDPI(view.DpiX(), view.DpiY());
  fOutputDocument->IO().Params().SetDpiX(view.DpiX());
  fOutputDocument->IO().Params().SetDpiY(view.DpiY());
  fOutputDocument->Update();
}

void TMainWindow::SaveAsBtnClick() { SaveDocument(); }

bool TMainWindow::SaveDocument() {
  EndContrastStep();
  bool saved = false;
  RunCommand(QStringLiteral("Save"), [&] {
    const QString fileName = AskSaveFileName();
    if (fileName.isEmpty()) return;
    // The stacked SVG is an export of the conversion: the document keeps its own file.
    if (fileName.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
      SavePosterSvgFile(fileName);
      return;
    }
    if (!SaveToFile(fileName)) return;
    // The saved file is the document's file from now on.
    fState.FileName = fileName;
    WriteStatusLine(TStatusFormat::Short);
    MarkSaved();
    saved = true;
  });
  return saved;
}

bool TMainWindow::SaveToFile(const QString& fileName) {
  if (fileName.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) return SavePosterSvgFile(fileName);
  TImageIO& io = fOutputDocument->IO();
  // The file is written beside the target and replaces it only when complete,
  // so a cancel leaves no file.
  const TIEProgressEvent relay = io.OnProgress();
  io.SetOnProgress([this, &io](void*, int percent) {
    if (Work().CancelRequested()) io.Cancel();
    else Work().PostProgress(percent);
  });
  TResult saved = TResult::Cancel();  // a cancel during the flatten skips the save
  try {
    RunOnDocument(QStringLiteral("Saving, please wait ..."), [&] {
      FlattenDocument();
      Work().Progress(0);  // a cancel asked for during the flatten stops here
      io.Params().ResetInfo();
      io.Params().UpdateEXIFThumbnail();
      saved = io.SaveToFile(fileName.toStdString());
    });
  } catch (...) {
    io.SetOnProgress(relay);
    throw;
  }
  io.SetOnProgress(relay);
  Canvas->setFocus();
  if (saved) {  // a cancel that came after the last row changes nothing
    const TIEBitmap& picture = *fOutputDocument->IEBitmap();
    RememberOutputFolder(fIniPath, TOutputKind::Picture, QFileInfo(fileName).absolutePath());
    ShowReport(SavedPicture(fileName, picture.Width(), picture.Height()));
    return true;
  }
  if (saved.Cancelled() || Work().CancelRequested()) return false;  // the document stays modified
  ShowError(QStringLiteral("Save"),
            QStringLiteral("Cannot save \"%1\": %2").arg(fileName, QString::fromStdString(saved.Message())));
  return false;
}

void TMainWindow::PrintPreviewClick() {
  RunCommand(QStringLiteral("Print Preview"), [this] {
    FlattenToOutputDocument();
    const QImage picture = ToQImage(*fOutputDocument->IEBitmap());
    if (!fPrinter) fPrinter = std::make_unique<QPrinter>();
    fPrinter->setDocName(QStringLiteral("Murolux"));
    QPrintPreviewDialog preview(fPrinter.get(), this);
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&picture](QPrinter* printer) { PrintPicture(*printer, picture); });
    // The preview's own Print button prints and closes it accepted.
    if (preview.exec() == QDialog::Accepted) ShowReport(Printed(*fPrinter, 1));
  });
}

void TMainWindow::PrintClick() {
  RunCommand(QStringLiteral("Print"), [this] {
    if (!fPrinter) fPrinter = std::make_unique<QPrinter>();
    fPrinter->setDocName(QStringLiteral("Murolux"));
    QPrintDialog dialog(fPrinter.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    FlattenToOutputDocument();
    PrintPicture(*fPrinter, ToQImage(*fOutputDocument->IEBitmap()));
    ShowReport(Printed(*fPrinter, 1));
  });
}

void TMainWindow::PrintPosterClick() {
  RunCommand(QStringLiteral("Print Poster"), [this] {
    FlattenToOutputDocument();
    const QImage picture = ToQImage(*fOutputDocument->IEBitmap());
    if (picture.isNull()) return;
    if (!fPrinter) fPrinter = std::make_unique<QPrinter>();
    TPrintPosterDialog dialog(picture, *fPrinter, this);
    dialog.PdfStartPath =
        OutputPath(fIniPath, TOutputKind::PosterPdf, fState.FileName, QStringLiteral("-poster.pdf"));
    connect(&dialog, &TPrintPosterDialog::PdfSaved, this, [this](const QString& fileName, int pages) {
      RememberOutputFolder(fIniPath, TOutputKind::PosterPdf, QFileInfo(fileName).absolutePath());
      ShowReport(SavedPages(fileName, pages));
    });
    connect(&dialog, &TPrintPosterDialog::Printed, this,
            [this](int pages) { ShowReport(Printed(*fPrinter, pages)); });
    dialog.exec();
  });
}

void TMainWindow::PrinterSetupClick() {
  if (!fPrinter) fPrinter = std::make_unique<QPrinter>();
  QPrintDialog dialog(fPrinter.get(), this);
  dialog.setWindowTitle(QStringLiteral("Printer Setup"));
  // The choices are for later prints: the button keeps them, it prints nothing.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
    if (QPushButton* keep = buttons->button(QDialogButtonBox::Ok)) keep->setText(QStringLiteral("OK"));
  dialog.exec();
}

void TMainWindow::ShowReport(const TOutputReport& report) {
  OutputMessage->setText(report.Message);
  fReportedFolder = report.Folder;
  OpenFolderButton->setVisible(!report.Folder.isEmpty());
}

void TMainWindow::CopyBtnClick() {
  RunCommand(QStringLiteral("Copy"), [this] {
    FlattenToOutputDocument();
    TWaitCursor wait;
    // The output view has no selection: the whole flattened picture goes.
    if (std::optional<TIEClipboardPicture> picture = fOutputDocument->Proc().SelCopyToClip(true))
      PutOnClipboard(*picture);
  });
}

}  // namespace murolux::app
