#pragma once
// Marker-level helpers of the JPEG codec that work on raw bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace murolux {

// Offset of the first 0xFF 0xD8 0xFF among the first 150 positions.
std::optional<size_t> FindJpegStart(const uint8_t* data, size_t size);

// The embedded ICC profile (APP2 "ICC_PROFILE" chunks joined in sequence
// order), empty when the file has none or its chunks are inconsistent:
// sequence numbers must run 1..count, each once, with one count throughout.
std::vector<uint8_t> ReadJpegIccProfile(const uint8_t* data, size_t size);

// Overwrites the resolution resource (8BIM 0x03ED) of a Photoshop APP13 block
// with dpiX, dpiY as 16.16 fixed point per inch. False when there is none or
// it is too short; never writes outside the block.
bool SetPhotoshopResolution(std::vector<uint8_t>& app13, int dpiX, int dpiY);

// Largest payload of one marker segment (the length field counts itself).
constexpr size_t kMaxMarkerPayload = 65533;

}  // namespace murolux
