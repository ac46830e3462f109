// The conversion workflow: Open, Start Conversion, Revert, Randomize, zoom,
// rotate and flip, undo and redo, cut and paste.

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "app/Clipboard.h"
#include "app/HelpWindow.h"
#include "app/LayerPanel.h"
#include "app/LivePreview.h"
#include "app/OpenDialog.h"
#include "app/PictureLoader.h"
#include "app/TAboutBox.h"
#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "app/WaitCursor.h"
#include "app/ZoomStops.h"
#include "document/TDocument.h"
#include "layers/ViewSelection.h"
#include "proc/PosterConversion.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {

// While an operation works on the layers, progress lets the window paint; the
// view then shows its last picture instead of layers half way through.
class TPaintFreeze {
 public:
  explicit TPaintFreeze(TCanvasView& view) : fView(view) { fView.SetPaintFrozen(true); }
  ~TPaintFreeze() { fView.SetPaintFrozen(false); }
  TPaintFreeze(const TPaintFreeze&) = delete;
  TPaintFreeze& operator=(const TPaintFreeze&) = delete;

 private:
  TCanvasView& fView;
};

}  // namespace

void TMainWindow::RunCommand(const QString& title, const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    // Whatever step failed, the window stays usable.
    ProgressPanel->hide();
    ProgressBar->hide();
    ShowState();
    ShowError(title, QString::fromUtf8(e.what()));
  }
}

QPoint TMainWindow::ProgressPanelOrigin(int clientWidth, int clientHeight) {
  // The height used is 18, not the panel's 90: the panel sits a little low.
  return {(clientWidth - 330) / 2, (clientHeight - 18) / 2};
}

void TMainWindow::PlaceProgressPanel() {
  // The rule measures the client area, under the menu bar.
  const QWidget* menu = menuWidget();
  const int top = menu && menu->isVisible() ? menu->height() : 0;
  ProgressPanel->move(ProgressPanelOrigin(width(), height() - top) + QPoint(0, top));
  ProgressPanel->raise();
}

void TMainWindow::WriteStatusLine(TStatusFormat format) {
  const TDocument& view = Canvas->Document();
  const TIEBitmap* image = view.IEBitmap();
  // A new picture has no file yet: it goes by "Untitled", as in the title.
  StatusBar->setText(
      FormatStatusLine(format, fState.FileName.isEmpty() ? QStringLiteral("Untitled") : fState.FileName,
                       image ? image->Width() : 0, image ? image->Height() : 0, view.DpiX(), Canvas->Zoom()));
}

void TMainWindow::ApplyZoomRule() {
  const TIEBitmap* image = Canvas->Document().IEBitmap();
  const int w = image ? image->Width() : 0, h = image ? image->Height() : 0;
  const TDocument& view = Canvas->Document();
  if (view.Width() < w) Canvas->Fit();
  else Canvas->SetZoom(100);
  if (view.Height() < h) Canvas->Fit();
  else Canvas->SetZoom(100);
}

void TMainWindow::OpenBtnClick() {
  if (!ConfirmDiscard()) return;
  const QString fileName = RunOpenDialog(this, fState.FileName);
  if (!fileName.isEmpty()) OpenFile(fileName);
}

bool TMainWindow::OpenFile(const QString& fileName) {
  bool opened = false;
  RunCommand(QStringLiteral("Open"), [&] {
    // Load first: a file that cannot be read leaves the document as it was.
    TLoadedPicture picture;
    if (!LoadInBackground(fileName, picture)) return;  // cancelled: the document stays
    if (!picture.Bitmap) {
      ShowError(QStringLiteral("Open"), QStringLiteral("Cannot open \"%1\": %2").arg(fileName, picture.Error));
      return;
    }
    EndContrastStep();
    fLivePreview->Stop();
    fState.FileName = fileName;
    ProgressBar->show();
    TDocument& view = Canvas->Document();
    Canvas->SetScrollBars(true);
    view.LayersClear();
    view.SetSelectionMask(nullptr);
    view.Proc().ClearAllUndo();
    view.Proc().ClearAllRedo();
    view.SetBackgroundStyle(TIEBackgroundStyle::iebsSoftShadow);
    {
      TWaitCursor wait;
      picture.Bitmap->SwitchTo(*view.IEBitmap());
      view.SetDPI(picture.DpiX, picture.DpiY);
      view.Update();
      ApplyZoomRule();
      RefreshLayerViewer();
    }
    WriteStatusLine(TStatusFormat::Short);
    EnterStage(TDocStage::Loaded);
    Canvas->setFocus();
    ProgressBar->setValue(0);
    MarkSaved();
    opened = true;
  });
  return opened;
}

