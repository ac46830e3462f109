// The conversion workflow: Open, Start Conversion, Revert, Randomize, zoom,
// rotate and flip, undo and redo, cut and paste.

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "app/Clipboard.h"
#include "app/LayerPanel.h"
#include "app/LivePreview.h"
#include "app/OpenDialog.h"
#include "app/PictureLoader.h"
#include "app/TAboutBox.h"
#include "app/TForm1.h"
#include "app/TImageViewWidget.h"
#include "app/WaitCursor.h"
#include "layers/TImageView.h"
#include "layers/ViewSelection.h"
#include "proc/PosterConversion.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {

// The blend-mode list's entry for the stamp operation.
constexpr int kStampModeIndex = int(TIERenderOperation::ielStamp);

// While an operation works on the layers, progress lets the window paint; the
// view then shows its last picture instead of layers half way through.
class TPaintFreeze {
 public:
  // The constructor freezes painting and the destructor lifts it, so the view paints again on
  // every way out of the scope, exceptions included. Copying is deleted so the lift happens once.
  explicit TPaintFreeze(TImageViewWidget& view) : fView(view) { fView.SetPaintFrozen(true); }
  ~TPaintFreeze() { fView.SetPaintFrozen(false); }
  TPaintFreeze(const TPaintFreeze&) = delete;
  TPaintFreeze& operator=(const TPaintFreeze&) = delete;

 private:
  TImageViewWidget& fView;
};

}  // namespace

// Only std::exception is caught here; anything else goes on to the caller.
void TForm1::RunCommand(const QString& title, const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    // Whatever step failed, the window stays usable.
    ProgressPanel->hide();
    sProgressBar1->hide();
    // In the converted state the button is disabled and keeps its Conversion Done text.
    if (StartButton->isEnabled()) StartButton->setText(QStringLiteral("Start Conversion"));
    ShowError(title, QString::fromUtf8(e.what()));
  }
}

// For a client area of 1000 by 700, the origin is ((1000 - 330) / 2, (700 - 18) / 2) = (335, 341).
QPoint TForm1::ProgressPanelOrigin(int clientWidth, int clientHeight) {
  // The height used is 18, not the panel's 90: the panel sits a little low.
  return {(clientWidth - 330) / 2, (clientHeight - 18) / 2};
}

void TForm1::PlaceProgressPanel() {
  // The rule measures the client area, under the menu bar.
  const QWidget* menu = menuWidget();
  const int top = menu && menu->isVisible() ? menu->height() : 0;
  // The origin is found in the area below the menu and then moved down by the menu's height. A
  // 22-high menu in a 1000 by 722 window gives (335, 363).
  ProgressPanel->move(ProgressPanelOrigin(width(), height() - top) + QPoint(0, top));
  ProgressPanel->raise();
}

void TForm1::WriteStatusLine(TStatusFormat format) { WriteStatusLine(format, ImageView1->Zoom()); }

// This overload takes the zoom from its caller, while the other reads it from the view. With no
// bitmap, the size shows as 0 by 0.
void TForm1::WriteStatusLine(TStatusFormat format, double zoom) {
  const TImageView& view = ImageView1->View();
  const TIEBitmap* image = view.IEBitmap();
  // A new picture has no file yet: it goes by "Untitled", as in the title.
  StatusBar->setText(FormatStatusLine(format, fFileName.isEmpty() ? QStringLiteral("Untitled") : fFileName,
                                      image ? image->Width() : 0,
                                      image ? image->Height() : 0, view.DpiX(), zoom));
}

void TForm1::ApplyZoomRule() {
  const TIEBitmap* image = ImageView1->View().IEBitmap();
  // Without a bitmap both sizes count as 0, so neither test passes and the zoom is set to 100.
  const int w = image ? image->Width() : 0, h = image ? image->Height() : 0;
  const TImageView& view = ImageView1->View();
  if (view.Width() < w) ImageView1->Fit(); else ImageView1->SetZoom(100);
  if (view.Height() < h) ImageView1->Fit(); else ImageView1->SetZoom(100);
}

