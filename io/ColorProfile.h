#pragma once
// Colour profiles through Little CMS 2: pixels described by an embedded ICC
// profile are converted to sRGB on load, so they show as their author saw
// them. Files without a profile are taken as sRGB and left alone.

#include <cstdint>
#include <string>
#include <vector>

#include "image/TResult.h"

namespace murolux {

class TIEBitmap;
class TIOParamsVals;

// Converts bitmap from the profile to sRGB in place: ie24RGB and ie48RGB
// with an RGB profile, ie8g and ie16g with a gray one, ieCMYK with a CMYK one
// (which becomes ie24RGB). The alpha channel is untouched. Fails with a reason
// when the profile cannot be read or does not suit the pixels; the bitmap is
// then unchanged.
TResult IEConvertToSRGB(TIEBitmap& bitmap, const std::vector<uint8_t>& profile);

// After a load: unless KeepInputICCProfile is set, converts the pixels from
// InputICCProfile to sRGB and drops the profile (and the JPEG profile
// markers), since it no longer describes them. A profile that cannot be
// applied is dropped too: it cannot describe the pixels (a CMYK profile on
// pixels a reader turned into RGB, a damaged one). With KeepInputICCProfile
// a profile that suits the pixels stays with them, untouched. Fills
// InputICCDescription, and reports InputICCProfile as filled while it is kept.
void IEApplyInputProfile(TIEBitmap& bitmap, TIOParamsVals& params);

// An RGB matrix-shaper profile from CIE xy primaries and white point and an
// ITU-T H.273 transfer characteristic (1, 6, 14, 15 BT.709; 4 gamma 2.2;
// 5 gamma 2.8; 8 linear; 13 sRGB). Empty for transfers it cannot describe.
std::vector<uint8_t> IEMakeRGBProfile(const double primaries[6], const double white[2], int transfer,
                                      const std::string& description);

}  // namespace murolux
