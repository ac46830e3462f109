// Long work off the window's thread: Open, Start Conversion, Randomize, Rotate
// and Flip, and Save run on a worker while the window repaints, the progress
// bar moves and every other command waits; Escape or Cancel stops the work.

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <utility>

#include "app/BackgroundWork.h"
#include "app/PictureLoader.h"
#include "app/TMainWindow.h"
#include "app/TCanvasView.h"
#include "document/TDocument.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {

// While the worker has the document, the view neither paints its layers nor
// tells the window about changes (the worker may not touch widgets), and its
// progress goes to the worker's relay, which also raises a cancel.
class TDocumentOnWorker {
 public:
  TDocumentOnWorker(TCanvasView& widget, TBackgroundWork& work)
      : fWidget(widget),
        fImageChange(widget.Document().OnImageChange()),
        fProgress(widget.Document().OnProgress()) {
    TDocument& view = fWidget.Document();
    fWidget.SetPaintFrozen(true);
    view.LockUpdate();
    view.SetOnImageChange({});
    view.SetOnProgress([&work](int percent) { work.Progress(percent); });
  }
  ~TDocumentOnWorker() {
    TDocument& view = fWidget.Document();
    view.SetOnProgress(std::move(fProgress));
    view.SetOnImageChange(std::move(fImageChange));
    view.UnLockUpdateEx();
    fWidget.SetPaintFrozen(false);
  }
  TDocumentOnWorker(const TDocumentOnWorker&) = delete;
  TDocumentOnWorker& operator=(const TDocumentOnWorker&) = delete;

 private:
  TCanvasView& fWidget;
  std::function<void()> fImageChange;
  std::function<void(int)> fProgress;
};

}  // namespace

void TMainWindow::BuildBackgroundWork() {
  fWork = new TBackgroundWork(this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), ProgressPanel);
  CancelButton->setAccessibleName(QStringLiteral("Cancel"));
  CancelButton->setToolTip(QStringLiteral("Stop the work and keep the document as it was (Esc)"));
  CancelButton->setFocusPolicy(Qt::NoFocus);
  CancelButton->setFixedHeight(22);
  // Label, bar and button share the panel's 90 pixels.
  QLayout* column = ProgressPanel->layout();
  column->setContentsMargins(6, 4, 6, 4);
  column->setSpacing(4);
  column->addWidget(CancelButton);
  column->setAlignment(CancelButton, Qt::AlignHCenter);
  connect(CancelButton, &QPushButton::clicked, this, &TMainWindow::CancelWork);
  // Escape cancels at once (a button's own shortcut would click it only after its animation);
  // it is live while the panel shows.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), ProgressPanel);
  connect(escape, &QShortcut::activated, this, &TMainWindow::CancelWork);
  connect(fWork, &TBackgroundWork::ProgressChanged, ProgressBar, &QProgressBar::setValue);
  AskCancelWorkOnClose = [this] {
    return QMessageBox::question(this, QStringLiteral("Murolux"),
                                 QStringLiteral("Work is still under way. Cancel it and close?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
}

bool TMainWindow::BusyWithWork() const { return fState.Busy; }

void TMainWindow::CancelWork() {
  if (!BusyWithWork()) return;
  fWork->Cancel();
  CancelButton->setEnabled(false);
  ProgressText->setText(QStringLiteral("Cancelling ..."));
}

bool TMainWindow::RunInBackground(const QString& message, const std::function<void()>& work) {
  // One command at a time: every action and control but the progress panel waits.
  fState.Busy = true;
  ShowState();
  const QString before = ProgressText->text();
  ProgressText->setText(message);
  ProgressBar->setValue(0);
  PlaceProgressPanel();
  ProgressPanel->show();
  ProgressBar->show();
  CancelButton->setEnabled(true);
  QApplication::setOverrideCursor(Qt::BusyCursor);  // an arrow still, so Cancel can be clicked

  auto finish = [&] {
    QApplication::restoreOverrideCursor();
    ProgressPanel->hide();
    ProgressBar->hide();
    ProgressBar->setValue(0);
    ProgressText->setText(before);
    fState.Busy = false;
    ShowState();
    if (fCloseAfterWork) {
      fCloseAfterWork = false;
      QTimer::singleShot(0, this, &QWidget::close);
    }
  };
  bool completed = false;
  try {
    completed = fWork->Run(work);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return completed;
}

bool TMainWindow::RunOnDocument(const QString& message, const std::function<void()>& work) {
  TDocument& view = Canvas->Document();
  bool completed = false;
  {
    TDocumentOnWorker onWorker(*Canvas, *fWork);
    completed = RunInBackground(message, work);
    if (!completed) view.Proc().RevertUndoGroup();
  }
  view.Update();
  return completed;
}

bool TMainWindow::LoadInBackground(const QString& fileName, TLoadedPicture& picture) {
  const bool keepProfile = KeepColourProfilesItem->isChecked();
  return RunInBackground(QStringLiteral("Opening, please wait ..."), [&] {
    picture = LoadPicture(
        fileName, keepProfile, [this](int percent) { fWork->PostProgress(percent); },
        [this] { return fWork->CancelRequested(); });
  });
}

}  // namespace murolux::app
