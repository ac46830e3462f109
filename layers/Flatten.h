#pragma once
// The picture as saving, printing and copying deliver it: every visible layer
// drawn at 100 % onto white.

namespace murolux {

class TIEBitmap;
class TLayerStack;

// Output keeps its size until the drawing resizes it to the document's extent;
// it ends as an ie24RGB image without alpha. The view's background is white
// for the drawing and restored afterwards. False when the document's extent is
// empty or beyond the size limit, so that nothing could be drawn.
bool FlattenOntoWhite(TLayerStack& View, TIEBitmap& Output);

}  // namespace murolux