// Enables what a loaded, unconverted picture can use, disables what applies only after a
// conversion, and sets the opacity slider back to 0. SetConvertedState does the reverse.
void TForm1::SetImageLoadedState() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           ImageView1, SaveButton, PrintButton, CopyButton, ZoomInButton, ZoomOutButton,
           Zoom100Button, ZoomFitButton, StartButton, AutoEnhance, ColoursText, ColoursTrackBar,
           SmoothingText, SmoothingTrackbar})
    w->setEnabled(true);
  StartButton->setText(QStringLiteral("Start Conversion"));
  for (QWidget* w : std::initializer_list<QWidget*>{RevertButton, OpacityText, OpacityTrackBar,
                                                    RandomText, RandomButton})
    w->setEnabled(false);
  OpacityTrackBar->setValue(0);
  ProgressPanel->hide();
  sProgressBar1->hide();
}

void TForm1::SetConvertedState() {
  StartButton->setEnabled(false);
  StartButton->setText(QStringLiteral("Conversion Done"));
  for (QWidget* w : std::initializer_list<QWidget*>{AutoEnhance, ColoursText, ColoursTrackBar,
                                                    SmoothingText, SmoothingTrackbar})
    w->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{RevertButton, OpacityText, OpacityTrackBar,
                                                    RandomText, RandomButton})
    w->setEnabled(true);
  ProgressPanel->hide();
  sProgressBar1->hide();
}

void TForm1::OpenBtnClick() {
  // Nothing is opened when the user declines to discard. An empty name from the dialog means it
  // was cancelled.
  if (!ConfirmDiscard()) return;
  const QString fileName = RunOpenDialog(this, fFileName);
  if (!fileName.isEmpty()) OpenFile(fileName);
}

// opened stays false after a cancelled load, a load error, or any std::exception that RunCommand
// catches.
bool TForm1::OpenFile(const QString& fileName) {
  bool opened = false;
  RunCommand(QStringLiteral("Open"), [&] {
    // Load first: a file that cannot be read leaves the document as it was.
    TLoadedPicture picture;
    if (!LoadInBackground(fileName, picture)) return;  // cancelled: the document stays
    if (!picture.Bitmap) {
      ShowError(QStringLiteral("Open"),
                QStringLiteral("Cannot open \"%1\": %2").arg(fileName, picture.Error));
      return;
    }
    EndContrastStep();
    fLivePreview->Stop();
    fFileName = fileName;
    sProgressBar1->show();
    StartButton->setText(QStringLiteral("Start Conversion"));
    TImageView& view = ImageView1->View();
    ImageView1->SetScrollBars(true);
    // The old layers, the selection and both histories go, so the new picture starts with no steps
    // to undo or redo.
    view.LayersClear();
    view.SetSelectionMask(nullptr);
    ImageView1->setEnabled(true);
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
    {
      // With the slider's signals blocked, the reset to 0 in SetImageLoadedState does not run its
      // change handler.
      const QSignalBlocker quiet(OpacityTrackBar);
      SetImageLoadedState();
    }
    // Loaded is the one state in which UpdateLivePreview shows a preview.
    fDocState = TDocState::Loaded;
    ImageView1->setFocus();
    sProgressBar1->setValue(0);
    sProgressBar1->hide();
    MarkSaved();
    opened = true;
  });
  return opened;
}

void TForm1::StartButtonClick() {
  RunUndoable(QStringLiteral("Start Conversion"), [this] {
    fLivePreview->Stop();
    StartButton->setText(QStringLiteral("Converting ..."));
    TImageView& view = ImageView1->View();
    {
      // The stamp mode is chosen with the box's signals blocked, so the panel's own handler for a
      // new mode does not run.
      const QSignalBlocker quiet(LayersPanel->LayerModeBox);
      LayersPanel->LayerModeBox->setCurrentIndex(kStampModeIndex);
    }
    // The settings are copied from the sliders once, before the run starts.
    const TPosterOptions options = PosterOptions();
    if (!RunOnDocument(QStringLiteral("Conversion in progress, please wait ..."),
                       [&] { StartConversion(view, options); })) {
      // Cancelled: the document is as before; the layer panel follows it.
      StartButton->setText(QStringLiteral("Start Conversion"));
      return;
    }
    RefreshLayerViewer();
    sProgressBar1->setValue(0);
    SetConvertedState();
    // From here on UpdateLivePreview stops the preview instead of showing it, since the state is
    // no longer Loaded.
    fDocState = TDocState::Converted;
  });
}

