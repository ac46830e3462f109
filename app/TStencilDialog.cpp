/*
 * Lets the user set stencil options, previews one colour's sheet as it would be cut, and exports
 * every sheet into a folder. The dialog keeps the separations it was given. Each preview redraw
 * works on a copy: it merges small regions, takes the chosen sheet's mask, finds islands, adds
 * bridges and draws the result scaled down. Controls that change that mask are wired to redraw the
 * preview. Export passes another copy and Options() to ExportStencils and drives the progress bar
 * from its callback. Error messages go through the replaceable ShowError callback.
 */
#include "app/TStencilDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "app/WaitCursor.h"
#include "stencil/SmallRegions.h"
#include "stencil/Islands.h"
#include "stencil/StencilExport.h"

namespace murolux::app {

namespace {

// The preview's largest size in pixels. A sheet is shrunk to fit inside both limits but never
// enlarged.
constexpr int kPreviewWidth = 360, kPreviewHeight = 270;

// The sheet scaled into the preview: black where cut, white material, islands red.
QImage SheetPicture(const TBitMask& sheet, const TIslands& islands) {
  // First sets a bit for every material pixel whose region belongs to an island, so those pixels
  // can be painted red. Row y's runs are the entries from RowStart[y] up to RowStart[y+1]. A
  // negative IslandOf means the region is not an island.
  TBitMask marked(sheet.Width(), sheet.Height());
  const TRunRegions& m = islands.Material;
  for (int y = 0; y < m.Height; ++y)
    for (uint32_t i = m.RowStart[size_t(y)]; i < m.RowStart[size_t(y) + 1]; ++i)
      if (islands.IslandOf[m.Region[i]] >= 0)
        for (int x = m.Runs[i].X0; x < m.Runs[i].X1; ++x) marked.Set(x, y);
  // The scale is the smallest of 1 and the two ratios. A 1440×540 sheet gives 360/1440 = 0.25 and
  // 270/540 = 0.5, so 0.25 is used and the preview is 360×135. std::max keeps at least one pixel
  // when a very thin sheet would round to zero.
  const double scale =
      std::min({1.0, double(kPreviewWidth) / sheet.Width(), double(kPreviewHeight) / sheet.Height()});
  const int w = std::max(1, int(sheet.Width() * scale)), h = std::max(1, int(sheet.Height() * scale));
  QImage picture(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    // Nearest-neighbour sampling: each preview pixel reads the sheet pixel at its unscaled
    // position, clamped to the last row or column in case the division lands past the edge.
    const int sy = std::min(sheet.Height() - 1, int(y / scale));
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int sx = std::min(sheet.Width() - 1, int(x / scale));
      // The island mark is tested first, so red wins over the sheet's own black or white.
      row[x] = marked.Get(sx, sy) ? qRgb(230, 40, 40) : sheet.Get(sx, sy) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
  }
  return picture;
}

// Sets the accessible name and returns the same pointer, so each control can be created and named
// in one assignment.
template <typename T>
T* Named(T* control, const QString& name) {
  control->setAccessibleName(name);
  return control;
}

}  // namespace

TStencilDialog::TStencilDialog(TSeparations Separations, int DpiX, int DpiY, const QString& Folder,
                               QWidget* parent)
    : QDialog(parent), fSeparations(std::move(Separations)), fDpiX(DpiX), fDpiY(DpiY) {
  // By default, a modal critical message box is shown over this dialog.
  ShowError = [this](const QString& title, const QString& text) { QMessageBox::critical(this, title, text); };
  setWindowTitle(QStringLiteral("Export Stencils"));
  // Default options fill the trace controls, so the dialog opens with the library's defaults.
  const TStencilOptions defaults;

  FolderEdit = Named(new QLineEdit(Folder, this), QStringLiteral("Folder :"));
  BrowseButton = Named(new QPushButton(QStringLiteral("Browse..."), this), QStringLiteral("Browse..."));
  LayeringBox = Named(new QComboBox(this), QStringLiteral("Layering :"));
  LayeringBox->addItems({QStringLiteral("Exact"), QStringLiteral("Overlap")});
  LayeringBox->setToolTip(QStringLiteral("Exact: each sheet only its colour. Overlap: also every darker colour."));
  MinAreaSpin = Named(new QSpinBox(this), QStringLiteral("Minimum area :"));
  MinAreaSpin->setRange(0, 1000000);
  // At 0 the box reads "Off", and Options passes MinArea as 0.
  MinAreaSpin->setSpecialValueText(QStringLiteral("Off"));
  BridgesCheck = Named(new QCheckBox(QStringLiteral("Bridges"), this), QStringLiteral("Bridges"));
  BridgeWidthSpin = Named(new QSpinBox(this), QStringLiteral("Bridge width :"));
  BridgeWidthSpin->setRange(1, 100);
  BridgeWidthSpin->setValue(2);
  // Starts disabled to match the unchecked Bridges box; the toggled connection below keeps the two
  // in step.
  BridgeWidthSpin->setEnabled(false);
  RegistrationCheck =
      Named(new QCheckBox(QStringLiteral("Registration marks"), this), QStringLiteral("Registration marks"));
  FormatBox = Named(new QComboBox(this), QStringLiteral("Format :"));
  FormatBox->addItems({QStringLiteral("SVG"), QStringLiteral("PNG"), QStringLiteral("SVG and PNG")});
  SpeckSizeSpin = Named(new QSpinBox(this), QStringLiteral("Speck size :"));
  SpeckSizeSpin->setRange(0, 1000000);
  SpeckSizeSpin->setValue(defaults.Trace.SpeckSize);
  CornerThresholdSpin = Named(new QDoubleSpinBox(this), QStringLiteral("Corner threshold :"));
  CornerThresholdSpin->setRange(0, 1.3334);
  CornerThresholdSpin->setDecimals(4);
  CornerThresholdSpin->setSingleStep(0.1);
  CornerThresholdSpin->setValue(defaults.Trace.CornerThreshold);
  OptimiseCurvesCheck =
      Named(new QCheckBox(QStringLiteral("Optimise curves"), this), QStringLiteral("Optimise curves"));
  OptimiseCurvesCheck->setChecked(defaults.Trace.OptimiseCurves);
  CurveToleranceSpin = Named(new QDoubleSpinBox(this), QStringLiteral("Curve tolerance :"));
  CurveToleranceSpin->setRange(0, 10);
  CurveToleranceSpin->setSingleStep(0.1);
  CurveToleranceSpin->setValue(defaults.Trace.CurveTolerance);
  SheetBox = Named(new QComboBox(this), QStringLiteral("Sheet :"));
  // One entry per colour, in the separations' order, so the combo index is the sheet index that
  // UpdatePreview uses.
  for (size_t i = 0; i < fSeparations.Colours.size(); ++i)
    SheetBox->addItem(QString::fromStdString(StencilSheetName(int(i), fSeparations.Colours[i])));
  Preview = Named(new QLabel(this), QStringLiteral("Preview"));
  Preview->setMinimumSize(kPreviewWidth, kPreviewHeight);
  Preview->setAlignment(Qt::AlignCenter);
  IslandsText = new QLabel(this);
  ExportProgress = Named(new QProgressBar(this), QStringLiteral("Export progress"));
  ExportProgress->setRange(0, 100);
  ExportProgress->hide();

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(FolderEdit, 1);
  folderRow->addWidget(BrowseButton);
  auto* bridgeRow = new QHBoxLayout;
  bridgeRow->addWidget(BridgesCheck);
  bridgeRow->addWidget(BridgeWidthSpin);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Folder :"), folderRow);
  form->addRow(QStringLiteral("Layering :"), LayeringBox);
  form->addRow(QStringLiteral("Minimum area :"), MinAreaSpin);
  form->addRow(QStringLiteral("Bridge width :"), bridgeRow);
  form->addRow(QString(), RegistrationCheck);
  form->addRow(QStringLiteral("Format :"), FormatBox);
  form->addRow(QStringLiteral("Speck size :"), SpeckSizeSpin);
  form->addRow(QStringLiteral("Corner threshold :"), CornerThresholdSpin);
  form->addRow(QString(), OptimiseCurvesCheck);
  form->addRow(QStringLiteral("Curve tolerance :"), CurveToleranceSpin);
  auto* previewColumn = new QVBoxLayout;
  auto* sheetRow = new QFormLayout;
  sheetRow->addRow(QStringLiteral("Sheet :"), SheetBox);
  previewColumn->addLayout(sheetRow);
  previewColumn->addWidget(Preview, 1);
  previewColumn->addWidget(IslandsText);
  auto* columns = new QHBoxLayout;
  columns->addLayout(form);
  columns->addLayout(previewColumn, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  // AcceptRole makes the button emit the box's accepted signal, which is handled below, instead of
  // closing the dialog directly.
  ExportButton =
      Named(buttons->addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole), QStringLiteral("Export"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addWidget(ExportProgress);
  layout->addWidget(buttons);

  connect(BrowseButton, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder"), FolderEdit->text());
    if (!folder.isEmpty()) FolderEdit->setText(folder);
  });
  connect(BridgesCheck, &QCheckBox::toggled, BridgeWidthSpin, &QWidget::setEnabled);
  connect(OptimiseCurvesCheck, &QCheckBox::toggled, CurveToleranceSpin, &QWidget::setEnabled);
  // Only layering, sheet, minimum area, bridge width, speck size and the bridges toggle redraw the
  // preview. The other controls are not read by UpdatePreview.
  for (QComboBox* box : {LayeringBox, SheetBox})
    connect(box, &QComboBox::currentIndexChanged, this, &TStencilDialog::UpdatePreview);
  for (QSpinBox* spin : {MinAreaSpin, BridgeWidthSpin, SpeckSizeSpin})
    connect(spin, &QSpinBox::valueChanged, this, &TStencilDialog::UpdatePreview);
  connect(BridgesCheck, &QCheckBox::toggled, this, &TStencilDialog::UpdatePreview);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The dialog is accepted only after a successful Export, so a failure leaves it open with its
    // settings.
    if (Export()) accept();
  });
  // Draws the first sheet once so the preview is not empty when the dialog opens.
  UpdatePreview();
}