void TMainWindow::StartButtonClick() {
  RunUndoable(QStringLiteral("Start Conversion"), [this] {
    fLivePreview->Stop();
    StartButton->setText(QStringLiteral("Converting ..."));  // until the state shows again
    TDocument& view = Canvas->Document();
    LayersPanel->ShowBlendMode(TIERenderOperation::ielStamp);
    const TPosterOptions options = PosterOptions();
    if (!RunOnDocument(QStringLiteral("Conversion in progress, please wait ..."),
                       [&] { StartConversion(view.Proc(), options); }))
      return;  // cancelled: the document is as before; the layer panel follows it
    RefreshLayerViewer();
    ProgressBar->setValue(0);
    EnterStage(TDocStage::Converted);
  });
}

void TMainWindow::RevertButtonClick() {
  if (!ConfirmDiscard()) return;
  RunCommand(QStringLiteral("Revert"), [this] {
    // Load first: if the file has moved or broken, the work is kept.
    TLoadedPicture picture;
    if (!LoadInBackground(fState.FileName, picture)) return;  // cancelled: the work is kept
    if (!picture.Bitmap) {
      ShowError(QStringLiteral("Revert"),
                QStringLiteral("Cannot open \"%1\": %2").arg(fState.FileName, picture.Error));
      return;
    }
    {
      // Through the slider's handler, as a user's move would go, but outside any undo step.
      ContrastSlider->setValue(0);
      EndContrastStep();
    }
    fLivePreview->Stop();
    TDocument& view = Canvas->Document();
    view.Proc().ClearAllUndo();
    view.Proc().ClearAllRedo();
    view.LayersClear();
    view.SetSelectionMask(nullptr);
    {
      TWaitCursor wait;
      picture.Bitmap->SwitchTo(*view.IEBitmap());
      view.SetDPI(picture.DpiX, picture.DpiY);
      view.Update();
      RefreshLayerViewer();
    }
    Canvas->setFocus();
    ProgressBar->setValue(0);
    EnterStage(TDocStage::Loaded);
    WriteStatusLine(TStatusFormat::Short);
    MarkSaved();
  });
}

void TMainWindow::ColoursSliderChange(int position) {
  ColoursSlider->setToolTip(QString::number(position));
  UpdateLivePreview(false);
}

void TMainWindow::SmoothingSliderChange(int position) {
  SmoothingSlider->setToolTip(QString::number(position));
  UpdateLivePreview(false);
}

void TMainWindow::RandomButtonClick() {
  RunUndoable(QStringLiteral("Randomize"), [this] {
    const TRandomShifts shifts = DrawRandomShifts(fRandom);
    if (RunOnDocument(QStringLiteral("Randomizing, please wait ..."),
                      [&] { Randomize(Canvas->Document().Proc(), shifts); }))
      fState.LastRandomShifts = shifts;
  });
}

void TMainWindow::ZoomInButtonClick() {
  Canvas->ZoomCentred(ZoomStepIn(Canvas->Zoom()));
  WriteStatusLine(TStatusFormat::Long);
}

void TMainWindow::ZoomOutButtonClick() {
  Canvas->ZoomCentred(ZoomStepOut(Canvas->Zoom()));
  WriteStatusLine(TStatusFormat::Long);
}

void TMainWindow::Zoom100ButtonClick() {
  Canvas->ZoomCentred(100);
  WriteStatusLine(TStatusFormat::Long);
}

void TMainWindow::ZoomFitButtonClick() {
  Canvas->Fit();
  WriteStatusLine(TStatusFormat::Long);
}

void TMainWindow::CanvasUserZoomed() { WriteStatusLine(TStatusFormat::Short); }

