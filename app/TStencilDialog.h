#pragma once
// "Export Stencils": the stencil options, a preview of one sheet with its
// islands marked, and the export of the whole set into a folder.

#include <QDialog>
#include <functional>

#include "stencil/Separations.h"
#include "stencil/StencilOptions.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace murolux::app {

class TStencilDialog : public QDialog {
  Q_OBJECT
 public:
  // Separations: the converted document's reduced layer, by colour.
  TStencilDialog(TSeparations Separations, int DpiX, int DpiY, const QString& Folder, QWidget* parent = nullptr);

  TStencilOptions Options() const;
  QString Folder() const;
  // Writes the set with the progress bar; false after showing why.
  bool Export();
  // The sheets the last Export wrote.
  int ExportedSheets() const { return fExportedSheets; }

  // Shows an error to the user; tests replace it to capture messages.
  std::function<void(const QString& title, const QString& text)> ShowError;

  QLineEdit* FolderEdit = nullptr;
  QPushButton* BrowseButton = nullptr;
  QComboBox *LayeringBox = nullptr, *FormatBox = nullptr, *SheetBox = nullptr;
  QSpinBox *MinAreaSpin = nullptr, *BridgeWidthSpin = nullptr, *SpeckSizeSpin = nullptr;
  QCheckBox *BridgesCheck = nullptr, *RegistrationCheck = nullptr, *OptimiseCurvesCheck = nullptr;
  QDoubleSpinBox *CornerThresholdSpin = nullptr, *CurveToleranceSpin = nullptr;
  QLabel *Preview = nullptr, *IslandsText = nullptr;
  QProgressBar* ExportProgress = nullptr;
  QPushButton* ExportButton = nullptr;

 public slots:
  // Redraws the chosen sheet under the current options.
  void UpdatePreview();

 private:
  TSeparations fSeparations;
  int fDpiX, fDpiY;
  int fExportedSheets = 0;
};

}  // namespace murolux::app
