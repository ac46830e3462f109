#pragma once
// Precomputed results of the per-channel blend operations, for the row renderers.

#include <cstdint>

#include "layers/TIERenderOperation.h"

namespace murolux {

// For an operation that treats each channel on its own: a table of 65536
// results indexed by upper * 256 + lower. Null for whole-pixel operations.
const uint8_t* ChannelBlendTable(TIERenderOperation op);

}  // namespace murolux