// Reloads fFileName, replacing the layers and history. If loading is cancelled or fails, the
// current work stays untouched.
void TForm1::RevertButtonClick() {
  if (!ConfirmDiscard()) return;
  RunCommand(QStringLiteral("Revert"), [this] {
    // Load first: if the file has moved or broken, the work is kept.
    TLoadedPicture picture;
    if (!LoadInBackground(fFileName, picture)) return;  // cancelled: the work is kept
    if (!picture.Bitmap) {
      ShowError(QStringLiteral("Revert"),
                QStringLiteral("Cannot open \"%1\": %2").arg(fFileName, picture.Error));
      return;
    }
    {
      // Through the slider's handler, as a user's move would go, but outside any undo step.
      OpacityTrackBar->setValue(0);
      EndContrastStep();
    }
    fLivePreview->Stop();
    TImageView& view = ImageView1->View();
    // Both histories are emptied, so the reloaded picture starts with no steps to undo or redo.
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
    ImageView1->setFocus();
    sProgressBar1->setValue(0);
    SetImageLoadedState();
    fDocState = TDocState::Loaded;
    WriteStatusLine(TStatusFormat::Short);
    MarkSaved();
  });
}

void TForm1::ColoursTrackBarChange(int position) {
  ColoursTrackBar->setToolTip(QString::number(position));
  // false: only the settings changed, not the photograph.
  UpdateLivePreview(false);
}

void TForm1::SmoothingTrackbarChange(int position) {
  SmoothingTrackbar->setToolTip(QString::number(position));
  UpdateLivePreview(false);
}

void TForm1::RandomButtonClick() {
  RunUndoable(QStringLiteral("Randomize"), [this] {
    // The shifts are drawn from fRandom and shown on the two sliders before the document changes.
    const TRandomShifts shifts = DrawRandomShifts(fRandom);
    const int hueBefore = RandomTrackbar->value(), saturationBefore = RandomSatTrackbar->value();
    RandomTrackbar->setValue(shifts.Hue);
    RandomSatTrackbar->setValue(shifts.Saturation);
    if (!RunOnDocument(QStringLiteral("Randomizing, please wait ..."),
                       [&] { Randomize(ImageView1->View(), shifts); })) {
      // On cancel the sliders go back to their earlier values, so they match the unchanged
      // document.
      RandomTrackbar->setValue(hueBefore);
      RandomSatTrackbar->setValue(saturationBefore);
    }
  });
}

void TForm1::ZoomInButtonClick() {
  // Steps of 10: 100 becomes 110, and Zoom Out turns it to 90.
  ImageView1->SetZoom(ImageView1->Zoom() + 10);
  WriteStatusLine(TStatusFormat::Long);
}

void TForm1::ZoomOutButtonClick() {
  ImageView1->SetZoom(ImageView1->Zoom() - 10);
  WriteStatusLine(TStatusFormat::Long);
}

void TForm1::Zoom100ButtonClick() {
  ImageView1->SetZoom(100);
  WriteStatusLine(TStatusFormat::Long);
}

void TForm1::ZoomFitButtonClick() {
  ImageView1->Fit();
  WriteStatusLine(TStatusFormat::Long);
}

// The view stops at its largest zoom: the line shows what it will apply.
void TForm1::ImageView1ZoomIn(double newZoom) {
  WriteStatusLine(TStatusFormat::Short, std::min(newZoom, kMaxZoom));
}

void TForm1::ImageView1ZoomOut(double newZoom) { WriteStatusLine(TStatusFormat::Short, newZoom); }

