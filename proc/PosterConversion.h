#pragma once
// The conversion of a photograph into a poster: three layers (the photograph,
// a smoothed copy reduced to a few colours, and a copy of that stamped over
// it at the Contrast opacity), and Randomize, which recolours the upper two.

#include <functional>
#include <random>

namespace murolux {

class TImageProc;

// What the "Auto Enhance" choice asks of the engine.
constexpr double kAutoEnhanceGamma = 0.35;
constexpr int kAutoEnhanceSaturation = 80;

struct TPosterOptions {
  int Colours = 3;    // 3 to 16
  int Smoothing = 0;  // blur radius, 0 to 16
  int Contrast = 0;   // opacity of the stamped layer, 0 to 255
  bool AutoEnhance = false;
  // The blur radius is Smoothing times this: a preview on a reduced copy
  // scales it by the reduction.
  double SmoothingScale = 1.0;
};

// The steps run through Proc on the current layer (layer 0 after a load) of the
// layer stack Proc is attached to (a document's Proc()), each saving its undo
// snapshot when the engine's AutoUndo is on. onStep, when given, is told each
// step's name before it runs. An engine attached to no stack has no layers to
// make: nothing happens.
void StartConversion(TImageProc& Proc, const TPosterOptions& Options,
                     const std::function<void(const char* Step)>& onStep = {});

struct TRandomShifts {
  int Hue = 0;         // degrees, 0 to 179
  int Saturation = 0;  // percent, 0 to 99
};

// Hue first, then saturation, from the generator.
TRandomShifts DrawRandomShifts(std::mt19937& generator);

// Shifts layers 1 and 2 (those that exist) of the stack Proc is attached to by
// the same amounts; the last one shifted stays current.
void Randomize(TImageProc& Proc, const TRandomShifts& Shifts);

}  // namespace murolux
