#pragma once
// The few EXIF tags the core needs, read from a JPEG APP1 EXIF block
// ("Exif", 0, 0, then a TIFF structure). The block itself is kept as a marker
// and carried through a save; only its orientation is ever rewritten.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace murolux {

struct TExifSummary {
  int Orientation = 0;  // 1..8, 0 when absent or out of range
  // Both resolutions positive and finite, with a unit of inches or centimetres.
  bool HasResolution = false;
  double XResolution = 0;
  double YResolution = 0;
  int ResolutionUnit = 2;  // 2 inches (the EXIF default), 3 centimetres
  // The JPEG thumbnail of the second directory, as offset and length within
  // the block (both 0 when there is none or it lies outside the block).
  size_t ThumbnailOffset = 0;
  size_t ThumbnailLength = 0;
};

// True when the data begin with "Exif" and a zero byte.
bool IsExifBlock(const uint8_t* data, size_t size);

// Empty when the block is not EXIF or its TIFF header is damaged; tags that
// lie outside the block are treated as absent.
std::optional<TExifSummary> ReadExifSummary(const uint8_t* data, size_t size);

// Rewrites an existing orientation tag in place; false when the block has none.
bool SetExifOrientation(std::vector<uint8_t>& block, int orientation);

}  // namespace murolux
