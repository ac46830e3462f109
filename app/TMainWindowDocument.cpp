// The document's life: one undo step per command, the changed mark and the
// question before changes are lost, New and Close, and which commands can act.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "app/LayerPanel.h"
#include "app/LivePreview.h"
#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "document/TDocument.h"
#include "io/TIOParamsVals.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {
// A Contrast step made by keys ends when no key has moved the slider for this long.
constexpr int kContrastKeyPauseMs = 700;
}  // namespace

// Compares the history's present state with the one MarkSaved stored. Undoing back to the saved
// state clears the changed mark, and any later command sets it again.
bool TMainWindow::Modified() const { return fState.Modified(Canvas->Document().Proc().HistoryState()); }

void TMainWindow::MarkSaved() {
  // The history state is stored rather than a flag, so Modified follows Undo and Redo.
  // UpdateCommands then drops the title's asterisk and greys Revert again.
  fState.SavedHistoryState = Canvas->Document().Proc().HistoryState();
  UpdateCommands();
}

void TMainWindow::RunUndoable(const QString& caption, const std::function<void()>& command) {
  // An open Contrast step is closed first, so it stays its own step and does not swallow this
  // command.
  EndContrastStep();
  {
    // The group records the current stage, which StepThroughHistory restores. It closes at the
    // brace, before the controls are updated, so the Undo item already names this caption.
    TUndoGroup step(Canvas->Document().Proc(), caption.toStdString(), int(fState.Stage));
    RunCommand(caption, command);
  }
  // Skipped when the command left no document.
  if (HasDocument()) WriteStatusLine(TStatusFormat::Short);
  RefreshLayerViewer();
  UpdateCommands();
}

void TMainWindow::EndContrastStep() {
  // Stopping the timer keeps a pending key pause from ending a later step early.
  if (!fContrastStepOpen) return;
  fContrastStepOpen = false;
  fContrastTimer->stop();
  Canvas->Document().Proc().EndUndoGroup();
  UpdateCommands();
}

void TMainWindow::ContrastSliderChange(int position) {
  TDocument& view = Canvas->Document();
  // Acts only once layer 2, the stamp layer made by a conversion, exists. With fewer layers the
  // slider changes nothing.
  if (view.LayersCount() < 3) return;
  // A drag from press to release, or a burst of key presses, is one step.
  if (!fContrastStepOpen) {
    view.Proc().BeginUndoGroup("Contrast", int(fState.Stage));
    fContrastStepOpen = true;
  }
  // Each key press restarts the timer: presses 200 ms apart form one step that ends 700 ms after
  // the last one. While the slider is held down, no timer runs.
  if (!ContrastSlider->isSliderDown()) fContrastTimer->start(kContrastKeyPauseMs);
  // The stamp layer is made current so that SetTransparency and the layer panel both act on layer
  // 2. The slider's position goes straight into its transparency.
  view.SetLayersCurrent(2);
  view.CurrentLayer()->SetTransparency(position);
  Canvas->Refresh();
  RefreshLayerViewer();  // the panel shows layer 2 and its opacity
}

void TMainWindow::EnterStage(TDocStage stage) {
  fState.Stage = stage;
  {
    // Without the blocker, setValue would reach ContrastSliderChange, open an undo group and
    // record a Contrast step. Every stage except Converted shows 0.
    const QSignalBlocker quiet(ContrastSlider);
    const TIELayer* stamp = stage == TDocStage::Converted ? Canvas->Document().Layers(2) : nullptr;
    ContrastSlider->setValue(stamp ? stamp->Transparency() : 0);
  }
  ProgressPanel->hide();
  ProgressBar->hide();
  ShowState();
}

bool TMainWindow::ConfirmDiscard() {
  // Closes a Contrast step first, so that Modified sees its history state.
  EndContrastStep();
  if (!Modified()) return true;
  switch (AskSaveChanges(fState.DocumentName())) {
    case TSaveChangesAnswer::Save:
      // The save's own result decides: a cancelled or failed save keeps the document.
      return SaveDocument();
    case TSaveChangesAnswer::Discard:
      return true;
    case TSaveChangesAnswer::Cancel:
      break;
  }
  return false;
}

void TMainWindow::NewBtnClick() {
  // If the user cancels, the present document and its history stay as they are.
  if (!ConfirmDiscard()) return;
  RunCommand(QStringLiteral("New"), [this] {
    fLivePreview->Stop();
    TDocument& view = Canvas->Document();
    view.LayersClear();
    view.SetSelectionMask(nullptr);
    // The history is cleared before MarkSaved, so Undo cannot reach the previous document and the
    // blank page counts as unchanged.
    view.Proc().ClearAllUndo();
    view.Proc().ClearAllRedo();
    fState.FileName.clear();
    view.SetDPI(IEDefaultDpi().X, IEDefaultDpi().Y);
    EnterStage(TDocStage::Loaded);
    Canvas->SetScrollBars(true);
    view.SetBackgroundStyle(TIEBackgroundStyle::iebsSoftShadow);
    TIEBitmap* image = view.IEBitmap();
    image->Allocate(1000, 1000, TIEPixelFormat::ie24RGB);
    // Corners are inclusive: 0..999 covers all 1000 pixels of each side.
    image->FillRect(0, 0, 999, 999, clWhite);
    view.Update();
    ApplyZoomRule();
    Canvas->Refresh();
    Canvas->setFocus();
    RefreshLayerViewer();
    WriteStatusLine(TStatusFormat::Short);
    MarkSaved();
  });
}

