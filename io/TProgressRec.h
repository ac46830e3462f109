#pragma once
// What every codec receives from the front: the progress relay and the abort flag.

#include <functional>
#include <string>

namespace murolux {

// Sender is the object that reports (the front or the engine); per is 0..100.
using TIEProgressEvent = std::function<void(void* Sender, int per)>;
using TIENotifyEvent = std::function<void(void* Sender)>;

struct TProgressRec {
  TIEProgressEvent fOnProgress;
  void* Sender = nullptr;
  int val = 0;      // rows done so far
  int tot = 0;      // a total, where a codec needs one
  double per1 = 0;  // percent per row: 100 / row count
  double per2 = 0;  // a spare factor
  bool* Aborting = nullptr;
  // Why the operation failed, for the user; the first reason given is kept.
  std::string* ErrorMessage = nullptr;
  int fLastPer = -1;  // last percentage reported

  bool IsAborting() const { return Aborting != nullptr && *Aborting; }

  // Sets the abort flag and records the reason unless one is already there.
  void Fail(const std::string& reason) {
    if (Aborting != nullptr) *Aborting = true;
    if (ErrorMessage != nullptr && ErrorMessage->empty()) *ErrorMessage = reason;
  }

  // Sets per1 for a job of rowCount rows and restarts the change detection.
  void Start(int rowCount) {
    per1 = rowCount > 0 ? 100.0 / rowCount : 0;
    fLastPer = -1;
  }

  // Reports Trunc(rowsDone * per1) when it differs from the last value reported.
  void Progress(int rowsDone) {
    int per = int(rowsDone * per1);
    if (per < 0) per = 0;
    if (per > 100) per = 100;
    if (per == fLastPer) return;
    fLastPer = per;
    if (fOnProgress) fOnProgress(Sender, per);
  }
};

}  // namespace murolux
