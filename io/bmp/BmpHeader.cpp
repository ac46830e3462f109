#include <algorithm>
#include <bit>
#include <cstring>

#include "image/Limits.h"
#include "io/bmp/BmpFormat.h"

namespace murolux::bmp {

namespace {

// Compression codes of the header.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3, kBiJpeg = 4, kBiPng = 5,
                   kBiAlphaBitFields = 6;

// OS/2 2.x headers are 16 to 64 bytes long; 40, 52 and 56 are Windows sizes.
bool IsOS2V2Size(uint32_t hs) { return hs >= 16 && hs <= 64 && hs != 40 && hs != 52 && hs != 56; }

bool KnownHeaderSize(uint32_t hs) {
  return hs == kCoreHeaderSize || (hs >= 16 && hs <= 64) || hs == 108 || hs == 124;
}

// A usable mask is one run of set bits inside the pixel.
bool MaskFits(uint32_t mask, int bitCount) {
  if (mask == 0) return false;
  if (bitCount < 32 && (mask >> bitCount) != 0) return false;
  const uint32_t run = mask >> std::countr_zero(mask);
  return (run & (run + 1)) == 0;
}

bool ChooseEncoding(uint32_t compression, bool os2v2, THeader& h, std::string& error) {
  const int bits = h.BitCount;
  switch (compression) {
    case kBiRgb:
      h.Encoding = TEncoding::Rgb;
      return true;
    case kBiRle8:
      h.Encoding = TEncoding::Rle8;
      if (bits == 8) return true;
      break;
    case kBiRle4:
      h.Encoding = TEncoding::Rle4;
      if (bits == 4) return true;
      break;
    case kBiBitFields:
      if (os2v2) {
        error = "OS/2 Huffman-compressed bitmaps are not supported";
        return false;
      }
      [[fallthrough]];
    case kBiAlphaBitFields:
      h.Encoding = TEncoding::BitFields;
      if (bits == 16 || bits == 32) return true;
      break;
    case kBiJpeg:
      if (os2v2) {
        h.Encoding = TEncoding::Rle24;
        if (bits == 24) return true;
        break;
      }
      error = "BMP files holding JPEG data are not supported";
      return false;
    case kBiPng:
      error = "BMP files holding PNG data are not supported";
      return false;
    default:
      error = "unknown compression " + std::to_string(compression);
      return false;
  }
  error = "compression " + std::to_string(compression) + " does not go with " + std::to_string(bits) +
          " bits per pixel";
  return false;
}

// Masks: in the header from 52 bytes on, else after it; defaults without BitFields.
bool ReadMasks(const uint8_t* data, size_t size, const uint8_t* fields, uint32_t compression, size_t& pos,
               THeader& h, std::string& error) {
  if (h.Encoding != TEncoding::BitFields) {
    if (h.BitCount == 16) {
      h.Encoding = TEncoding::BitFields;
      h.Masks = {0x7C00, 0x03E0, 0x001F, 0};
    }
    return true;
  }
  if (h.HeaderSize >= 52) {
    for (int i = 0; i < 3; ++i) h.Masks[size_t(i)] = GetLE32(fields + 40 + 4 * i);
    if (h.HeaderSize >= 56) h.Masks[3] = GetLE32(fields + 52);
  } else {
    const size_t count = compression == kBiAlphaBitFields ? 4 : 3;
    if (size - pos < 4 * count) {
      error = "file ends inside the colour masks";
      return false;
    }
    for (size_t i = 0; i < count; ++i) h.Masks[i] = GetLE32(data + pos + 4 * i);
    pos += 4 * count;
  }
  for (size_t i = 0; i < 3; ++i)
    if (!MaskFits(h.Masks[i], h.BitCount)) {
      error = "unusable colour mask";
      return false;
    }
  if (h.Masks[3] != 0 && !MaskFits(h.Masks[3], h.BitCount)) {
    error = "unusable alpha mask";
    return false;
  }
  return true;
}

// The colour table: colorsUsed entries (2^bits when 0 for palette images),
// cut short where the pixel data begins; at most 2^bits are kept.
bool ReadPalette(const uint8_t* data, size_t size, uint32_t colorsUsed, size_t pixelOffset, size_t& pos,
                 THeader& h, std::string& error) {
  const size_t entry = h.HeaderSize == kCoreHeaderSize ? 3 : 4;
  uint64_t declared = colorsUsed;
  if (h.Indexed() && (declared == 0 || h.HeaderSize == kCoreHeaderSize)) declared = uint64_t(1) << h.BitCount;
  const size_t room = size - pos;
  if (declared * entry > room) {
    if (h.Indexed()) {
      error = "the colour table is larger than the file";
      return false;
    }
    declared = 0;  // not used by the pixels
  }
  // A table that overlaps the pixel data is cut short where they begin, unless
  // nothing would be left.
  uint64_t count = declared;
  if (pixelOffset >= pos + entry) count = std::min<uint64_t>(count, (pixelOffset - pos) / entry);
  if (h.Indexed()) {
    count = std::min<uint64_t>(count, uint64_t(1) << h.BitCount);
    if (count == 0) {
      error = "the colour table is empty";
      return false;
    }
    h.Palette.resize(size_t(count));
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = data + pos + i * entry;
      h.Palette[i] = TRGB{e[0], e[1], e[2]};
    }
  }
  pos += size_t(declared) * entry;
  return true;
}

// Pixels per byte of run-length data beyond which a file is refused: eight
// times what rows of 255-pixel runs give.
constexpr int64_t kMaxRleExpansion = 1024;

// A V5 header names an embedded profile by its colour space "MBED" and gives
// its place from the start of the header; one that lies outside the data is ignored.
void FindProfile(size_t base, size_t size, const uint8_t* header, THeader& h) {
  constexpr uint32_t kProfileEmbedded = 0x4D424544;
  if (h.HeaderSize < 124 || GetLE32(header + 56) != kProfileEmbedded) return;
  const uint64_t offset = uint64_t(base) + GetLE32(header + 112);
  const uint64_t length = GetLE32(header + 116);
  if (length == 0 || offset > size || length > size - offset) return;
  h.ProfileOffset = size_t(offset);
  h.ProfileSize = size_t(length);
}

bool CheckRaster(size_t size, THeader& h, std::string& error) {
  const std::optional<int64_t> stored = CheckedRowLen(h.Width, h.BitCount, 32);
  const std::optional<int64_t> last = CheckedRowLen(h.Width, h.BitCount, 8);
  if (!stored || !last) {
    error = "the image is too wide";
    return false;
  }
  h.RowBytes = size_t(*stored);
  if (h.Encoding == TEncoding::Rle4 || h.Encoding == TEncoding::Rle8 || h.Encoding == TEncoding::Rle24) {
    // Runs code at most 255 pixels in two bytes; an image far larger than its
    // data could code is refused before anything is allocated.
    if (int64_t(h.Width) * h.Height / kMaxRleExpansion > int64_t(size - h.PixelOffset)) {
      error = "the image is far larger than its run-length data can code";
      return false;
    }
    return true;
  }
  // The last row may lack its padding.
  const std::optional<int64_t> needed = CheckedMul(*stored, int64_t(h.Height) - 1);
  if (!needed || uint64_t(*needed) + uint64_t(*last) > size - h.PixelOffset) {
    error = "the pixel data is truncated";
    return false;
  }
  return true;
}

}  // namespace

