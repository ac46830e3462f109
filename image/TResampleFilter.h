#pragma once
// Filters for drawing or resizing an image at another size.

#include <cstdint>

namespace murolux {

// rfNone draws by nearest neighbour.
enum class TResampleFilter : uint8_t {
  rfNone,
  rfTriangle,
  rfHermite,
  rfBell,
  rfBSpline,
  rfLanczos3,
  rfMitchell,
  rfNearest,
  rfLinear,
  rfFastLinear,
  rfBilinear,
  rfBicubic,
  rfProjectBW,
  rfProjectWB
};

}  // namespace murolux
