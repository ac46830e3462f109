/*
 * Maps each pixel format to its bit depth, channel count and spelled name through constant tables,
 * and looks a format up by its name.
 */
#include "image/IETypes.h"

#include <array>

namespace murolux {

namespace {
// The tables are indexed by the enum's ordinal, so each one must follow TIEPixelFormat's
// declaration order; ie1g's single bit becomes 0 in BytesPerPixelOf.
constexpr std::array<int, kPixelFormatCount> kBits = {0, 1, 8, 8, 16, 24, 32, 32, 48, 24, 32};
constexpr std::array<int, kPixelFormatCount> kChannels = {0, 1, 1, 1, 1, 3, 1, 4, 3, 3, 4};
constexpr std::array<std::string_view, kPixelFormatCount> kNames = {
    "ienull", "ie1g", "ie8p", "ie8g", "ie16g", "ie24RGB", "ie32f", "ieCMYK", "ie48RGB", "ieCIELab", "ie32RGB"};
}  // namespace

int BitsPerPixelOf(TIEPixelFormat f) { return kBits[size_t(f)]; }
int ChannelsOf(TIEPixelFormat f) { return kChannels[size_t(f)]; }
int BytesPerPixelOf(TIEPixelFormat f) { return kBits[size_t(f)] / 8; }
std::string_view PixelFormatName(TIEPixelFormat f) { return kNames[size_t(f)]; }

// A linear, case-sensitive comparison against every spelled name.
bool PixelFormatFromName(std::string_view name, TIEPixelFormat& out) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) {
      out = TIEPixelFormat(i);
      return true;
    }
  return false;
}

}  // namespace murolux
