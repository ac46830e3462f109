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
#include "app/TForm1.h"
#include "app/TImageSizeDialog.h"
#include "app/TImageViewWidget.h"
#include "app/TRotateDialog.h"
#include "app/WaitCursor.h"
#include "image/TIEMask.h"
#include "layers/TImageView.h"
#include "layers/ViewSelection.h"
#include "proc/CanvasSize.h"
#include "proc/Crop.h"
#include "proc/ImageResize.h"
#include "proc/TImageProc.h"

namespace murolux::app {

// Each Select command goes through RunUndoable, so every selection change becomes its own undo
// step under the given title.
void TForm1::SelectAllClick() {
  RunUndoable(QStringLiteral("Select All"), [this] { SelectAll(ImageView1->View()); });
}

void TForm1::SelectNoneClick() {
  RunUndoable(QStringLiteral("Select None"), [this] { SelectNone(ImageView1->View()); });
}

void TForm1::SelectInvertClick() {
  RunUndoable(QStringLiteral("Invert Selection"), [this] { InvertSelection(ImageView1->View()); });
}

// Without a document it returns before RunUndoable, so no undo step is recorded. When SelectRect
// reports false, the selection is cleared rather than left as it was.
void TForm1::SelectRectangle(const QRect& area) {
  if (!HasDocument()) return;
  RunUndoable(QStringLiteral("Select"), [this, area] {
    if (!SelectRect(ImageView1->View(), area.x(), area.y(), area.width(), area.height()))
      SelectNone(ImageView1->View());
  });
}

void TForm1::ClearBtnClick() {
  RunUndoable(QStringLiteral("Clear"), [this] {
    // The bottom layer is the picture's ground; layers above show what lies under them.
    TImageView& view = ImageView1->View();
    // The flag is false only for layer index 0 and true for every layer above it.
    view.Proc().ClearSelected(view.LayersCurrent() > 0);
  });
}

void TForm1::CropClick() {
  TImageView& view = ImageView1->View();
  // Without a selection it returns before any undo step is opened.
  if (!view.Selected()) return;
  RunUndoable(QStringLiteral("Crop"), [this, &view] {
    TWaitCursor wait;
    const TIEMask& mask = *view.SelectionMask();
    // The selection's box in document pixels; each layer keeps what lies inside it.
    const int x1 = mask.X1() + view.CurrentLayer()->PosX(), y1 = mask.Y1() + view.CurrentLayer()->PosY();
    const int x2 = mask.X2() + view.CurrentLayer()->PosX(), y2 = mask.Y2() + view.CurrentLayer()->PosY();
    // The four corners are already copied, so nothing after this reads the mask.
    SelectNone(view);
    ForEachLayer([&](int index, TIEBitmap& image) {
      TIELayer& layer = *view.Layers(index);
      // left..right and top..bottom are the overlap of the box with this layer in document pixels,
      // both ends inclusive. With x1 15, x2 40 and a layer at PosX 20 that is 10 wide, left is 20
      // and right is min(40, 29) = 29.
      const int left = std::max(x1, layer.PosX()), top = std::max(y1, layer.PosY());
      const int right = std::min(x2, layer.PosX() + image.Width() - 1);
      const int bottom = std::min(y2, layer.PosY() + image.Height() - 1);
      if (left > right || top > bottom) return;  // nothing of this layer inside
      // Continuing that example, the crop starts at 0 inside the layer and is 29 - 20 + 1 = 10
      // wide.
      Crop(image, left - layer.PosX(), top - layer.PosY(), right - left + 1, bottom - top + 1);
      // Positions become relative to the box's top-left corner, which is the new origin, so that
      // layer moves to PosX 20 - 15 = 5.
      layer.SetPosX(left - x1);
      layer.SetPosY(top - y1);
    });
  });
}

void TForm1::GrayscaleClick() {
  RunUndoable(QStringLiteral("Grayscale"), [this] { ImageView1->View().Proc().Grayscale(); });
}

void TForm1::InvertClick() {
  RunUndoable(QStringLiteral("Invert"), [this] { ImageView1->View().Proc().Invert(); });
}

void TForm1::ColourClick() {
  TColourDialog dialog(*ImageView1->View().IEBitmap(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  RunUndoable(QStringLiteral("Colour"), [&] {
    TWaitCursor wait;
    ImageView1->View().Proc().HSLvar(dialog.Hue->value(), dialog.Saturation->value(), dialog.Luminosity->value());
  });
}

void TForm1::EffectsClick() {
  TEffectsDialog dialog(*ImageView1->View().IEBitmap(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The step takes the dialog's caption as its title, and the operation the dialog chose runs
  // against the view's Proc.
  RunUndoable(dialog.Caption(), [&] {
    TWaitCursor wait;
    dialog.Operation()(ImageView1->View().Proc());
  });
}

void TForm1::ImageSizeClick() {
  TImageView& view = ImageView1->View();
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
      // Each size is rounded and kept at least 1. With fx 0.5, a layer 301 wide becomes
      // lround(150.5) = 151, and one 1 wide stays 1. A failed resize throws, which stops the loop
      // at this layer.
      if (!ResizeImage(image, std::max(1, int(std::lround(image.Width() * fx))),
                       std::max(1, int(std::lround(image.Height() * fy))), dialog.ChosenFilter()))
        throw std::runtime_error("The new size is beyond the size limit");
      // Positions scale by the same factors, so PosX 30 at fx 0.5 becomes 15 and layers keep their
      // places relative to each other.
      layer.SetPosX(int(std::lround(layer.PosX() * fx)));
      layer.SetPosY(int(std::lround(layer.PosY() * fy)));
    });
  });
}

void TForm1::CanvasSizeClick() {
  TImageView& view = ImageView1->View();
  const TIEBitmap& base = *view.Layers(0)->Bitmap();
  TCanvasSizeDialog dialog(base.Width(), base.Height(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  RunUndoable(QStringLiteral("Canvas Size"), [&] {
    TWaitCursor wait;
    const int w = dialog.WidthBox->value(), h = dialog.HeightBox->value();
    // Every layer moves with the bottom one; the new area is the ground below and clear above.
    const TPoint at = CanvasOffset(base.Width(), base.Height(), w, h, dialog.ChosenAnchor());
    SelectNone(view);
    ForEachLayer([&](int index, TIEBitmap& image) {
      // Only layer 0 gets a fill, the view's Background() colour; the others get none.
      const std::optional<TColor> fill = index == 0 ? std::optional<TColor>(view.Background()) : std::nullopt;
      if (!PlaceOnCanvas(image, w, h, at.x, at.y, fill))
        throw std::runtime_error("The new size is beyond the size limit");
    });
  });
}

void TForm1::RotateArbitraryClick() {
  TRotateDialog dialog(this);
  // Cancelling, or an angle of 0, returns before any undo step.
  if (dialog.exec() != QDialog::Accepted || dialog.Angle->value() == 0) return;
  RunUndoable(QStringLiteral("Rotate %1°").arg(dialog.Angle->value()), [&] {
    SelectNone(ImageView1->View());
    ForEachTransformedLayer([&] {
      ImageView1->View().Proc().Rotate(dialog.Angle->value(), dialog.Antialias->isChecked(),
                                       TIEAntialiasMode::ierBilinear);
    });
  });
}

}  // namespace murolux::app
