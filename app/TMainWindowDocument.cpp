// The document's life: one undo step per command, the changed mark and the
// question before changes are lost, New and Close, and which commands can act.

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "app/LivePreview.h"
#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "io/TIOParamsVals.h"
#include "layers/TDocument.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {
// A Contrast step made by keys ends when no key has moved the slider for this long.
constexpr int kContrastKeyPauseMs = 700;
}  // namespace

bool TMainWindow::Modified() const {
  return HasDocument() && Canvas->Document().Proc().HistoryState() != fSavedHistoryState;
}

void TMainWindow::MarkSaved() {
  fSavedHistoryState = Canvas->Document().Proc().HistoryState();
  UpdateCommands();
}

void TMainWindow::RunUndoable(const QString& caption, const std::function<void()>& command) {
  EndContrastStep();
  {
    TUndoGroup step(Canvas->Document().Proc(), caption.toStdString(), int(fDocState));
    RunCommand(caption, command);
  }
  if (HasDocument()) WriteStatusLine(TStatusFormat::Short);
  RefreshLayerViewer();
  UpdateCommands();
}

void TMainWindow::EndContrastStep() {
  if (!fContrastStepOpen) return;
  fContrastStepOpen = false;
  fContrastTimer->stop();
  Canvas->Document().Proc().EndUndoGroup();
  UpdateCommands();
}

void TMainWindow::ContrastSliderChange(int position) {
  TDocument& view = Canvas->Document();
  if (view.LayersCount() < 3) return;
  // A drag from press to release, or a burst of key presses, is one step.
  if (!fContrastStepOpen) {
    view.Proc().BeginUndoGroup("Contrast", int(fDocState));
    fContrastStepOpen = true;
  }
  if (!ContrastSlider->isSliderDown()) fContrastTimer->start(kContrastKeyPauseMs);
  view.SetLayersCurrent(2);
  view.CurrentLayer()->SetTransparency(position);
  Canvas->Refresh();
  RefreshLayerViewer();  // the panel shows layer 2 and its opacity
}

void TMainWindow::ApplyDocState(TDocState state) {
  fDocState = state;
  const QSignalBlocker quiet(ContrastSlider);
  if (state == TDocState::Converted) {
    SetConvertedState();
    const TIELayer* stamp = Canvas->Document().Layers(2);
    ContrastSlider->setValue(stamp ? stamp->Transparency() : 0);
  } else if (state == TDocState::Loaded) {
    SetImageLoadedState();
  }
}

bool TMainWindow::ConfirmDiscard() {
  EndContrastStep();
  if (!Modified()) return true;
  const QString name = fFileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fFileName).fileName();
  switch (AskSaveChanges(name)) {
    case TSaveChangesAnswer::Save: return SaveDocument();
    case TSaveChangesAnswer::Discard: return true;
    case TSaveChangesAnswer::Cancel: break;
  }
  return false;
}

void TMainWindow::NewBtnClick() {
  if (!ConfirmDiscard()) return;
  RunCommand(QStringLiteral("New"), [this] {
    fLivePreview->Stop();
    TDocument& view = Canvas->Document();
    view.LayersClear();
    view.SetSelectionMask(nullptr);
    view.Proc().ClearAllUndo();
    view.Proc().ClearAllRedo();
    fFileName.clear();
    view.SetDPI(IEDefaultDpi().X, IEDefaultDpi().Y);
    Canvas->setEnabled(true);
    Canvas->SetScrollBars(true);
    view.SetBackgroundStyle(TIEBackgroundStyle::iebsSoftShadow);
    TIEBitmap* image = view.IEBitmap();
    image->Allocate(1000, 1000, TIEPixelFormat::ie24RGB);
    image->FillRect(0, 0, 999, 999, clWhite);
    view.Update();
    ApplyZoomRule();
    Canvas->Refresh();
    Canvas->setFocus();
    RefreshLayerViewer();
    {
      const QSignalBlocker quiet(ContrastSlider);
      SetImageLoadedState();
    }
    fDocState = TDocState::Loaded;
    WriteStatusLine(TStatusFormat::Short);
    MarkSaved();
  });
}

void TMainWindow::CloseBtnClick() {
  if (!HasDocument() || !ConfirmDiscard()) return;
  TDocument& view = Canvas->Document();
  view.LayersClear();
  view.SetSelectionMask(nullptr);
  view.IEBitmap()->FreeImage(true);
  view.Proc().ClearAllUndo();
  view.Proc().ClearAllRedo();
  fFileName.clear();
  fDocState = TDocState::Empty;
  {
    const QSignalBlocker quiet(ContrastSlider);
    SetImageLoadedState();
  }
  SetEmptyState();
  view.Update();
  Canvas->Refresh();
  StatusBar->clear();
  RefreshLayerViewer();
  MarkSaved();
}

void TMainWindow::UpdateCommands() {
  const TImageProc& proc = Canvas->Document().Proc();
  const bool doc = HasDocument();
  const bool selected = doc && Canvas->Document().Selected();
  for (QAction* a : {CloseItem, SaveItem, SaveAsItem, PrintPreviewItem, PrintItem, PrintPosterItem, CopyItem, PasteItem,
                     ColourItem, GrayscaleItem, InvertItem, ImageSizeItem, CanvasSizeItem, Rotate180Item,
                     Rotate90cwItem, Rotate90ccwItem, RotateArbitraryItem, FlipHorizontalItem,
                     FlipVerticalItem, SelectAllItem, SelectInvertItem, EffectsItem, ZoomInItem, ZoomOutItem,
                     FitItem, ActualPixelsItem})
    a->setEnabled(doc);
  for (QAction* a : {CutItem, ClearItem, CropItem, SelectNoneItem}) a->setEnabled(selected);
  for (QAction* a : CanvasMenu->actions()) a->setEnabled(doc || a->text() == QLatin1String("About Murolux"));
  RevertItem->setEnabled(doc && !fFileName.isEmpty() && (Modified() || fDocState == TDocState::Converted));
  ExportStencilsItem->setEnabled(HasConversion());

  auto name = [](QAction* item, bool can, const std::string& caption) {
    item->setEnabled(can);
    const QString tip = can ? item->text() + " " + QString::fromStdString(caption) : item->text();
    item->setToolTip(tip);
    item->setStatusTip(can ? tip : QString());
  };
  name(UndoItem, proc.CanUndo(), proc.UndoCaptions(0));
  name(RedoItem, proc.CanRedo(), proc.RedoCaptions(0));

  if (!doc)
    setWindowTitle(QStringLiteral("Murolux"));
  else
    setWindowTitle((fFileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fFileName).fileName()) +
                   (Modified() ? QStringLiteral("*") : QString()) + QStringLiteral(" - Murolux"));
  ShowSliderValues();
  UpdateLivePreview(true);  // after any command: the photograph may have changed
}

void TMainWindow::ForEachLayer(const std::function<void(int index, TIEBitmap& image)>& op) {
  TDocument& view = Canvas->Document();
  for (int i = 0; i < view.LayersCount(); ++i) {
    view.Proc().SaveUndoLayer(i);
    op(i, *view.Layers(i)->Bitmap());
  }
  view.Update();
}

}  // namespace murolux::app
