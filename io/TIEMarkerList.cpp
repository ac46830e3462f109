/*
 * Holds JPEG markers as a code plus a copied payload. Insert clamps its position, while Set and
 * Delete ignore indices outside the list. Sort orders markers by code, keeps ICC profile chunks in
 * their sequence order, and puts the first EXIF block ahead of the other APP1 markers.
 */
#include "io/TIEMarkerList.h"

#include <algorithm>
#include <cstring>

namespace murolux {

namespace {

TIEMarkerList::TMarker MakeMarker(uint8_t code, const uint8_t* data, size_t length) {
  TIEMarkerList::TMarker m;
  m.Code = code;
  if (data != nullptr && length > 0) m.Data.assign(data, data + length);
  return m;
}

bool IsICCChunk(const TIEMarkerList::TMarker& m) {
  // An ICC APP2 payload is "ICC_PROFILE", a NUL, the chunk's sequence byte at 12 and the chunk
  // count at 13. Requiring more than 13 bytes ensures both bytes exist.
  return m.Code == 0xE2 && m.Data.size() > 13 && std::memcmp(m.Data.data(), "ICC_PROFILE", 11) == 0;
}

bool IsExifBlock(const TIEMarkerList::TMarker& m) {
  // "Exif" is compared together with its terminating NUL, five bytes in all.
  return m.Code == 0xE1 && m.Data.size() >= 5 && std::memcmp(m.Data.data(), "Exif\0", 5) == 0;
}

}  // namespace

int TIEMarkerList::IndexOf(uint8_t code) const {
  for (size_t i = 0; i < fMarkers.size(); ++i)
    if (fMarkers[i].Code == code) return int(i);
  return -1;
}

int TIEMarkerList::AddMarker(uint8_t code, const uint8_t* data, size_t length) {
  fMarkers.push_back(MakeMarker(code, data, length));
  return int(fMarkers.size()) - 1;
}

void TIEMarkerList::InsertMarker(int index, uint8_t code, const uint8_t* data, size_t length) {
  index = std::clamp(index, 0, Count());
  fMarkers.insert(fMarkers.begin() + index, MakeMarker(code, data, length));
}

void TIEMarkerList::SetMarker(int index, uint8_t code, const uint8_t* data, size_t length) {
  if (index < 0 || index >= Count()) return;
  fMarkers[size_t(index)] = MakeMarker(code, data, length);
}

void TIEMarkerList::DeleteMarker(int index) {
  if (index < 0 || index >= Count()) return;
  fMarkers.erase(fMarkers.begin() + index);
}

void TIEMarkerList::Sort() {
  // A stable sort, so markers with the same code, two COM markers for example, keep their file
  // order.
  std::stable_sort(fMarkers.begin(), fMarkers.end(), [](const TMarker& a, const TMarker& b) {
    if (a.Code != b.Code) return a.Code < b.Code;
    // ICC chunks stored as 2 then 1 come out as 1 then 2.
    if (IsICCChunk(a) && IsICCChunk(b)) return a.Data[12] < b.Data[12];
    return false;
  });
  auto firstApp1 = std::find_if(fMarkers.begin(), fMarkers.end(), [](const TMarker& m) { return m.Code == 0xE1; });
  auto firstExif = std::find_if(fMarkers.begin(), fMarkers.end(), IsExifBlock);
  // After sorting, the APP1 markers sit together, so the first APP1 heads that group. Swapping the
  // two leaves XMP then Exif as Exif then XMP.
  if (firstApp1 != fMarkers.end() && firstExif != fMarkers.end()) std::iter_swap(firstApp1, firstExif);
}

}  // namespace murolux
