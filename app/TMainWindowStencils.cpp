// Vector output of a converted document: Export Stencils and the poster
// offered by Save as SVG.

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QToolButton>

#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "app/TStencilDialog.h"
#include "app/WaitCursor.h"
#include "document/TDocument.h"
#include "stencil/Separations.h"
#include "stencil/StencilExport.h"

namespace murolux::app {

bool TMainWindow::HasConversion() const { return fState.HasConversion(Canvas->Document().LayersCount()); }

bool TMainWindow::SavePosterSvgFile(const QString& fileName) {
  const TDocument& view = Canvas->Document();
  TResult saved = TResult::Failure("there is no conversion to save; start one first");
  if (HasConversion()) {
    TWaitCursor wait;
    ProgressBar->show();
    saved = SavePosterSvg(*view.Layers(1)->Bitmap(), view.DpiX(), view.DpiY(), fileName.toStdString(),
                          [this](const char*, int percent) { CanvasProgress(percent); });
    ProgressBar->hide();
  }
  Canvas->setFocus();
  if (!saved)
    ShowError(QStringLiteral("Save"),
              QStringLiteral("Cannot save \"%1\": %2").arg(fileName, QString::fromStdString(saved.Message())));
  return bool(saved);
}

void TMainWindow::ExportStencilsClick() {
  if (!HasConversion()) return;
  RunCommand(QStringLiteral("Export Stencils"), [this] {
    const TDocument& view = Canvas->Document();
    TSeparations separations;
    {
      TWaitCursor wait;
      if (const TResult separated = SeparateColours(*view.Layers(1)->Bitmap(), separations); !separated) {
        ShowError(QStringLiteral("Export Stencils"), QString::fromStdString(separated.Message()));
        return;
      }
    }
    const QFileInfo file(CurrentFileName());
    const QString folder = file.fileName().isEmpty() ? QString() : file.dir().filePath(file.completeBaseName() + "-stencils");
    TStencilDialog dialog(std::move(separations), view.DpiX(), view.DpiY(), folder, this);
    dialog.exec();
  });
}

}  // namespace murolux::app