void TMainWindow::CanvasProgress(int percent) {
  ProgressBar->setValue(percent);
  // Let the bar and the panel paint; input waits until the command ends.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainWindow::CanvasImageChange() { RefreshLayerViewer(); }

void TMainWindow::ForEachTransformedLayer(const std::function<void()>& op) {
  TDocument& view = Canvas->Document();
  SelectNone(view);  // the selection would no longer match the turned picture
  RunOnDocument(QStringLiteral("Turning the picture, please wait ..."), [&] {
    if (view.LayersCount() == 1) {
      op();
      return;
    }
    // Every layer once, whatever the count: the conversion's three and any others.
    for (int i = 0; i < view.LayersCount(); ++i) {
      view.SetLayersCurrent(i);
      op();
    }
  });
}

void TMainWindow::Rotate90cwClick() {
  RunUndoable(QStringLiteral("Rotate 90 CW"), [this] {
    ForEachTransformedLayer([this] { Canvas->Document().Proc().Rotate(-90, false, TIEAntialiasMode::ierFast); });
  });
}

void TMainWindow::Rotate90ccwClick() {
  RunUndoable(QStringLiteral("Rotate 90 CCW"), [this] {
    ForEachTransformedLayer([this] { Canvas->Document().Proc().Rotate(90, false, TIEAntialiasMode::ierFast); });
  });
}

void TMainWindow::Rotate180Click() {
  RunUndoable(QStringLiteral("Rotate 180"), [this] {
    ForEachTransformedLayer([this] { Canvas->Document().Proc().Rotate(180, false, TIEAntialiasMode::ierFast); });
  });
}

void TMainWindow::FlipHorizontalClick() {
  RunUndoable(QStringLiteral("Flip Horizontal"), [this] {
    ForEachTransformedLayer([this] { Canvas->Document().Proc().Flip(TFlipDir::fdHorizontal); });
  });
}

void TMainWindow::FlipVerticalClick() {
  RunUndoable(QStringLiteral("Flip Vertical"), [this] {
    ForEachTransformedLayer([this] { Canvas->Document().Proc().Flip(TFlipDir::fdVertical); });
  });
}

void TMainWindow::UndoBtnClick() { StepThroughHistory(true); }

void TMainWindow::RedoBtnClick() { StepThroughHistory(false); }

void TMainWindow::StepThroughHistory(bool back) {
  EndContrastStep();
  RunCommand(back ? QStringLiteral("Undo") : QStringLiteral("Redo"), [this, back] {
    TImageProc& proc = Canvas->Document().Proc();
    int state = int(fState.Stage);
    {
      TPaintFreeze freeze(*Canvas);
      if (back ? !proc.UndoStep(&state) : !proc.RedoStep(&state)) return;
    }
    EnterStage(TDocStage(state));
    Canvas->Document().Update();
    if (HasDocument()) WriteStatusLine(TStatusFormat::Short);
    RefreshLayerViewer();
  });
  UpdateCommands();
}

void TMainWindow::CutBtnClick() {
  RunUndoable(QStringLiteral("Cut"), [this] {
    // Acts on a selection only; without one nothing is copied or cleared.
    if (std::optional<TIEClipboardPicture> picture = Canvas->Document().Proc().SelCutToClip(true))
      PutOnClipboard(*picture);
  });
}

void TMainWindow::PasteBtnClick() {
  RunUndoable(QStringLiteral("Paste"), [this] {
    TDocument& view = Canvas->Document();
    if (std::unique_ptr<TIEBitmap> pasted = BitmapFromClipboard())
      view.LayersAdd(std::move(pasted));  // a new top layer at (0, 0), current
    else view.LayersCreateFromSelection();
    view.Update();
    RefreshLayerViewer();
  });
}

void TMainWindow::AboutClick() {
  TAboutBox box(this);
  box.exec();
}

void TMainWindow::HelpClick() {
  if (!fHelp) fHelp = new THelpWindow(this);
  fHelp->show();
  fHelp->raise();
  fHelp->activateWindow();
}

void TMainWindow::RefreshLayerViewer() { LayersPanel->RefreshLayerViewer(); }

}  // namespace murolux::app
