// Edit > Clear: the selected pixels to the background colour or to transparent.

#include "image/TIEBitmap.h"
#include "image/TIEMask.h"
#include "proc/TImageProc.h"

namespace murolux {

void TImageProc::ClearSelected(bool Transparent) {
  if (!PrepareProcBitmap({})) return;
  int x1, y1, x2, y2;
  TIEMask* mask;
  if (!GetReSel(x1, y1, x2, y2, mask)) return;
  if (fAutoUndo) SaveUndoCaptioned("ClearSelected", TIEUndoSource::ieuImage);
  WipeSelected(*mask, x2 - x1, y2 - y1, Transparent);
  Update();
}

void TImageProc::WipeSelected(const TIEMask& Mask, int Width, int Height, bool Transparent) {
  if (Transparent) {
    TIEBitmap& alpha = *fIEBitmap->AlphaChannel();  // made opaque when there was none
    TIEBitmap clear(Width, Height, TIEPixelFormat::ie8g);
    clear.Fill(0);
    Mask.CopyIEBitmap(alpha, clear, false, true, false);
    alpha.SetFull(false);
    return;
  }
  TIEBitmap cleared(Width, Height, fIEBitmap->PixelFormat());
  fIEBitmap->CopyPaletteTo(cleared);
  cleared.Fill(double(Background()));
  Mask.CopyIEBitmap(*fIEBitmap, cleared, false, true, false);
}

}  // namespace murolux
