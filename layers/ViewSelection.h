#pragma once
// The view's selection as the Select commands set it: a new mask of the
// current layer's size, at the view's selection depth, each time.

namespace murolux {

class TDocument;

// The rectangle (X, Y, Width, Height) cut to the current layer; false, and
// nothing selected, when nothing of it is inside.
bool SelectRect(TDocument& View, int X, int Y, int Width, int Height);
void SelectAll(TDocument& View);
void SelectNone(TDocument& View);
// Selected pixels become unselected and the others fully selected; with nothing
// selected, everything is.
void InvertSelection(TDocument& View);

}  // namespace murolux
