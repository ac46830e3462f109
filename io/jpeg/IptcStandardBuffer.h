#pragma once
// IPTC datasets in their standard byte form: inside a Photoshop resource
// block (JPEG APP13) or bare (the TIFF IPTC tag).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace murolux {

class TIEIPTCInfoList;

// Replaces the list by the datasets found; false when none was read. A
// dataset that would reach past the buffer ends the reading.
bool LoadIptcFromStandardBuffer(TIEIPTCInfoList& list, const uint8_t* buffer, size_t length);

// Empty for an empty list. withHeader: a Photoshop "8BIM" 0x0404 resource
// block; without: a bare record starting with the record-version dataset.
std::vector<uint8_t> SaveIptcToStandardBuffer(const TIEIPTCInfoList& list, bool withHeader);

}  // namespace murolux
