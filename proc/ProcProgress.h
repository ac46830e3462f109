#pragma once
// Progress reporting of the processing operations: a percentage, possibly
// above 100 where the operation's formula gives it. May be empty.

#include <functional>

namespace murolux {

using TIEProgressFn = std::function<void(int Percent)>;

inline void ReportProgress(const TIEProgressFn& progress, int percent) {
  if (progress) progress(percent);
}

}  // namespace murolux
