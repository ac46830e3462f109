#pragma once
// The view's selection as the Select commands set it: a new mask of the
// current layer's size, at the view's selection depth, each time.

namespace murolux {

class TLayerStack;

// The rectangle (X, Y, Width, Height) cut to the current layer; false, and
// nothing selected, when nothing of it is inside.
bool SelectRect(TLayerStack& View, int X, int Y, int Width, int Height);
void SelectAll(TLayerStack& View);
void SelectNone(TLayerStack& View);
// Selected pixels become unselected and the others fully selected; with nothing
// selected, everything is.
void InvertSelection(TLayerStack& View);

}  // namespace murolux
