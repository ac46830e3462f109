/*
 * Byte-level scans of JPEG data done without libjpeg. FindJpegStart looks for a start marker near
 * the front. ReadJpegIccProfile walks the marker segments up to the first frame and joins the APP2
 * ICC chunks. SetPhotoshopResolution patches the resolution resource of an APP13 block in place.
 */
#include "io/jpeg/JpegMarkers.h"

#include <algorithm>
#include <cstring>

namespace murolux {

std::optional<size_t> FindJpegStart(const uint8_t* data, size_t size) {
  // size >= 3 is tested first, so size - 3 cannot wrap for a short buffer; positions 0 to 149 are
  // tried.
  for (size_t i = 0; i < 150 && size >= 3 && i <= size - 3; ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xD8 && data[i + 2] == 0xFF) return i;
  return std::nullopt;
}

std::vector<uint8_t> ReadJpegIccProfile(const uint8_t* data, size_t size) {
  static const char kTag[] = "ICC_PROFILE";  // with its zero byte: 12 bytes
  std::vector<std::vector<uint8_t>> chunks;  // by sequence number - 1
  size_t seen = 0;
  size_t pos = 2;  // after the start marker
  while (pos + 1 < size) {
    if (data[pos] != 0xFF) {
      ++pos;
      continue;
    }
    const uint8_t code = data[pos + 1];
    if (code == 0xFF) {
      ++pos;
      continue;
    }
    // Codes up to 0xBF (0x00 being a stuffed byte), RSTn and SOI carry no length field and are
    // stepped over by two bytes.
    if (code <= 0xBF || (code >= 0xD0 && code <= 0xD8)) {
      pos += 2;
      continue;
    }
    // DHT, JPG, DAC and 0xDA to 0xFE are skipped by their length, and APP2 is examined; the SOFn
    // codes and EOI end the scan.
    const bool skipped =
        code == 0xC4 || code == 0xC8 || code == 0xCC || (code >= 0xDA && code <= 0xFE && code != 0xE2);
    if (!skipped && code != 0xE2) break;  // a frame or the end of the image
    if (pos + 4 > size) break;
    const size_t length = size_t(data[pos + 2]) << 8 | data[pos + 3];
    if (length < 2 || length > size - pos - 2) break;  // would stall or overrun
    const uint8_t* seg = data + pos + 4;
    const size_t segLen = length - 2;
    if (code == 0xE2 && segLen >= 14 && std::memcmp(seg, kTag, 12) == 0) {
      const int seq = seg[12], count = seg[13];
      if (count == 0 || seq == 0 || seq > count) return {};
      // The first chunk fixes the count. Chunks with count 3 arriving as 2, 1, 3 are joined as 1,
      // 2, 3 once the third is seen.
      if (chunks.empty()) chunks.resize(size_t(count));
      if (chunks.size() != size_t(count) || !chunks[size_t(seq - 1)].empty()) return {};
      chunks[size_t(seq - 1)].assign(seg + 14, seg + segLen);
      if (chunks[size_t(seq - 1)].empty()) return {};
      if (++seen == chunks.size()) {
        std::vector<uint8_t> profile;
        for (const auto& c : chunks) profile.insert(profile.end(), c.begin(), c.end());
        return profile;
      }
    }
    pos += 2 + length;
  }
  return {};
}

bool SetPhotoshopResolution(std::vector<uint8_t>& app13, int dpiX, int dpiY) {
  static const uint8_t kResource[6] = {'8', 'B', 'I', 'M', 0x03, 0xED};
  auto it = std::search(app13.begin(), app13.end(), std::begin(kResource), std::end(kResource));
  if (it == app13.end()) return false;
  size_t pos = size_t(it - app13.begin()) + 6;
  // The resource name: a Pascal string padded to an even length.
  if (pos >= app13.size()) return false;
  // nameLen includes the length byte: an empty name is the single byte 0, giving nameLen 1, padded
  // to 2.
  size_t nameLen = 1 + app13[pos];
  pos += nameLen + (nameLen & 1);
  if (pos > app13.size() || app13.size() - pos < 4) return false;
  uint32_t resSize =
      uint32_t(app13[pos]) << 24 | uint32_t(app13[pos + 1]) << 16 | uint32_t(app13[pos + 2]) << 8 | app13[pos + 3];
  pos += 4;
  if (resSize < 16 || app13.size() - pos < 16) return false;
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) app13[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  // The integer dpi goes in the high 16 bits after clamping to 0..32767, so 300 becomes
  // 0x012C0000.
  auto fixed = [](int dpi) { return uint32_t(std::clamp(dpi, 0, 32767)) << 16; };
  put32(pos, fixed(dpiX));
  put32(pos + 4, 0x00010001);  // unit: pixels per inch; width unit: inches
  put32(pos + 8, fixed(dpiY));
  put32(pos + 12, 0x00010001);
  return true;
}

}  // namespace murolux
