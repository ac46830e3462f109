#pragma once
// Progress reporting of the processing operations: a percentage, possibly
// above 100 where the operation's formula gives it. May be empty.
//
// Cancelling is cooperative: a progress handler that throws
// TIEOperationCancelled stops the operation at that report. The image is then
// left part way through; the caller puts it back (an undo group keeps it).

#include <exception>
#include <functional>

namespace murolux {

using TIEProgressFn = std::function<void(int Percent)>;

struct TIEOperationCancelled : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

inline void ReportProgress(const TIEProgressFn& progress, int percent) {
  if (progress) progress(percent);
}

}  // namespace murolux
