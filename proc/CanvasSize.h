#pragma once
// A new canvas size for an image: the picture keeps its pixels at the place its
// anchor gives, the new area is filled, what falls outside is cut off.

#include <optional>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

// The nine anchors, row by row from the top left.
enum class TCanvasAnchor : uint8_t {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight
};

// Where the old image's corner lands on the new canvas.
TPoint CanvasOffset(int OldWidth, int OldHeight, int NewWidth, int NewHeight, TCanvasAnchor Anchor);

// Bitmap (any format, read as ie24RGB) becomes an ie24RGB image of Width x Height
// with its old pixels at (OffsetX, OffsetY). The new area takes Fill, or without
// Fill is transparent (alpha 0; the old area keeps its alpha or is opaque).
// False, and Bitmap unchanged, for a size below 1 or beyond the core's limit.
bool PlaceOnCanvas(TIEBitmap& Bitmap, int Width, int Height, int OffsetX, int OffsetY, std::optional<TColor> Fill);

bool ResizeCanvas(TIEBitmap& Bitmap, int Width, int Height, TCanvasAnchor Anchor, std::optional<TColor> Fill);

}  // namespace murolux
