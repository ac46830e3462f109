// The Edit, Image, Select and Filter commands beyond the conversion: each one
// undo step over every layer it touches.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "app/TCanvasSizeDialog.h"
#include "app/TColourDialog.h"
#include "app/TEffectsDialog.h"
#include "app/TMainWindow.h"
#include "app/TImageSizeDialog.h"
#include "app/TCanvasView.h"
#include "app/TRotateDialog.h"
#include "app/WaitCursor.h"
#include "document/TDocument.h"
#include "image/TIEMask.h"
#include "layers/ViewSelection.h"
#include "proc/CanvasSize.h"
#include "proc/Crop.h"
#include "proc/ImageResize.h"
#include "proc/TImageProc.h"

namespace murolux::app {

void TMainWindow::SelectAllClick() {
  // Selection changes are undo steps too, so Undo brings back the previous selection.
  RunUndoable(QStringLiteral("Select All"), [this] { SelectAll(Canvas->Document()); });
}

void TMainWindow::SelectNoneClick() {
  RunUndoable(QStringLiteral("Select None"), [this] { SelectNone(Canvas->Document()); });
}

void TMainWindow::SelectInvertClick() {
  RunUndoable(QStringLiteral("Invert Selection"), [this] { InvertSelection(Canvas->Document()); });
}

void TMainWindow::SelectRectangle(const QRect& area) {
  if (!HasDocument()) return;
  RunUndoable(QStringLiteral("Select"), [this, area] {
    // When SelectRect refuses the rectangle, the result is no selection rather than the old one.
    if (!SelectRect(Canvas->Document(), area.x(), area.y(), area.width(), area.height()))
      SelectNone(Canvas->Document());
  });
}

void TMainWindow::ClearBtnClick() {
  RunUndoable(QStringLiteral("Clear"), [this] {
    // The bottom layer is the picture's ground; layers above show what lies under them.
    TDocument& view = Canvas->Document();
    // The argument is true only when the current layer is above the bottom one (index 0).
    view.Proc().ClearSelected(view.LayersCurrent() > 0);
  });
}

void TMainWindow::CropClick() {
  TDocument& view = Canvas->Document();
  // Without a selection there is nothing to crop and no undo step is made.
  if (!view.Selected()) return;
  RunUndoable(QStringLiteral("Crop"), [this, &view] {
    TWaitCursor wait;
    const TIEMask& mask = *view.SelectionMask();
    // The selection's box in document pixels; each layer keeps what lies inside it.
    const int x1 = mask.X1() + view.CurrentLayer()->PosX(), y1 = mask.Y1() + view.CurrentLayer()->PosY();
    const int x2 = mask.X2() + view.CurrentLayer()->PosX(), y2 = mask.Y2() + view.CurrentLayer()->PosY();
    // The selection is dropped before any layer changes.
    SelectNone(view);
    ForEachLayer([&](int index, TIEBitmap& image) {
      TIELayer& layer = *view.Layers(index);
      // The box is intersected with this layer's extent. For example, with the box at x 60..159
      // and a layer at PosX 100 that is 200 wide (100..299): left 100, right 159, the crop starts
      // at the layer's column 0 and is 60 wide, and the new PosX is 40.
      const int left = std::max(x1, layer.PosX()), top = std::max(y1, layer.PosY());
      const int right = std::min(x2, layer.PosX() + image.Width() - 1);
      const int bottom = std::min(y2, layer.PosY() + image.Height() - 1);
      // A layer wholly outside the box keeps its image and position.
      if (left > right || top > bottom) return;  // nothing of this layer inside
      Crop(image, left - layer.PosX(), top - layer.PosY(), right - left + 1, bottom - top + 1);
      // Positions are made relative to the box's corner, which becomes the document's origin.
      layer.SetPosX(left - x1);
      layer.SetPosY(top - y1);
    });
  });
}

void TMainWindow::GrayscaleClick() {
  RunUndoable(QStringLiteral("Grayscale"), [this] { Canvas->Document().Proc().Grayscale(); });
}

void TMainWindow::InvertClick() {
  RunUndoable(QStringLiteral("Invert"), [this] { Canvas->Document().Proc().Invert(); });
}

void TMainWindow::ColourClick() {
  TColourDialog dialog(*Canvas->Document().IEBitmap(), this);
  // A cancelled dialog makes no undo step. The dialog is captured by reference below, and it
  // outlives the call because RunUndoable runs the command before returning.
  if (dialog.exec() != QDialog::Accepted) return;
  RunUndoable(QStringLiteral("Colour"), [&] {
    TWaitCursor wait;
    Canvas->Document().Proc().HSLvar(dialog.Hue->value(), dialog.Saturation->value(), dialog.Luminosity->value());
  });
}

void TMainWindow::EffectsClick() {
  TEffectsDialog dialog(*Canvas->Document().IEBitmap(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The undo step takes the dialog's own caption, and the operation it returns runs on the
  // document's processor.
  RunUndoable(dialog.Caption(), [&] {
    TWaitCursor wait;
    dialog.Operation()(Canvas->Document().Proc());
  });
}

void TMainWindow::ImageSizeClick() {
  TDocument& view = Canvas->Document();
  // The factors come from the current layer's size.
  const int width = view.IEBitmap()->Width(), height = view.IEBitmap()->Height();
  TImageSizeDialog dialog(width, height, this);
  if (dialog.exec() != QDialog::Accepted) return;
  RunUndoable(QStringLiteral("Image Size"), [&] {
    TWaitCursor wait;
    // Every layer scales by the current layer's factors, positions too.
    const double fx = double(dialog.NewWidth()) / width, fy = double(dialog.NewHeight()) / height;
    SelectNone(view);
    ForEachLayer([&](int index, TIEBitmap& image) {
      TIELayer& layer = *view.Layers(index);
      // The max(1, ...) keeps at least one pixel: a 1-pixel side scaled by 0.4 rounds to 0 and
      // becomes 1. A refused size throws, and RunCommand shows it as a message.
      if (!ResizeImage(image, std::max(1, int(std::lround(image.Width() * fx))),
                       std::max(1, int(std::lround(image.Height() * fy))), dialog.ChosenFilter()))
        throw std::runtime_error("The new size is beyond the size limit");
      layer.SetPosX(int(std::lround(layer.PosX() * fx)));
      layer.SetPosY(int(std::lround(layer.PosY() * fy)));
    });
  });
}

void TMainWindow::CanvasSizeClick() {
  TDocument& view = Canvas->Document();
  // The dialog starts from the bottom layer's size, and the anchor's offset is worked out from
  // that size.
  const TIEBitmap& base = *view.Layers(0)->Bitmap();
  TCanvasSizeDialog dialog(base.Width(), base.Height(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  RunUndoable(QStringLiteral("Canvas Size"), [&] {
    TWaitCursor wait;
    const int w = dialog.WidthBox->value(), h = dialog.HeightBox->value();
    // Every layer moves with the bottom one; the new area is transparent, as in other editors.
    const TPoint at = CanvasOffset(base.Width(), base.Height(), w, h, dialog.ChosenAnchor());
    SelectNone(view);
    ForEachLayer([&](int, TIEBitmap& image) {
      if (!PlaceOnCanvas(image, w, h, at.x, at.y, std::nullopt))
        throw std::runtime_error("The new size is beyond the size limit");
    });
  });
}

void TMainWindow::RotateArbitraryClick() {
  TRotateDialog dialog(this);
  // Cancelling, or an angle of 0, does nothing and makes no undo step.
  if (dialog.exec() != QDialog::Accepted || dialog.EngineAngle() == 0) return;
  RunUndoable(QStringLiteral("Rotate ") + dialog.TurnCaption(), [&] {
    SelectNone(Canvas->Document());
    ForEachTransformedLayer([&] {
      // The corners the turn opens are transparent: the layer gets an alpha channel (opaque) first.
      TDocument& view = Canvas->Document();
      // The current layer is kept for undo before both the alpha channel and the rotation change
      // it.
      view.Proc().SaveUndoLayer(view.LayersCurrent());
      view.IEBitmap()->AlphaChannel();
      view.Proc().Rotate(dialog.EngineAngle(), dialog.Antialias->isChecked(), TIEAntialiasMode::ierBilinear);
    });
  });
}

}  // namespace murolux::app
