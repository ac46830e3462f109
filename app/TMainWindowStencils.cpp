// Vector output of a converted document: Export Stencils and the poster
// offered by Save as SVG.

#include <QFileInfo>
#include <QProgressBar>
#include <QToolButton>

#include "app/OutputFolders.h"
#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "app/TStencilDialog.h"
#include "app/WaitCursor.h"
#include "document/TDocument.h"
#include "stencil/Separations.h"
#include "stencil/StencilExport.h"

namespace murolux::app {

// Reports whether there is a conversion to use; the stage in fState is checked against the
// document's current layer count.
bool TMainWindow::HasConversion() const { return fState.HasConversion(Canvas->Document().LayersCount()); }

bool TMainWindow::SavePosterSvgFile(const QString& fileName) {
  const TDocument& view = Canvas->Document();
  // The result starts as a failure, so that without a conversion the same error path below shows
  // this message.
  TResult saved = TResult::Failure("there is no conversion to save; start one first");
  if (HasConversion()) {
    TWaitCursor wait;
    ProgressBar->show();
    // Only layer 1's bitmap is written. The progress callback ignores the step name and passes the
    // percent to CanvasProgress, which moves the bar and lets the window paint.
    saved = SavePosterSvg(*view.Layers(1)->Bitmap(), view.DpiX(), view.DpiY(), fileName.toStdString(),
                          [this](const char*, int percent) { CanvasProgress(percent); });
    ProgressBar->hide();
  }
  // Focus goes back to the canvas on both success and failure.
  Canvas->setFocus();
  if (!saved) {
    ShowError(QStringLiteral("Save"),
              QStringLiteral("Cannot save \"%1\": %2").arg(fileName, QString::fromStdString(saved.Message())));
    return false;
  }
  // The folder is remembered only after a successful save.
  RememberOutputFolder(fIniPath, TOutputKind::Picture, QFileInfo(fileName).absolutePath());
  ShowReport(SavedFile(fileName));
  return true;
}

void TMainWindow::ExportStencilsClick() {
  if (!HasConversion()) return;
  RunCommand(QStringLiteral("Export Stencils"), [this] {
    const TDocument& view = Canvas->Document();
    TSeparations separations;
    {
      TWaitCursor wait;
      // Colours are separated from layer 1. On failure the error shows and the command ends before
      // any dialog opens. The wait cursor's scope closes before the dialog, so the dialog gets the
      // normal cursor.
      if (const TResult separated = SeparateColours(*view.Layers(1)->Bitmap(), separations); !separated) {
        ShowError(QStringLiteral("Export Stencils"), QString::fromStdString(separated.Message()));
        return;
      }
    }
    // The separations are moved into the dialog. The suggested output path comes from the current
    // file name with "-stencils" added.
    TStencilDialog dialog(
        std::move(separations), view.DpiX(), view.DpiY(),
        OutputPath(fIniPath, TOutputKind::Stencils, CurrentFileName(), QStringLiteral("-stencils")), this);
    // If the dialog is not accepted, nothing is remembered or reported.
    if (dialog.exec() != QDialog::Accepted) return;
    // The folder that holds the sets is where the next one goes.
    RememberOutputFolder(fIniPath, TOutputKind::Stencils, QFileInfo(dialog.Folder()).absolutePath());
    ShowReport(ExportedStencils(dialog.Folder(), dialog.ExportedSheets()));
  });
}

}  // namespace murolux::app
