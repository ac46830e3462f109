/*
 * Builds clipboard pictures from the processed image. The Standard copy has its alpha removed and
 * is in one of four common formats; the optional Raw copy keeps the bitmap as it is. Selection
 * variants cut the copy down through CopyWithMask1, and cutting saves undo, copies, then clears
 * the selection to the background colour.
 */
#include <memory>

#include "image/TIEBitmap.h"
#include "image/TIEMask.h"
#include "proc/TImageProc.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;

// The formats every paste target reads; anything else goes as ie24RGB.
std::unique_ptr<TIEBitmap> StandardCopy(const TIEBitmap& source) {
  // The copy lets the caller's bitmap keep its alpha and format.
  auto copy = std::make_unique<TIEBitmap>(source);
  copy->RemoveAlphaChannel(false);
  const TIEPixelFormat f = copy->PixelFormat();
  if (f != ie1g && f != ie8p && f != ie8g && f != ie24RGB) copy->SetPixelFormat(ie24RGB);
  if (copy->IsEmpty()) return nullptr;
  return copy;
}

}  // namespace

std::optional<TIEClipboardPicture> TImageProc::CopyToClipboard(bool UseInternalFormat) {
  if (!PrepareProcBitmap({}) || fIEBitmap->IsEmpty()) return std::nullopt;
  TIEClipboardPicture picture;
  picture.Standard = StandardCopy(*fIEBitmap);
  if (!picture.Standard) return std::nullopt;
  // Raw keeps the alpha channel and pixel format that Standard drops.
  if (UseInternalFormat) picture.Raw = std::make_unique<TIEBitmap>(*fIEBitmap);
  return picture;
}

std::optional<TIEClipboardPicture> TImageProc::SelCopyToClip(bool UseInternalFormat) {
  if (!PrepareProcBitmap({})) return std::nullopt;
  int x1, y1, x2, y2;
  TIEMask* mask;
  // With no selection, copying falls back to the whole image.
  if (!GetReSel(x1, y1, x2, y2, mask)) return CopyToClipboard(UseInternalFormat);
  TIEClipboardPicture picture;
  TIEBitmap box;
  // Only the Standard copy passes Background() to CopyWithMask1; the Raw copy takes the call's
  // default.
  fIEBitmap->CopyWithMask1(box, *mask, Background());
  picture.Standard = StandardCopy(box);
  if (!picture.Standard) return std::nullopt;
  if (UseInternalFormat) {
    picture.Raw = std::make_unique<TIEBitmap>();
    fIEBitmap->CopyWithMask1(*picture.Raw, *mask);
  }
  return picture;
}

std::optional<TIEClipboardPicture> TImageProc::SelCutToClip(bool UseInternalFormat) {
  if (!PrepareProcBitmap({})) return std::nullopt;
  int x1, y1, x2, y2;
  TIEMask* mask;
  // Unlike copying, cutting with no selection does nothing.
  if (!GetReSel(x1, y1, x2, y2, mask)) return std::nullopt;
  if (fAutoUndo) SaveUndoCaptioned("SelCutToClip", TIEUndoSource::ieuImage);
  std::optional<TIEClipboardPicture> picture = SelCopyToClip(UseInternalFormat);
  if (!picture) return std::nullopt;
  // Wiping comes after the copy, so the clipboard gets the pixels before they are cleared; a
  // failed copy returns before anything is wiped.
  WipeSelected(*mask, x2 - x1, y2 - y1, false);
  Update();
  return picture;
}

}  // namespace murolux
