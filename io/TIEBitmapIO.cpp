// TIEBitmap's file load and save, through a temporary front bound to the bitmap.

#include "image/TIEBitmap.h"
#include "io/TImageIO.h"

namespace murolux {

bool TIEBitmap::Read(const std::string& FileName, TIOParamsVals* IOParams) {
  TImageIO io(this);
  if (IOParams != nullptr) io.Params().Assign(*IOParams);
  io.LoadFromFile(FileName);
  if (IOParams != nullptr) IOParams->Assign(io.Params());
  return io.Aborting();
}

bool TIEBitmap::Write(const std::string& FileName, TIOParamsVals* IOParams) {
  TImageIO io(this);
  if (IOParams != nullptr) io.Params().Assign(*IOParams);
  io.SaveToFile(FileName);
  return io.Aborting();
}

}  // namespace murolux
