#pragma once
// After a load with non-square pixels (DpiX != DpiY): resize the image so that
// both resolutions are the same, keeping its physical size.

namespace murolux {

class TIEBitmap;
class TIOParamsVals;

// The shorter side is rescaled to the other side's resolution, which both DPI
// fields then hold. Filtered: ie24RGB resampled with rfFastLinear; otherwise
// nearest pixels in the image's own format. The alpha channel follows. Does
// nothing when the resolutions agree or any size or resolution is not positive.
void IEAdjustAspect(TIEBitmap& bitmap, TIOParamsVals& params, bool filtered);

}  // namespace murolux
