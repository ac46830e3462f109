// Flattened output: Save, Print Preview, Printer Setup and Copy deliver the
// picture as the user sees it, flattened onto white in the hidden output view.

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "app/BitmapImage.h"
#include "app/Clipboard.h"
#include "app/SaveDialog.h"
#include "app/TForm1.h"
#include "app/TImageViewWidget.h"
#include "app/TPrintPosterDialog.h"
#include "app/WaitCursor.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"
#include "layers/TImageView.h"
#include "proc/TImageProc.h"

namespace murolux::app {

// Every output command calls this first, so the output view's bitmap holds the current layers
// flattened onto white before anything reads it.
void TForm1::FlattenToOutputView() {
  TWaitCursor wait;
  FlattenOntoWhite(ImageView1->View(), *fImageView2->IEBitmap());
  fImageView2->Update();
}

void TForm1::SaveAsBtnClick() {
  RunCommand(QStringLiteral("Save"), [this] {
    FlattenToOutputView();
    // The dialog works on the output view's IO params, which SaveToFile then uses. An empty name
    // means the dialog was cancelled.
    const QString fileName = RunSaveDialog(this, fImageView2->IO().Params());
    if (!fileName.isEmpty()) SaveToFile(fileName);
  });
}

bool TForm1::SaveToFile(const QString& fileName) {
  TWaitCursor wait;
  TImageIO& io = fImageView2->IO();
  io.Params().ResetInfo();
  io.Params().UpdateEXIFThumbnail();
  io.SaveToFile(fileName.toStdString());
  ImageView1->setFocus();
  // Focus returns to the editing view whether or not the save worked. An aborted save is reported
  // and gives false.
  if (io.Aborting()) {
    ShowError(QStringLiteral("Save"), QStringLiteral("Cannot save \"%1\": %2")
                                          .arg(fileName, QString::fromStdString(io.ErrorMessage())));
    return false;
  }
  return true;
}

void TForm1::Print1Click() {
  RunCommand(QStringLiteral("Print Preview"), [this] {
    FlattenToOutputView();
    const QImage picture = ToQImage(*fImageView2->IEBitmap());
    // The printer is made on first use and kept in fPrinter, so settings from Printer Setup carry
    // over to the preview and the poster.
    if (!fPrinter) fPrinter = std::make_unique<QPrinter>();
    fPrinter->setDocName(QStringLiteral("Murolux"));
    QPrintPreviewDialog preview(fPrinter.get(), this);
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    // picture is captured by reference; it stays alive because preview.exec() runs inside the same
    // scope.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&picture](QPrinter* printer) {
      // Fitted to the printable page, keeping its proportions, centred.
      QPainter painter(printer);
      const QRect page = painter.viewport();
      QSize size = picture.size();
      size.scale(page.size(), Qt::KeepAspectRatio);
      // For a 1000 by 800 viewport at 0,0 and a 200 by 100 picture, the scaled size is 1000 by 500
      // and the target starts (800 - 500) / 2 = 150 down.
      const QRect target(page.x() + (page.width() - size.width()) / 2,
                         page.y() + (page.height() - size.height()) / 2, size.width(), size.height());
      painter.drawImage(target, picture);
    });
    preview.exec();
  });
}

void TForm1::PrintPosterClick() {
  RunCommand(QStringLiteral("Print Poster"), [this] {
    FlattenToOutputView();
    const QImage picture = ToQImage(*fImageView2->IEBitmap());
    // An empty picture ends the command before a printer or dialog is made.
    if (picture.isNull()) return;
    if (!fPrinter) fPrinter = std::make_unique<QPrinter>();
    TPrintPosterDialog dialog(picture, *fPrinter, this);
    dialog.exec();
  });
}

void TForm1::PrinterSetup1Click() {
  if (!fPrinter) fPrinter = std::make_unique<QPrinter>();
  QPrintDialog dialog(fPrinter.get(), this);
  dialog.exec();
}

void TForm1::CopyBtnClick() {
  RunCommand(QStringLiteral("Copy"), [this] {
    FlattenToOutputView();
    TWaitCursor wait;
    // The output view has no selection: the whole flattened picture goes.
    if (std::optional<TIEClipboardPicture> picture = fImageView2->Proc().SelCopyToClip(true))
      PutOnClipboard(*picture);
  });
}

}  // namespace murolux::app
