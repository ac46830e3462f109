/*
 * Draws the layer stack onto a white 24-bit RGB output. It drops the output's alpha, resets its
 * format when needed, fills it white and sets the view's background to white for the drawing. A
 * scope guard restores the previous background when LayersDrawTo returns or throws.
 */
#include "layers/Flatten.h"

#include "image/TIEBitmap.h"
#include "layers/TLayerStack.h"

namespace murolux {

namespace {
// Puts the view's background back even when the drawing fails.
class TBackgroundRestore {
 public:
  explicit TBackgroundRestore(TLayerStack& v) : fView(v), fSaved(v.Background()) {}
  ~TBackgroundRestore() { fView.SetBackground(fSaved); }

 private:
  TLayerStack& fView;
  TColor fSaved;
};
}  // namespace

bool FlattenOntoWhite(TLayerStack& View, TIEBitmap& Output) {
  Output.RemoveAlphaChannel();
  if (!Output.IsEmpty() && Output.PixelFormat() != TIEPixelFormat::ie24RGB)
    Output.Allocate(Output.Width(), Output.Height(), TIEPixelFormat::ie24RGB);
  Output.Fill(double(clWhite));
  TBackgroundRestore restore(View);
  View.SetBackground(clWhite);
  return View.LayersDrawTo(Output);
}

}  // namespace murolux
