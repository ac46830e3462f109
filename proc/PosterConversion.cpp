/*
 * Runs the poster steps through a TImageProc on the layer stack it is attached to, and draws and
 * applies random hue and saturation shifts.
 */
#include "proc/PosterConversion.h"

#include "layers/TLayerStack.h"
#include "proc/TImageProc.h"

namespace murolux {

namespace {
void Tell(const std::function<void(const char*)>& onStep, const char* step) {
  if (onStep) onStep(step);
}
}  // namespace

void StartConversion(TImageProc& Proc, const TPosterOptions& Options,
                     const std::function<void(const char* Step)>& onStep) {
  TLayerStack* View = Proc.AttachedLayerStack();
  if (!View) return;
  if (Options.AutoEnhance) {
    Tell(onStep, "enhance");
    Proc.AutoImageEnhance3(kAutoEnhanceGamma, kAutoEnhanceSaturation);
  }
  // The first new layer is the one the blur and the colour reduction then work on. The second is
  // made after them and is set up as the stamp over it.
  View->LayersCreateFromSelection();
  Tell(onStep, "smooth");
  Proc.Blur(Options.Smoothing * Options.SmoothingScale);
  Tell(onStep, "reduce");
  Proc.ConvertTo(Options.Colours, TIEDitherMethod::ieOrdered);
  View->LayersCreateFromSelection();
  TIELayer& stamp = *View->CurrentLayer();
  stamp.SetOperation(TIERenderOperation::ielStamp);
  stamp.SetTransparency(Options.Contrast);
  View->Update();
}

TRandomShifts DrawRandomShifts(std::mt19937& generator) {
  TRandomShifts shifts;
  // Two draws in a fixed order, so a given seed gives the same shifts. Hue lands in 0..179 and
  // saturation in 0..99.
  shifts.Hue = int(generator() % 180);
  shifts.Saturation = int(generator() % 100);
  return shifts;
}

void Randomize(TImageProc& Proc, const TRandomShifts& Shifts) {
  TLayerStack* View = Proc.AttachedLayerStack();
  if (!View) return;
  // Each HSLvar call acts on the current layer, so that layer is set before each shift.
  for (int layer : {1, 2}) {
    if (layer >= View->LayersCount()) break;
    View->SetLayersCurrent(layer);
    Proc.HSLvar(Shifts.Hue, Shifts.Saturation, 0);
  }
  View->Update();
}

}  // namespace murolux