void TForm1::ImageView1Progress(int percent) {
  sProgressBar1->setValue(percent);
  // Let the bar and the panel paint; input waits until the command ends.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::ImageView1ImageChange() { RefreshLayerViewer(); }

// With one layer, op acts on whatever layer is current. With more, each index is made current in
// turn, so afterwards the last layer is current, for example index 2 of three.
void TForm1::ForEachTransformedLayer(const std::function<void()>& op) {
  TImageView& view = ImageView1->View();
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

void TForm1::Rotate90cwClick() {
  RunUndoable(QStringLiteral("Rotate 90 CW"), [this] {
    // Rotate 90 CW passes -90 and Rotate 90 CCW passes 90. All three turns use the fast mode
    // without antialiasing.
    ForEachTransformedLayer([this] { ImageView1->View().Proc().Rotate(-90, false, TIEAntialiasMode::ierFast); });
  });
}

void TForm1::Rotate90ccwClick() {
  RunUndoable(QStringLiteral("Rotate 90 CCW"), [this] {
    ForEachTransformedLayer([this] { ImageView1->View().Proc().Rotate(90, false, TIEAntialiasMode::ierFast); });
  });
}

void TForm1::Rotate180Click() {
  RunUndoable(QStringLiteral("Rotate 180"), [this] {
    ForEachTransformedLayer([this] { ImageView1->View().Proc().Rotate(180, false, TIEAntialiasMode::ierFast); });
  });
}

void TForm1::FlipHorizontalClick() {
  RunUndoable(QStringLiteral("Flip Horizontal"), [this] {
    ForEachTransformedLayer([this] { ImageView1->View().Proc().Flip(TFlipDir::fdHorizontal); });
  });
}

void TForm1::FlipVerticalClick() {
  RunUndoable(QStringLiteral("Flip Vertical"), [this] {
    ForEachTransformedLayer([this] { ImageView1->View().Proc().Flip(TFlipDir::fdVertical); });
  });
}

void TForm1::UndoBtnClick() { StepThroughHistory(true); }

void TForm1::RedoBtnClick() { StepThroughHistory(false); }

// Any contrast step in progress is ended before the history moves. state goes in as the current
// document state, and afterwards holds whatever UndoStep or RedoStep leaves in it.
void TForm1::StepThroughHistory(bool back) {
  EndContrastStep();
  RunCommand(back ? QStringLiteral("Undo") : QStringLiteral("Redo"), [this, back] {
    TImageProc& proc = ImageView1->View().Proc();
    int state = int(fDocState);
    {
      TPaintFreeze freeze(*ImageView1);
      // With no step to take it returns at once. Leaving the block lifts the freeze before the
      // state is applied and the view updated.
      if (back ? !proc.UndoStep(&state) : !proc.RedoStep(&state)) return;
    }
    ApplyDocState(TDocState(state));
    ImageView1->View().Update();
    if (HasDocument()) WriteStatusLine(TStatusFormat::Short);
    RefreshLayerViewer();
  });
  // The commands are brought up to date after every step, whether it failed or not.
  UpdateCommands();
}

void TForm1::CutBtnClick() {
  RunUndoable(QStringLiteral("Cut"), [this] {
    // Acts on a selection only; without one nothing is copied or cleared.
    if (std::optional<TIEClipboardPicture> picture = ImageView1->View().Proc().SelCutToClip(true))
      PutOnClipboard(*picture);
  });
}

void TForm1::PasteBtnClick() {
  RunUndoable(QStringLiteral("Paste"), [this] {
    TImageView& view = ImageView1->View();
    // A bitmap on the clipboard comes first; without one, a new layer is made from the selection
    // instead.
    if (std::unique_ptr<TIEBitmap> pasted = BitmapFromClipboard())
      view.LayersAdd(std::move(pasted));  // a new top layer at (0, 0), current
    else
      view.LayersCreateFromSelection();
    view.Update();
    RefreshLayerViewer();
  });
}

void TForm1::About1Click() {
  TAboutBox box(this);
  box.exec();
}

void TForm1::RefreshLayerViewer() { LayersPanel->RefreshLayerViewer(); }

}  // namespace murolux::app
