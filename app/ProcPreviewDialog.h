#pragma once
// The frame of the adjustment dialogs: a live preview on the left, the
// dialog's own rows and OK / Cancel on the right.

#include <QDialog>

class QFormLayout;

namespace murolux {
class TIEBitmap;
}

namespace murolux::app {

class TProcPreview;

class TProcPreviewDialog : public QDialog {
  Q_OBJECT
 protected:
  TProcPreviewDialog(const QString& Title, const TIEBitmap& Image, QWidget* parent);

  QFormLayout* fForm = nullptr;  // where the dialog adds its controls
  TProcPreview* fPreview = nullptr;
};

}  // namespace murolux::app