TStencilOptions TStencilDialog::Options() const {
  TStencilOptions o;
  // Index 1 is Overlap and anything else is Exact, matching the order in which the items were
  // added.
  o.Layering = LayeringBox->currentIndex() == 1 ? TStencilLayering::Overlap : TStencilLayering::Exact;
  o.MinArea = MinAreaSpin->value();
  // A width of 0 stands for no bridges. The preview's islands label uses the same test.
  o.BridgeWidth = BridgesCheck->isChecked() ? BridgeWidthSpin->value() : 0;
  o.Registration = RegistrationCheck->isChecked();
  // Index 0 gives Svg, 1 gives Png and 2 gives Both, matching the item order.
  o.Format = FormatBox->currentIndex() == 1   ? TStencilFormat::Png
             : FormatBox->currentIndex() == 2 ? TStencilFormat::Both
                                              : TStencilFormat::Svg;
  o.Trace.SpeckSize = SpeckSizeSpin->value();
  o.Trace.CornerThreshold = CornerThresholdSpin->value();
  o.Trace.OptimiseCurves = OptimiseCurvesCheck->isChecked();
  o.Trace.CurveTolerance = CurveToleranceSpin->value();
  return o;
}

QString TStencilDialog::Folder() const { return FolderEdit->text(); }

