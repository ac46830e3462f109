#pragma once
// The editor's main window: tool bar, option bar, the view, the status line,
// the hidden progress panel and side panel, the menus and every command.

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "app/EditorState.h"
#include "app/OutputReport.h"
#include "app/SaveChangesPrompt.h"
#include "app/StatusLine.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPrinter;
class QPushButton;
class QSlider;
class QTimer;
class QToolBar;
class QToolButton;

namespace murolux {
class TDocument;
class TIEBitmap;
struct TPosterOptions;
}  // namespace murolux

namespace murolux::app {

class TBackgroundWork;
class TCanvasView;
class THelpWindow;
struct TLoadedPicture;
class TLayerPanel;
class TLivePreview;

class TMainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // iniPath: the settings file for the window placement; empty skips it.
  explicit TMainWindow(const QString& iniPath, QWidget* parent = nullptr);
  ~TMainWindow() override;

  // The hidden output view that receives the flattened picture.
  TDocument& OutputDocument() { return *fOutputDocument; }
  // The document's file name (empty until a file was opened).
  const QString& CurrentFileName() const { return fState.FileName; }
  const TEditorState& State() const { return fState; }
  // The status line under the view. A label's accessible name is the text it
  // shows, which changes here, so this line cannot be found by name.
  const QLabel& StatusLine() const { return *StatusBar; }

  // Shows an error to the user; tests replace it to capture messages.
  std::function<void(const QString& title, const QString& text)> ShowError;
  // Asks "Save changes to NAME?"; tests replace it to answer.
  std::function<TSaveChangesAnswer(const QString& name)> AskSaveChanges;
  // Runs the save dialog and returns the chosen name (empty: cancelled); tests replace it.
  std::function<QString()> AskSaveFileName;

  // Opens a folder in the desktop's file manager; tests replace it.
  std::function<void(const QString& folder)> OpenFolder;

  // Asked when the window is closed during long work: true cancels the work
  // (the window closes once it has stopped), false waits. Tests replace it.
  std::function<bool()> AskCancelWorkOnClose;

  // Open, Start Conversion, Randomize, Rotate and Flip, and Save work off the
  // window's thread; meanwhile no other command can start.
  bool BusyWithWork() const;
  TBackgroundWork& Work() { return *fWork; }

  // The document changed since it was opened, made or saved.
  bool Modified() const;

  // The program-wide uniform generator behind Randomize.
  std::mt19937& RandomGenerator() { return fRandom; }

  // Open's steps after the dialog; false (with a message) when the file could not be loaded.
  bool OpenFile(const QString& fileName);
  // Save's steps after the dialog; false (with a message) when the write failed.
  bool SaveToFile(const QString& fileName);
  // The flattening step shared by Save, Print Preview and Copy.
  void FlattenToOutputDocument();
  // Where the progress panel goes for a client area of this size.
  static QPoint ProgressPanelOrigin(int clientWidth, int clientHeight);

  // The commands, as their buttons and menu items run them.
  void NewBtnClick();
  void CloseBtnClick();
  void StartButtonClick();
  void RevertButtonClick();
  void ContrastSliderChange(int position);
  void RandomButtonClick();
  void ZoomInButtonClick();
  void ZoomOutButtonClick();
  void Zoom100ButtonClick();
  void ZoomFitButtonClick();
  void Rotate90cwClick();
  void Rotate90ccwClick();
  void Rotate180Click();
  void FlipHorizontalClick();
  void FlipVerticalClick();
  void UndoBtnClick();
  void RedoBtnClick();
  void CutBtnClick();
  void CopyBtnClick();
  void PasteBtnClick();
  void SaveAsBtnClick();
  void PrintPreviewClick();
  void ClearBtnClick();
  void CropClick();
  void GrayscaleClick();
  void InvertClick();
  void ColourClick();
  void ImageSizeClick();
  void CanvasSizeClick();
  void RotateArbitraryClick();
  void SelectAllClick();
  void EffectsClick();
  // A rectangle dragged on the view, in document pixels.
  void SelectRectangle(const QRect& area);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The commands only their controls run.
  void OpenBtnClick();
  void ColoursSliderChange(int position);
  void SmoothingSliderChange(int position);
  void ExportStencilsClick();
  void PrintClick();
  void PrinterSetupClick();
  void PrintPosterClick();
  void SelectNoneClick();
  void SelectInvertClick();
  void AboutClick();
  // Shows the user guide's window, made on first use.
  void HelpClick();
  // Asks the long work under way to stop; what it changed is put back.
  void CancelWork();
  // What the view reports.
  void CanvasUserZoomed();
  void CanvasProgress(int percent);
  void CanvasImageChange();
  void RefreshLayerViewer();

