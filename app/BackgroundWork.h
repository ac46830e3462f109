#pragma once
// Runs one long piece of work on a worker thread while the window stays alive:
// Run waits in a local event loop, so the window repaints and the Cancel
// button and Escape work; the caller disables every command meanwhile. The
// work never touches widgets: its progress comes back as a queued signal.

#include <QObject>
#include <atomic>
#include <functional>

namespace murolux::app {

class TBackgroundWork : public QObject {
  Q_OBJECT
 public:
  explicit TBackgroundWork(QObject* parent = nullptr);

  // Runs work on a worker thread and returns once it has ended: true when it
  // completed, false when it was cancelled (asked to before it ended). An error
  // the work raised is raised again here.
  bool Run(const std::function<void()>& work);
  bool Running() const { return fRunning; }

  // Asks the running work to stop at its next progress report.
  void Cancel();
  bool CancelRequested() const { return fCancel.load(); }

  // For the work, on its thread: passes the percentage on to the window.
  void PostProgress(int percent);
  // The same for the processing operations, which stop by an exception:
  // throws TIEOperationCancelled once Cancel was asked.
  void Progress(int percent);

  // Tests: called on the worker thread before the work starts.
  std::function<void()> OnWorkerStart;

 signals:
  // On the window's thread, each time the percentage changes.
  void ProgressChanged(int percent);

 private:
  std::atomic<bool> fCancel{false};
  std::atomic<int> fLastPercent{-1};
  bool fRunning = false;
};

}  // namespace murolux::app
