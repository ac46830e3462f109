/*
 * Runs a callable on a std::thread while the calling thread waits in a local QEventLoop, so queued
 * progress signals and Cancel clicks are still handled. When the work ends, the worker posts a
 * quit to that loop. Run then joins the thread and checks for a cancel request before any captured
 * exception, so a run that Progress stopped by throwing reports false instead of raising the
 * error.
 */
#include "app/BackgroundWork.h"

#include <QEventLoop>
#include <exception>
#include <thread>

#include "proc/ProcProgress.h"

namespace murolux::app {

TBackgroundWork::TBackgroundWork(QObject* parent) : QObject(parent) {}

bool TBackgroundWork::Run(const std::function<void()>& work) {
  // Reset on each run, so a cancel request or the last percentage from an earlier run does not
  // carry over into this one.
  fCancel = false;
  fLastPercent = -1;
  fRunning = true;
  QEventLoop loop;
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      if (OnWorkerStart) OnWorkerStart();
      work();
    } catch (...) {
      error = std::current_exception();
    }
    // Queued behind the last progress report, so the window sees that first.
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  fRunning = false;
  if (fCancel.load()) return false;
  if (error) std::rethrow_exception(error);
  return true;
}

void TBackgroundWork::Cancel() {
  if (fRunning) fCancel = true;
}

void TBackgroundWork::Progress(int percent) {
  if (fCancel.load()) throw TIEOperationCancelled();
  PostProgress(percent);
}

void TBackgroundWork::PostProgress(int percent) {
  // Only a changed value is posted: two reports of 40 in a row give one signal.
  if (fLastPercent.exchange(percent) == percent) return;
  QMetaObject::invokeMethod(
      this, [this, percent] { emit ProgressChanged(percent); }, Qt::QueuedConnection);
}

}  // namespace murolux::app
