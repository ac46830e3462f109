#pragma once
// The comment and application markers of a JPEG file, in file order.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace murolux {

class TIEMarkerList {
 public:
  struct TMarker {
    uint8_t Code = 0;           // for example 0xE1 for APP1
    std::vector<uint8_t> Data;  // without the marker's own two length bytes
    friend bool operator==(const TMarker&, const TMarker&) = default;
  };

  int Count() const { return int(fMarkers.size()); }
  // First index with this code, -1 when there is none.
  int IndexOf(uint8_t code) const;
  int AddMarker(uint8_t code, const uint8_t* data, size_t length);
  void InsertMarker(int index, uint8_t code, const uint8_t* data, size_t length);
  void SetMarker(int index, uint8_t code, const uint8_t* data, size_t length);
  void DeleteMarker(int index);
  void Clear() { fMarkers.clear(); }
  void Assign(const TIEMarkerList& source) { fMarkers = source.fMarkers; }

  uint8_t MarkerType(int index) const { return fMarkers[size_t(index)].Code; }
  const std::vector<uint8_t>& MarkerData(int index) const { return fMarkers[size_t(index)].Data; }
  size_t MarkerLength(int index) const { return fMarkers[size_t(index)].Data.size(); }

  // By code, ascending; ICC_PROFILE chunks by their sequence byte; the first
  // EXIF APP1 moved to the front of the APP1 markers.
  void Sort();

  friend bool operator==(const TIEMarkerList&, const TIEMarkerList&) = default;

 private:
  std::vector<TMarker> fMarkers;
};

}  // namespace murolux