void TMainWindow::CloseBtnClick() {
  // Nothing happens without a document or when the user cancels the question.
  if (!HasDocument() || !ConfirmDiscard()) return;
  TDocument& view = Canvas->Document();
  view.LayersClear();
  view.SetSelectionMask(nullptr);
  view.IEBitmap()->FreeImage(true);
  view.Proc().ClearAllUndo();
  view.Proc().ClearAllRedo();
  fState.FileName.clear();
  // The Empty stage greys the conversion and stamp controls; with no document, ShowState greys
  // every document command too.
  EnterStage(TDocStage::Empty);
  Canvas->SetScrollBars(false);
  view.Update();
  Canvas->Refresh();
  StatusBar->clear();
  RefreshLayerViewer();
  MarkSaved();
}

void TMainWindow::ShowState() {
  // While work runs only the progress panel acts: every part and action waits,
  // shortcuts included (a tool bar's widget follows the bar). Otherwise the
  // actions without a rule below (New, Open, Exit, the Window items) act.
  const bool idle = !fState.Busy;
  for (QWidget* part : {menuWidget(), static_cast<QWidget*>(TopBar), centralWidget()}) part->setEnabled(idle);
  for (QAction* a : findChildren<QAction*>())
    if (!qobject_cast<QWidgetAction*>(a)) a->setEnabled(idle);
  // The per-command rules below apply only while idle.
  if (!idle) return;

  TDocument& view = Canvas->Document();
  const bool doc = HasDocument();
  const bool loaded = fState.Stage == TDocStage::Loaded, converted = fState.Stage == TDocStage::Converted;
  const bool selected = doc && view.Selected();
  for (QWidget* w : std::initializer_list<QWidget*>{Canvas, SaveButton, PrintButton, CopyButton, ZoomInButton,
                                                    ZoomOutButton, Zoom100Button, ZoomFitButton})
    w->setEnabled(doc);
  // The conversion's settings before it, the stamp layer's after it.
  for (QWidget* w : std::initializer_list<QWidget*>{StartButton, AutoEnhance, ColoursText, ColoursSlider,
                                                    ColoursValue, SmoothingText, SmoothingSlider, SmoothingValue})
    w->setEnabled(loaded);
  for (QWidget* w : std::initializer_list<QWidget*>{RevertButton, ContrastText, ContrastSlider, ContrastValue,
                                                    RandomText, RandomButton})
    w->setEnabled(converted);
  StartButton->setText(converted ? QStringLiteral("Conversion Done") : QStringLiteral("Start Conversion"));

  for (QAction* a : {CloseItem,
                     SaveItem,
                     SaveAsItem,
                     PrintPreviewItem,
                     PrintItem,
                     PrintPosterItem,
                     CopyItem,
                     PasteItem,
                     ColourItem,
                     GrayscaleItem,
                     InvertItem,
                     ImageSizeItem,
                     CanvasSizeItem,
                     Rotate180Item,
                     Rotate90cwItem,
                     Rotate90ccwItem,
                     RotateArbitraryItem,
                     FlipHorizontalItem,
                     FlipVerticalItem,
                     SelectAllItem,
                     SelectInvertItem,
                     EffectsItem,
                     ZoomInItem,
                     ZoomOutItem,
                     FitItem,
                     ActualPixelsItem})
    a->setEnabled(doc);
  for (QAction* a : {CutItem, ClearItem, CropItem, SelectNoneItem}) a->setEnabled(selected);
  // Revert needs a file to reload, and something to put back: a change, or a conversion.
  RevertItem->setEnabled(doc && !fState.FileName.isEmpty() && (Modified() || converted));
  ExportStencilsItem->setEnabled(HasConversion());
  LayersPanel->UpdateCommandStates();

  const TImageProc& proc = view.Proc();
  // The item's object name is the base word. For example, "Undo" with the caption "Crop" gives
  // "Undo Crop". When the item cannot act it reads plain "Undo" and has no status tip.
  auto name = [](QAction* item, bool can, const std::string& caption) {
    item->setEnabled(can);
    const QString text = can ? item->objectName() + " " + QString::fromStdString(caption) : item->objectName();
    item->setText(text);
    item->setToolTip(text);
    item->setStatusTip(can ? text : QString());
  };
  name(UndoItem, proc.CanUndo(), proc.UndoCaptions(0));
  name(RedoItem, proc.CanRedo(), proc.RedoCaptions(0));

  // For example "photo.jpg* - Murolux" when modified, or plain "Murolux" without a document.
  setWindowTitle(doc ? fState.DocumentName() + (Modified() ? QStringLiteral("*") : QString()) +
                           QStringLiteral(" - Murolux")
                     : QStringLiteral("Murolux"));
}

void TMainWindow::UpdateCommands() {
  ShowState();
  ShowSliderValues();       // a stage's Contrast is set without the slider's signals
  UpdateLivePreview(true);  // after any command: the photograph may have changed
}

void TMainWindow::ForEachLayer(const std::function<void(int index, TIEBitmap& image)>& op) {
  TDocument& view = Canvas->Document();
  for (int i = 0; i < view.LayersCount(); ++i) {
    // Each layer's image is kept before op changes it, so inside one undo group a single Undo
    // restores every layer. Update runs once, after all layers.
    view.Proc().SaveUndoLayer(i);
    op(i, *view.Layers(i)->Bitmap());
  }
  view.Update();
}

}  // namespace murolux::app
