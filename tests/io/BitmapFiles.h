#pragma once
// A bitmap loaded from or saved to a file in one call, through a temporary
// file front bound to it.

#include <string>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TImageIO.h"

namespace murolux::testing {

// Loads FileName into Bitmap. IOParams, when given, go to the front first and
// come back with what the load read. True when the file was read.
inline bool ReadBitmap(TIEBitmap& Bitmap, const std::string& FileName, TIOParamsVals* IOParams = nullptr) {
  TImageIO io(&Bitmap);
  if (IOParams != nullptr) io.Params().Assign(*IOParams);
  const TResult loaded = io.LoadFromFile(FileName);
  if (IOParams != nullptr) IOParams->Assign(io.Params());
  return bool(loaded);
}

// Saves Bitmap as FileName, the format chosen by its extension. True when the file was written.
inline bool WriteBitmap(TIEBitmap& Bitmap, const std::string& FileName, TIOParamsVals* IOParams = nullptr) {
  TImageIO io(&Bitmap);
  if (IOParams != nullptr) io.Params().Assign(*IOParams);
  return bool(io.SaveToFile(FileName));
}

}  // namespace murolux::testing
