/*
 * Resamples a bitmap to a new size and replaces it only when the resample succeeds.
 */
#include "proc/ImageResize.h"

#include "image/FilteredResample.h"
#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux {

bool ResizeImage(TIEBitmap& Bitmap, int Width, int Height, TResampleFilter Filter) {
  if (Width < 1 || Height < 1 || !ImageSizeAllowed(Width, Height) || Bitmap.IsEmpty()) return false;
  TIEBitmap converted;
  const TIEBitmap* source = &Bitmap;
  const TIEPixelFormat format = Bitmap.PixelFormat();
  // Any other format is resampled from a converted ie24RGB copy, so Bitmap is not touched until a
  // result exists.
  if (format != TIEPixelFormat::ie24RGB && format != TIEPixelFormat::ie1g) {
    converted.Assign(Bitmap);
    converted.SetPixelFormat(TIEPixelFormat::ie24RGB);
    source = &converted;
  }
  std::unique_ptr<TIEBitmap> resized = ResampleRect(*source, 0, 0, source->Width(), source->Height(), Width,
                                                    Height, Filter, source->HasAlphaChannel());
  if (!resized || resized->IsEmpty()) return false;
  // SwitchTo puts the result into Bitmap; every failure has already returned false with Bitmap as
  // it was.
  resized->SwitchTo(Bitmap);
  return true;
}

}  // namespace murolux
