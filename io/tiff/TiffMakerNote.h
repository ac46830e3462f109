#pragma once
// Camera maker notes: recognised by their signature, parsed into a
// TIETagsHandler, and laid out again for a new place in a TIFF structure.

#include <cstdint>
#include <span>
#include <vector>

#include "io/TIETagsHandler.h"

namespace murolux::tiff {

// note: the note's bytes; noteOffset: where they lie in the enclosing TIFF
// structure; intel: that structure's byte order. A note that cannot be
// parsed (too short, more than 256 entries, entries beyond its bytes) leaves
// the holder empty and gives false. Entries whose data lie outside the note
// are kept with count 0.
bool ParseMakerNote(std::span<const uint8_t> note, uint64_t noteOffset, bool intel, TIETagsHandler& holder);

// The note's bytes for a structure in which they start at offset at (even),
// written so that ParseMakerNote reads them back: the layout's own byte
// order, or intel for layouts that follow the enclosing structure. Empty
// when the holder has no entries.
std::vector<uint8_t> BuildMakerNote(const TIETagsHandler& holder, uint32_t at, bool intel);

}  // namespace murolux::tiff