  void FormCreate();
  // Sets the option bar as the last run left it, and keeps each change from now on.
  void RestoreConversionChoices();
  void BuildToolBar();
  void BuildOptionsPanel();
  void BuildCentralArea();
  void BuildMainMenu();
  void BuildPopupMenu();
  void ApplyZoomRule();
  void PlaceProgressPanel();
  // Runs a command: an error shows a message and leaves the controls usable.
  void RunCommand(const QString& title, const std::function<void()>& command);
  // Applies op to the layers the rotate and flip commands process.
  void ForEachTransformedLayer(const std::function<void()>& op);

  // Runs a command as one undo step named caption, then updates the window.
  void RunUndoable(const QString& caption, const std::function<void()>& command);
  // Undo (back) or Redo, restoring the stage reached.
  void StepThroughHistory(bool back);
  // Ends a Contrast step still open (a drag or a burst of key presses).
  void EndContrastStep();
  // The document reached stage: Contrast shows the stamp layer's opacity (0
  // before a conversion), the progress panel goes and the controls follow.
  void EnterStage(TDocStage stage);
  // Every control from the state: greys what cannot act (everything while work
  // runs), names the Start button and the undo and redo steps, writes the title.
  void ShowState();
  // After a command: ShowState, the slider values, and the live preview follows the photograph.
  void UpdateCommands();
  // True when the document may be replaced: unchanged, saved, or discarded.
  bool ConfirmDiscard();
  // Save's steps; false when cancelled or failed.
  bool SaveDocument();
  // After Open, New, Revert and Save: the history's present state counts as saved.
  void MarkSaved();
  // Runs op on every layer, keeping each layer's image for undo first.
  void ForEachLayer(const std::function<void(int index, TIEBitmap& image)>& op);
  bool HasDocument() const { return fState.HasDocument(); }
  // The conversion's settings as the option bar shows them.
  TPosterOptions PosterOptions() const;
  // Shows or drops the live preview as the Preview choice and the state ask.
  void UpdateLivePreview(bool photoMayHaveChanged);
  // The numbers under the sliders.
  void ShowSliderValues();
  // FlattenToOutputDocument without the hourglass, for the worker.
  void FlattenDocument();
  // Builds the progress panel's Cancel button and the worker behind it.
  void BuildBackgroundWork();
  // Runs work on the worker with every command disabled and the progress panel
  // showing message; false when it was cancelled. Errors are raised again here.
  bool RunInBackground(const QString& message, const std::function<void()>& work);
  // As RunInBackground, for work that reads or changes the document (the view
  // keeps still meanwhile); inside an open undo group a cancelled command's
  // changes are put back, so the group leaves no step.
  bool RunOnDocument(const QString& message, const std::function<void()>& work);
  // Loads fileName on the worker; false when cancelled.
  bool LoadInBackground(const QString& fileName, TLoadedPicture& picture);
  // The converted document's colours stacked as poster.svg; false (with a message) on failure.
  bool SavePosterSvgFile(const QString& fileName);
  // Whether a conversion made the document's reduced layer (layer 1).
  bool HasConversion() const;
  void WriteStatusLine(TStatusFormat format);
  // Says what an output did, with the Open Folder button when it has a folder.
  void ShowReport(const TOutputReport& report);

