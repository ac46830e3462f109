// Vector output of a converted document: Export Stencils and the poster
// offered by Save as SVG.

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QToolButton>

#include "app/TForm1.h"
#include "app/TImageViewWidget.h"
#include "app/TStencilDialog.h"
#include "app/WaitCursor.h"
#include "layers/TImageView.h"
#include "stencil/Separations.h"
#include "stencil/StencilExport.h"

namespace murolux::app {

// Both checks are needed: Revert must be enabled and there must be more than one layer, since the
// SVG and the stencils read layer 1.
bool TForm1::HasConversion() const {
  // The converted state is the one in which Revert is offered.
  return RevertButton->isEnabled() && ImageView1->View().LayersCount() > 1;
}

bool TForm1::SavePosterSvgFile(const QString& fileName) {
  const TImageView& view = ImageView1->View();
  // The message is set beforehand so that, with no conversion, saved stays false and this text is
  // shown. SavePosterSvg may replace it.
  std::string error = "there is no conversion to save; start one first";
  bool saved = false;
  if (HasConversion()) {
    TWaitCursor wait;
    sProgressBar1->show();
    saved = SavePosterSvg(*view.Layers(1)->Bitmap(), view.DpiX(), view.DpiY(), fileName.toStdString(), error,
                          [this](const char*, int percent) { ImageView1Progress(percent); });
    sProgressBar1->hide();
  }
  ImageView1->setFocus();
  if (!saved)
    ShowError(QStringLiteral("Save"),
              QStringLiteral("Cannot save \"%1\": %2").arg(fileName, QString::fromStdString(error)));
  return saved;
}

void TForm1::ExportStencilsClick() {
  if (!HasConversion()) return;
  RunCommand(QStringLiteral("Export Stencils"), [this] {
    const TImageView& view = ImageView1->View();
    TSeparations separations;
    std::string error;
    {
      // The wait cursor covers only the separation and is gone before any message or dialog.
      TWaitCursor wait;
      if (!SeparateColours(*view.Layers(1)->Bitmap(), separations, error)) {
        ShowError(QStringLiteral("Export Stencils"), QString::fromStdString(error));
        return;
      }
    }
    const QFileInfo file(CurrentFileName());
    // The suggested folder sits beside the current file, so /pics/cat.jpg gives
    // /pics/cat-stencils. With no file name it is empty.
    const QString folder = file.fileName().isEmpty() ? QString() : file.dir().filePath(file.completeBaseName() + "-stencils");
    TStencilDialog dialog(std::move(separations), view.DpiX(), view.DpiY(), folder, this);
    dialog.exec();
  });
}

}  // namespace murolux::app
