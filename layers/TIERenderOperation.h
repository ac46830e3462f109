#pragma once
// The blend operations a layer names, and the per-pixel function that applies one.

#include <cstdint>
#include <string_view>

#include "image/IETypes.h"

namespace murolux {

enum class TIERenderOperation : uint8_t {
  ielNormal,
  ielAdd,
  ielSub,
  ielDiv,
  ielMul,
  ielOR,
  ielAND,
  ielXOR,
  ielMAX,
  ielMIN,
  ielAverage,
  ielScreen,
  ielNegation,
  ielExclusion,
  ielOverlay,
  ielHardLight,
  ielSoftLight,
  ielXFader,
  ielColorEdge,
  ielColorBurn,
  ielInverseColorDodge,
  ielInverseColorBurn,
  ielSoftDodge,
  ielSoftBurn,
  ielReflect,
  ielGlow,
  ielFreeze,
  ielEat,
  ielSubtractive,
  ielInterpolation,
  ielStamp,
  ielRed,
  ielGreen,
  ielBlue,
  ielHue,
  ielSaturation,
  ielColor,
  ielLuminosity,
  ielStereoBW,
  ielStereoColor,
  ielStereoColorDubois,
  ielStereoEven,
  ielStereoOdd
};
constexpr int kRenderOperationCount = 43;
// The layer panel offers the operations before the stereo ones.
constexpr int kPanelRenderOperationCount = 38;

// The enumerator's name without its prefix ("Normal", "StereoOdd"); empty when out of range.
std::string_view RenderOperationName(TIERenderOperation op);
// The layer panel's caption ("Add (Additive)"); empty for the stereo operations.
std::string_view RenderOperationCaption(TIERenderOperation op);
// Case-insensitive inverse of RenderOperationName; false when unknown.
bool RenderOperationFromName(std::string_view name, TIERenderOperation& out);

// Replaces lower by the blend of upper over it. Row matters only to the
// stereo row operations; an ordinal outside the enumeration leaves lower unchanged.
void BlendPixel(const TRGB& upper, TRGB& lower, TIERenderOperation op, int row);

// Hue in [0, 1), saturation and lightness in [0, 1].
void RGBToHSL(uint8_t r, uint8_t g, uint8_t b, double& H, double& S, double& L);
// Brings H into range by one turn, clamps S and L, rounds each channel half to even.
TRGB HSLToRGB(double H, double S, double L);

}  // namespace murolux