  // The controls, each with an accessible name.
  QToolBar* TopBar = nullptr;
  QToolButton *OpenButton = nullptr, *SaveButton = nullptr, *PrintButton = nullptr, *CopyButton = nullptr,
              *ZoomInButton = nullptr, *ZoomOutButton = nullptr, *Zoom100Button = nullptr,
              *ZoomFitButton = nullptr, *RevertButton = nullptr, *StartButton = nullptr;
  QWidget* OptionsPanel = nullptr;
  QCheckBox* AutoEnhance = nullptr;
  QCheckBox* PreviewBox = nullptr;  // shows the conversion's result live before it is started
  QLabel *ColoursText = nullptr, *SmoothingText = nullptr, *ContrastText = nullptr, *RandomText = nullptr;
  // The sliders' values, under their ends.
  QLabel *ColoursValue = nullptr, *SmoothingValue = nullptr, *ContrastValue = nullptr;
  QSlider *ColoursSlider = nullptr, *SmoothingSlider = nullptr, *ContrastSlider = nullptr;
  QToolButton* RandomButton = nullptr;
  TCanvasView* Canvas = nullptr;
  QWidget* SidePanel = nullptr;
  TLayerPanel* LayersPanel = nullptr;
  QWidget* StatusRow = nullptr;  // the status line and what the last output did
  QLabel* StatusBar = nullptr;
  QLabel* OutputMessage = nullptr;          // "Saved poster.pdf: 7 pages"
  QToolButton* OpenFolderButton = nullptr;  // opens the folder of the last output
  QWidget* ProgressPanel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* ProgressText = nullptr;       // what the progress panel says is under way
  QPushButton* CancelButton = nullptr;  // on the progress panel; Escape does the same
  QMenu* CanvasMenu = nullptr;
  QMenu *SelectMenu = nullptr, *RotateMenu = nullptr;  // in the menu bar and the canvas menu
  QAction* KeepColourProfilesItem = nullptr;           // open files without converting them to sRGB
  // Menu items that are greyed while they cannot act.
  QAction *CloseItem = nullptr, *SaveItem = nullptr, *SaveAsItem = nullptr, *ExportStencilsItem = nullptr,
          *RevertItem = nullptr, *PrintPreviewItem = nullptr, *PrintItem = nullptr, *PrintPosterItem = nullptr;
  QAction *UndoItem = nullptr, *RedoItem = nullptr, *CutItem = nullptr, *CopyItem = nullptr, *PasteItem = nullptr,
          *ClearItem = nullptr;
  QAction *ColourItem = nullptr, *GrayscaleItem = nullptr, *InvertItem = nullptr, *ImageSizeItem = nullptr,
          *CanvasSizeItem = nullptr, *Rotate180Item = nullptr, *Rotate90cwItem = nullptr,
          *Rotate90ccwItem = nullptr, *RotateArbitraryItem = nullptr, *FlipHorizontalItem = nullptr,
          *FlipVerticalItem = nullptr, *CropItem = nullptr;
  QAction *SelectAllItem = nullptr, *SelectNoneItem = nullptr, *SelectInvertItem = nullptr, *EffectsItem = nullptr;
  QAction *ZoomInItem = nullptr, *ZoomOutItem = nullptr, *FitItem = nullptr, *ActualPixelsItem = nullptr;

  QString fIniPath;
  TEditorState fState;
  QTimer* fContrastTimer = nullptr;  // ends a Contrast step made by keys
  bool fContrastStepOpen = false;
  QString fReportedFolder;   // what Open Folder opens
  QString fStatusBeforeTip;  // the status line a status tip covers; null when none does
  std::unique_ptr<TDocument> fOutputDocument;
  TLivePreview* fLivePreview = nullptr;  // owned by the view
  std::unique_ptr<QPrinter> fPrinter;    // shared by Printer Setup and Print Preview
  std::mt19937 fRandom;
  TBackgroundWork* fWork = nullptr;
  THelpWindow* fHelp = nullptr;  // owned by the window
  bool fCloseAfterWork = false;  // the user chose to cancel the work and close
};

}  // namespace murolux::app
