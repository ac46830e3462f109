#pragma once
// A progress record with an abort flag and reason of its own, for the fuzz targets.

#include <string>

#include "io/TProgressRec.h"

namespace murolux {

struct TFuzzProgress {
  bool Aborting = false;
  std::string Reason;
  TProgressRec Rec;
  TFuzzProgress() {
    Rec.Aborting = &Aborting;
    Rec.ErrorMessage = &Reason;
  }
};

}  // namespace murolux