bool ParseHeader(const uint8_t* data, size_t size, bool withoutFileHeader, THeader& h, std::string& error) {
  const size_t base = withoutFileHeader ? 0 : kFileHeaderSize;
  uint32_t pixelOffset = 0;
  if (!withoutFileHeader) {
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') {
      error = "not a BMP file";
      return false;
    }
    // The last row may lack its padding, nothing more.
    if (GetLE32(data + 2) > uint64_t(size) + 3) {
      error = "the file is shorter than its header says";
      return false;
    }
    pixelOffset = GetLE32(data + 10);
  } else if (size < 4) {
    error = "the data is shorter than a bitmap header";
    return false;
  }

  h.HeaderSize = GetLE32(data + base);
  if (!KnownHeaderSize(h.HeaderSize)) {
    error = "unknown bitmap header size " + std::to_string(h.HeaderSize);
    return false;
  }
  if (size - base < h.HeaderSize) {
    error = "the file ends inside the bitmap header";
    return false;
  }
  const uint8_t* p = data + base;
  uint8_t fields[64] = {};
  std::memcpy(fields, p, std::min<size_t>(h.HeaderSize, sizeof fields));
  int64_t width, height;
  uint32_t planes, compression = kBiRgb, imageSize = 0, colorsUsed = 0;
  const bool os2v2 = IsOS2V2Size(h.HeaderSize);
  if (h.HeaderSize == kCoreHeaderSize) {
    width = GetLE16(p + 4);
    height = GetLE16(p + 6);
    planes = GetLE16(p + 8);
    h.BitCount = int(GetLE16(p + 10));
    h.Version = TIOBMPVersion::ioBMP_BMOS2V1;
  } else {
    width = int32_t(GetLE32(fields + 4));
    height = int32_t(GetLE32(fields + 8));
    planes = GetLE16(fields + 12);
    h.BitCount = int(GetLE16(fields + 14));
    compression = GetLE32(fields + 16);
    imageSize = GetLE32(fields + 20);
    h.XPelsPerMeter = int32_t(GetLE32(fields + 24));
    h.YPelsPerMeter = int32_t(GetLE32(fields + 28));
    colorsUsed = GetLE32(fields + 32);
    h.Version = h.HeaderSize == kOS2V2HeaderSize  ? TIOBMPVersion::ioBMP_BMOS2V2
                : h.HeaderSize == kInfoHeaderSize ? TIOBMPVersion::ioBMP_BM3
                                                  : TIOBMPVersion::ioBMP_BM;
  }

  if (planes != 1) {
    error = "the planes field is " + std::to_string(planes) + ", not 1";
    return false;
  }
  h.TopDown = height < 0;
  height = height < 0 ? -height : height;
  if (width <= 0 || height == 0) {
    error = "invalid image size " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  if (!ImageSizeAllowed(width, height)) {
    error = "the image is too large";
    return false;
  }
  h.Width = int(width);
  h.Height = int(height);
  const int bits = h.BitCount;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    error = std::to_string(bits) + " bits per pixel are not supported";
    return false;
  }
  if (!ChooseEncoding(compression, os2v2, h, error)) return false;
  if (h.TopDown && h.Encoding != TEncoding::Rgb && h.Encoding != TEncoding::BitFields) {
    error = "compressed rows cannot be stored top-down";
    return false;
  }
  if (imageSize > size) {
    error = "the image size field is larger than the file";
    return false;
  }
  // Densities far apart (beyond 100 to 1) are not a real pixel shape.
  const int64_t xr = h.XPelsPerMeter, yr = h.YPelsPerMeter;
  if (xr > 0 && yr > 0 && (xr > 100 * yr || yr > 100 * xr)) {
    error = "implausible pixel densities";
    return false;
  }

  FindProfile(base, size, p, h);
  size_t pos = base + h.HeaderSize;
  if (!ReadMasks(data, size, fields, compression, pos, h, error)) return false;
  if (!ReadPalette(data, size, colorsUsed, pixelOffset, pos, h, error)) return false;
  h.PixelOffset = pixelOffset != 0 ? pixelOffset : pos;
  if (h.PixelOffset > size) {
    error = "the pixel data starts beyond the end of the file";
    return false;
  }
  return CheckRaster(size, h, error);
}

}  // namespace murolux::bmp
