#include "io/exif/ExifBlock.h"

#include <cmath>
#include <cstring>

namespace murolux {

namespace {

constexpr size_t kTiffStart = 6;  // after "Exif", 0, 0
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagXResolution = 0x011A;
constexpr uint16_t kTagYResolution = 0x011B;
constexpr uint16_t kTagResolutionUnit = 0x0128;
constexpr uint16_t kTagThumbnailOffset = 0x0201;
constexpr uint16_t kTagThumbnailLength = 0x0202;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeRational = 5;

// A bounds-checked view of the TIFF structure inside the block.
class TTiffView {
 public:
  TTiffView(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

  bool ReadHeader() {
    if (fSize < 8) return false;
    if (fData[0] == 'I' && fData[1] == 'I') fBigEndian = false;
    else if (fData[0] == 'M' && fData[1] == 'M') fBigEndian = true;
    else return false;
    return U16(2).value_or(0) == 42;
  }
  std::optional<uint16_t> U16(size_t pos) const {
    if (pos > fSize || fSize - pos < 2) return std::nullopt;
    const uint8_t* p = fData + pos;
    return fBigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
  }
  std::optional<uint32_t> U32(size_t pos) const {
    if (pos > fSize || fSize - pos < 4) return std::nullopt;
    const uint8_t* p = fData + pos;
    return fBigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                      : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  // Position of the entry with this tag in the directory at ifd, if any.
  std::optional<size_t> FindEntry(size_t ifd, uint16_t tag) const {
    std::optional<uint16_t> count = U16(ifd);
    if (!count) return std::nullopt;
    for (size_t i = 0; i < *count; ++i) {
      size_t entry = ifd + 2 + i * 12;
      std::optional<uint16_t> t = U16(entry);
      if (!t || entry + 12 > fSize) return std::nullopt;
      if (*t == tag) return entry;
    }
    return std::nullopt;
  }
  // A SHORT or LONG value stored in the entry itself.
  std::optional<uint32_t> Integer(size_t ifd, uint16_t tag) const {
    std::optional<size_t> e = FindEntry(ifd, tag);
    if (!e) return std::nullopt;
    uint16_t type = *U16(*e + 2);
    if (type == kTypeShort) return U16(*e + 8);
    if (type == kTypeLong) return U32(*e + 8);
    return std::nullopt;
  }
  std::optional<double> Rational(size_t ifd, uint16_t tag) const {
    std::optional<size_t> e = FindEntry(ifd, tag);
    if (!e || *U16(*e + 2) != kTypeRational) return std::nullopt;
    std::optional<uint32_t> at = U32(*e + 8);
    if (!at) return std::nullopt;
    std::optional<uint32_t> num = U32(*at), den = U32(size_t(*at) + 4);
    if (!num || !den || *den == 0) return std::nullopt;
    return double(*num) / double(*den);
  }
  // Offset of the directory after the one at ifd (0 when none).
  uint32_t NextIfd(size_t ifd) const {
    std::optional<uint16_t> count = U16(ifd);
    if (!count) return 0;
    return U32(ifd + 2 + size_t(*count) * 12).value_or(0);
  }
  bool BigEndian() const { return fBigEndian; }

 private:
  const uint8_t* fData;
  size_t fSize;
  bool fBigEndian = false;
};

}  // namespace

bool IsExifBlock(const uint8_t* data, size_t size) {
  return size >= 5 && std::memcmp(data, "Exif\0", 5) == 0;
}

std::optional<TExifSummary> ReadExifSummary(const uint8_t* data, size_t size) {
  if (!IsExifBlock(data, size) || size < kTiffStart) return std::nullopt;
  TTiffView tiff(data + kTiffStart, size - kTiffStart);
  if (!tiff.ReadHeader()) return std::nullopt;
  uint32_t ifd0 = tiff.U32(4).value_or(0);
  TExifSummary s;
  if (std::optional<uint32_t> o = tiff.Integer(ifd0, kTagOrientation); o && *o >= 1 && *o <= 8)
    s.Orientation = int(*o);
  std::optional<double> xr = tiff.Rational(ifd0, kTagXResolution);
  std::optional<double> yr = tiff.Rational(ifd0, kTagYResolution);
  s.ResolutionUnit = int(tiff.Integer(ifd0, kTagResolutionUnit).value_or(2));
  s.HasResolution = xr && yr && *xr > 0 && *yr > 0 && std::isfinite(*xr) && std::isfinite(*yr) &&
                    (s.ResolutionUnit == 2 || s.ResolutionUnit == 3);
  if (s.HasResolution) {
    s.XResolution = *xr;
    s.YResolution = *yr;
  }
  uint32_t ifd1 = tiff.NextIfd(ifd0);
  if (ifd1 != 0 && ifd1 != ifd0) {
    std::optional<uint32_t> off = tiff.Integer(ifd1, kTagThumbnailOffset);
    std::optional<uint32_t> len = tiff.Integer(ifd1, kTagThumbnailLength);
    size_t tiffSize = size - kTiffStart;
    if (off && len && *len > 0 && *off < tiffSize && *len <= tiffSize - *off) {
      s.ThumbnailOffset = kTiffStart + *off;
      s.ThumbnailLength = *len;
    }
  }
  return s;
}

bool SetExifOrientation(std::vector<uint8_t>& block, int orientation) {
  if (!IsExifBlock(block.data(), block.size()) || block.size() < kTiffStart) return false;
  TTiffView tiff(block.data() + kTiffStart, block.size() - kTiffStart);
  if (!tiff.ReadHeader()) return false;
  std::optional<size_t> e = tiff.FindEntry(tiff.U32(4).value_or(0), kTagOrientation);
  if (!e || tiff.U16(*e + 2) != kTypeShort) return false;
  uint8_t* value = block.data() + kTiffStart + *e + 8;
  value[tiff.BigEndian() ? 0 : 1] = 0;
  value[tiff.BigEndian() ? 1 : 0] = uint8_t(orientation);
  return true;
}

}  // namespace murolux