void TStencilDialog::UpdatePreview() {
  const int index = SheetBox->currentIndex();
  // The index is -1 when there are no colours and so no sheets; nothing is drawn.
  if (index < 0) return;
  TWaitCursor wait;
  const TStencilOptions o = Options();
  // MergeSmallRegions gets a copy, so fSeparations stays as it was passed in for later redraws and
  // for Export.
  TSeparations separations = fSeparations;
  MergeSmallRegions(separations, o.MinArea);
  // All sheet masks are built, and only the chosen one is moved out of the temporary vector.
  TBitMask sheet = std::move(SheetMasks(separations, o.Layering)[size_t(index)]);
  // Islands are found before bridges are added. The same result then drives both AddBridges and
  // the red marking.
  const TIslands islands = FindIslands(sheet, o.Trace.SpeckSize);
  AddBridges(sheet, islands, o.BridgeWidth);
  Preview->setPixmap(QPixmap::fromImage(SheetPicture(sheet, islands)));
  IslandsText->setText(o.BridgeWidth > 0 ? QStringLiteral("Islands : %1, each held by a bridge").arg(islands.Count)
                                         : QStringLiteral("Islands : %1").arg(islands.Count));
}

bool TStencilDialog::Export() {
  // Fails before any work or progress display when no folder is set.
  if (Folder().isEmpty()) {
    ShowError(QStringLiteral("Export Stencils"), QStringLiteral("Choose a folder for the stencils."));
    return false;
  }
  TWaitCursor wait;
  ExportProgress->setValue(0);
  ExportProgress->show();
  std::vector<TStencilSheet> sheets;
  // A fresh copy of the separations is passed, so repeated exports start from the same input. The
  // callback ignores the stage text. processEvents, with user input excluded, lets the bar repaint
  // without letting the user interact with the dialog mid-export.
  const TResult written = ExportStencils(TSeparations(fSeparations), fDpiX, fDpiY, Folder().toStdString(),
                                         Options(), sheets, [this](const char*, int percent) {
                                           ExportProgress->setValue(percent);
                                           QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                         });
  ExportProgress->hide();
  // Reset to 0 on failure, so ExportedSheets counts only sheets from a successful last export.
  fExportedSheets = written ? int(sheets.size()) : 0;
  if (!written)
    ShowError(QStringLiteral("Export Stencils"),
              QStringLiteral("Cannot export the stencils: %1").arg(QString::fromStdString(written.Message())));
  return bool(written);
}

}  // namespace murolux::app
