/*
 * Changes an image's canvas size. CanvasOffset turns an anchor into the old image's corner
 * position on the new canvas. PlaceOnCanvas fills a new ie24RGB canvas, copies the overlapping old
 * pixels and alpha onto it, and swaps it into the caller's bitmap.
 */
#include "proc/CanvasSize.h"

#include <algorithm>

#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux {

TPoint CanvasOffset(int OldWidth, int OldHeight, int NewWidth, int NewHeight, TCanvasAnchor Anchor) {
  const int column = int(Anchor) % 3, row = int(Anchor) / 3;
  // Centred anchors round towards the top left, as halves of odd sizes must go somewhere.
  auto place = [](int oldSize, int newSize, int where) {
    // Growing from 5 to 10 wide, centred, gives (10-5)/2 = 2 and leaves three fill columns on the
    // right; shrinking from 10 to 5 gives -2, since the division truncates towards zero.
    return where == 0 ? 0 : where == 1 ? (newSize - oldSize) / 2 : newSize - oldSize;
  };
  return {place(OldWidth, NewWidth, column), place(OldHeight, NewHeight, row)};
}

bool PlaceOnCanvas(TIEBitmap& Bitmap, int Width, int Height, int OffsetX, int OffsetY,
                   std::optional<TColor> Fill) {
  if (Width < 1 || Height < 1 || !ImageSizeAllowed(Width, Height)) return false;
  // All work goes into this separate canvas, which is swapped in only at the end, so every false
  // return leaves Bitmap as it was.
  TIEBitmap canvas;
  if (!canvas.Allocate(Width, Height, TIEPixelFormat::ie24RGB)) return false;
  canvas.Fill(double(Fill.value_or(clWhite)));
  TIEBitmap converted;
  const TIEBitmap* source = &Bitmap;
  if (Bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) {
    converted.Assign(Bitmap);
    converted.SetPixelFormat(TIEPixelFormat::ie24RGB);
    source = &converted;
  }
  // The part of the old image that lands on the canvas.
  const int sx = std::max(0, -OffsetX), sy = std::max(0, -OffsetY);
  const int dx = std::max(0, OffsetX), dy = std::max(0, OffsetY);
  // Example: 100 wide, Width 50, OffsetX -20 gives sx 20, dx 0 and w = min(80, 50) = 50; an image
  // pushed wholly off the canvas gives w <= 0 and nothing is copied.
  const int w = std::min(Bitmap.Width() - sx, Width - dx), h = std::min(Bitmap.Height() - sy, Height - dy);
  if (w > 0 && h > 0) source->CopyRectTo(canvas, sx, sy, dx, dy, w, h);

  const TIEBitmap* alpha = Bitmap.AlphaChannelIfAny();
  // The new area gets alpha 255 with Fill and 0 without; the old area then takes its own alpha, or
  // 255.
  if (!Fill || alpha) {
    TIEBitmap& canvasAlpha = *canvas.AlphaChannel();
    canvasAlpha.Fill(Fill ? 255 : 0);
    if (w > 0 && h > 0) {
      if (alpha) alpha->CopyRectTo(canvasAlpha, sx, sy, dx, dy, w, h);
      else canvasAlpha.FillRect(dx, dy, dx + w - 1, dy + h - 1, 255);
    }
    canvasAlpha.SetFull(false);
  }
  canvas.SwitchTo(Bitmap);
  return true;
}

bool ResizeCanvas(TIEBitmap& Bitmap, int Width, int Height, TCanvasAnchor Anchor, std::optional<TColor> Fill) {
  const TPoint at = CanvasOffset(Bitmap.Width(), Bitmap.Height(), Width, Height, Anchor);
  return PlaceOnCanvas(Bitmap, Width, Height, at.x, at.y, Fill);
}

}  // namespace murolux
