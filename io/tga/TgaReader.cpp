/*
 * Decodes a TGA file held in memory into a TIEBitmap, with an alpha bitmap when the pixels carry
 * alpha, and fills the params from the header, identification field, colour map and extension
 * area. IEReadTGA validates the header, ChooseLayout turns it into a TLayout and ReadPalette fills
 * a TPalette. Each stored row then comes from TRowSource, is converted by StoreRow into its bitmap
 * row and is mirrored by MirrorRow when the descriptor asks. TRowSource keeps run-length packet
 * state between rows, so rows must be requested in file order, one per call.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/LittleEndian.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/tga/TgaCodec.h"
#include "io/tga/TgaExtension.h"
#include "io/tga/TgaFormat.h"

namespace murolux {

namespace {

using tga::THeader;

// What one stored pixel (or, for 1 and 4 bits, one stored byte) holds.
enum class TPixelKind : uint8_t { Bits, Index4, Index8, Gray8, GrayAlpha16, RGB555, BGR24, BGRA32 };

// The 5-bit channels of 16-bit pixels and colour-map entries, scaled to 0..255
// as the widely used decoders do (31 is 255).
constexpr std::array<uint8_t, 32> kFive = [] {
  std::array<uint8_t, 32> t{};
  // Integer scaling rounds down: 31 gives 255, 16 gives 131, 0 gives 0.
  for (int i = 0; i < 32; ++i) t[size_t(i)] = uint8_t(i * 255 / 31);
  return t;
}();

// Bits 0-4, 5-9 and 10-14 fill TRGB's three members in that order; bit 15 is dropped.
inline TRGB From555(uint16_t v) { return TRGB{kFive[v & 31], kFive[(v >> 5) & 31], kFive[(v >> 10) & 31]}; }

// The colours the file defines for its palette indices.
struct TPalette {
  std::array<TRGB, 256> Colors{};
  std::array<uint8_t, 256> Alpha{};
  // Only indices MapFirst to MapFirst+MapLength-1 are set; StoreRow refuses pixels that point
  // anywhere else.
  std::array<bool, 256> Defined{};
  bool HasAlpha = false;  // 32-bit entries
};

// Everything the pixel loops need, decided from the header.
struct TLayout {
  TPixelKind Kind = TPixelKind::BGR24;
  bool UsesMap = false;
  int UnitBytes = 1;  // bytes of one packet unit: a pixel, or a byte of 1- or 4-bit pixels
  // For 1- and 4-bit pixels a unit is a whole byte, so the last unit may hold padding bits or a
  // padding nibble.
  int RowUnits = 0;   // units of one stored row
  bool HasAlpha = false;
};

// Depth alone picks the kind, except that 8 bits means indices only when a colour map is present
// and 16 bits means gray plus alpha only for gray image types. The default branch stands for 32
// bits because CheckHeader has already limited the depth.
bool ChooseLayout(const THeader& h, TLayout& l, std::string& error) {
  const uint8_t base = h.BaseType();
  const bool map = h.ColorMapType == 1;
  switch (h.Depth) {
    case 1:
      l.Kind = TPixelKind::Bits;
      break;
    case 4:
      l.Kind = TPixelKind::Index4;
      break;
    case 8:
      l.Kind = map ? TPixelKind::Index8 : TPixelKind::Gray8;
      break;
    case 16:
      l.Kind = base == tga::kGray ? TPixelKind::GrayAlpha16 : TPixelKind::RGB555;
      break;
    case 24:
      l.Kind = TPixelKind::BGR24;
      break;
    default:
      l.Kind = TPixelKind::BGRA32;
      break;
  }
  // A colour-mapped 16-bit file would otherwise be read as RGB555, so it is refused instead.
  if (base == tga::kColorMapped && h.Depth > 8) {
    error = "colour-mapped TGA with " + std::to_string(h.Depth) + "-bit indices is not supported";
    return false;
  }
  l.UsesMap = l.Kind == TPixelKind::Index4 || l.Kind == TPixelKind::Index8;
  if (l.UsesMap) {
    // Index8 is chosen only when map is set, so only 4-bit pixels can reach this refusal.
    if (!map) {
      error = "4-bit TGA pixels without a colour map";
      return false;
    }
    if (h.MapEntryBits != 15 && h.MapEntryBits != 16 && h.MapEntryBits != 24 && h.MapEntryBits != 32) {
      error = "unsupported TGA colour map entry size " + std::to_string(h.MapEntryBits);
      return false;
    }
    // The uint16 fields are promoted to int, so the sum cannot wrap: MapFirst 250 with MapLength
    // 10 gives 260 and is refused, which keeps every palette index below 256.
    if (h.MapFirst + h.MapLength > 256) {
      error = "TGA colour map entries " + std::to_string(h.MapFirst) + " to " +
              std::to_string(h.MapFirst + h.MapLength - 1) + " pass index 255";
      return false;
    }
  }
  const int w = h.Width;
  l.UnitBytes = h.Depth <= 8 ? 1 : h.Depth / 8;
  // With width 10: depth 1 gives 2 units of 1 byte, depth 4 gives 5 units of 1 byte, depth 16
  // gives 10 units of 2 bytes.
  l.RowUnits = h.Depth == 1 ? (w + 7) / 8 : h.Depth == 4 ? (w + 1) / 2 : w;
  l.HasAlpha =
      l.Kind == TPixelKind::BGRA32 || l.Kind == TPixelKind::GrayAlpha16 || (l.UsesMap && h.MapEntryBits == 32);
  return true;
}

// Relies on the caller having checked that MapBytes bytes are present at p and that the entries
// stay below index 256. A 15- or 16-bit entry takes 2 bytes and is read as 555; a 24- or 32-bit
// entry is copied into TRGB in file byte order, and only 4-byte entries carry alpha.
void ReadPalette(const uint8_t* p, const THeader& h, TPalette& pal) {
  const size_t entryBytes = (h.MapEntryBits + 7u) / 8u;
  for (size_t i = 0; i < h.MapLength; ++i, p += entryBytes) {
    const size_t index = h.MapFirst + i;
    TRGB c;
    uint8_t a = 255;
    if (entryBytes == 2) {
      c = From555(GetLE16(p));
    } else {
      c = TRGB{p[0], p[1], p[2]};
      if (entryBytes == 4) a = p[3];
    }
    pal.Colors[index] = c;
    pal.Alpha[index] = a;
    pal.Defined[index] = true;
  }
  pal.HasAlpha = entryBytes == 4;
}

// Delivers the stored rows: straight from the file, or expanded from
// run-length packets, a packet continuing from one row into the next.
class TRowSource {
 public:
  TRowSource(const uint8_t* begin, const uint8_t* end, const TLayout& l, bool rle)
      : fPos(begin), fEnd(end), fUnit(size_t(l.UnitBytes)), fRowBytes(size_t(l.RowUnits) * fUnit), fRle(rle) {}

  // The next row, in buffer (rle) or in the file; null when the data ends.
  const uint8_t* Next(uint8_t* buffer) {
    if (!fRle) {
      // Without run-length coding the row is returned as a pointer into the file, not copied into
      // buffer.
      if (size_t(fEnd - fPos) < fRowBytes) return nullptr;
      const uint8_t* row = fPos;
      fPos += fRowBytes;
      return row;
    }
    const size_t units = fRowBytes / fUnit;
    size_t u = 0;
    while (u < units) {
      if (fLeft == 0) {
        if (fPos == fEnd) return nullptr;
        const uint8_t header = *fPos++;
        // The low seven bits hold the count minus one: header 0x83 is a run of 4 units, 0x02 a
        // literal of 3 units.
        fLeft = size_t(header & 0x7F) + 1;
        fRun = (header & tga::kRunPacket) != 0;
        if (fRun) {
          if (size_t(fEnd - fPos) < fUnit) return nullptr;
          std::memcpy(fValue, fPos, fUnit);
          fPos += fUnit;
        }
      }
      // A packet that passes the end of the row fills only the rest of it. For example, a run of
      // 100 with 40 units left fills 40 and keeps fLeft at 60 for the next call.
      const size_t k = std::min(fLeft, units - u);
      uint8_t* out = buffer + u * fUnit;
      if (fRun) {
        Fill(out, k);
      } else {
        if (size_t(fEnd - fPos) < k * fUnit) return nullptr;
        std::memcpy(out, fPos, k * fUnit);
        fPos += k * fUnit;
      }
      u += k;
      fLeft -= k;
    }
    return buffer;
  }

 private:
  // k copies of the run's value.
  void Fill(uint8_t* out, size_t k) const {
    // fUnit comes from UnitBytes and is 1 to 4, so the default case handles 4-byte units.
    switch (fUnit) {
      case 1:
        std::memset(out, fValue[0], k);
        break;
      case 2:
        FillUnits<2>(out, k);
        break;
      case 3:
        FillUnits<3>(out, k);
        break;
      default:
        FillUnits<4>(out, k);
        break;
    }
  }
  template <size_t Unit>
  void FillUnits(uint8_t* out, size_t k) const {
    for (size_t i = 0; i < k; ++i, out += Unit) std::memcpy(out, fValue, Unit);
  }

  const uint8_t* fPos;
  const uint8_t* fEnd;
  size_t fUnit;
  size_t fRowBytes;
  bool fRle;
  size_t fLeft = 0;  // units left in the current packet
  bool fRun = false;
  uint8_t fValue[4] = {};
};

// Converts one stored row into the bitmap row and its alpha row; false with a
// reason for a palette index the file does not define.
bool StoreRow(const uint8_t* in, const TLayout& l, const TPalette& pal, int w, uint8_t* row, uint8_t* alpha,
              std::string& error) {
  // For BGR24 rows read through run-length decoding, in and row are the same memory.
  TRGB* rgb = reinterpret_cast<TRGB*>(row);
  auto lookup = [&](int x, uint8_t index) {
    if (!pal.Defined[index]) {
      error = "palette index " + std::to_string(index) + " outside the colour map";
      return false;
    }
    rgb[x] = pal.Colors[index];
    if (alpha != nullptr) alpha[x] = pal.Alpha[index];
    return true;
  };
  switch (l.Kind) {
    case TPixelKind::Bits: {
      const int bytes = (w + 7) / 8;
      std::memcpy(row, in, size_t(bytes));
      // Clears the padding bits after the last pixel. For w = 10: bytes is 2, and 0xFF00 >> 2
      // truncated to a byte is 0xC0, which keeps the two real pixels.
      if (w % 8 != 0) row[bytes - 1] &= uint8_t(0xFF00 >> (w % 8));
      break;
    }
    case TPixelKind::Index4:
      for (int x = 0; x < w; ++x)
        if (!lookup(x, uint8_t((in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15))) return false;
      break;
    case TPixelKind::Index8:
      for (int x = 0; x < w; ++x)
        if (!lookup(x, in[x])) return false;
      break;
    case TPixelKind::Gray8:
      for (int x = 0; x < w; ++x) rgb[x] = TRGB{in[x], in[x], in[x]};
      break;
    case TPixelKind::GrayAlpha16:
      for (int x = 0; x < w; ++x, in += 2) {
        rgb[x] = TRGB{in[0], in[0], in[0]};
        // alpha is non-null here because ChooseLayout sets HasAlpha for this kind, so IEReadTGA
        // supplies an alpha row.
        alpha[x] = in[1];
      }
      break;
    case TPixelKind::RGB555:
      for (int x = 0; x < w; ++x, in += 2) rgb[x] = From555(GetLE16(in));
      break;
    case TPixelKind::BGR24:
      // When the data is uncompressed, in points into the file and must be copied; after
      // run-length decoding it already equals row.
      if (in != row) std::memcpy(row, in, size_t(w) * 3);
      break;
    case TPixelKind::BGRA32:
      for (int x = 0; x < w; ++x, in += 4) {
        rgb[x] = TRGB{in[0], in[1], in[2]};
        alpha[x] = in[3];
      }
      break;
  }
  return true;
}

void MirrorRow(uint8_t* row, uint8_t* alpha, int w, bool bits) {
  if (bits) {
    // The bits are read from a copy because every byte of the row is both read and rewritten.
    // Pixel x takes the bit of pixel w-1-x.
    std::vector<uint8_t> copy(row, row + (w + 7) / 8);
    for (int x = 0; x < w; ++x) {
      const int from = w - 1 - x;
      const bool set = (copy[size_t(from >> 3)] & (0x80 >> (from & 7))) != 0;
      if (set) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    }
    return;
  }
  TRGB* rgb = reinterpret_cast<TRGB*>(row);
  std::reverse(rgb, rgb + w);
  if (alpha != nullptr) std::reverse(alpha, alpha + w);
}

void FillParams(const THeader& h, const TLayout& l, const TPalette& pal, const std::string& id,
                TIOParamsVals& params) {
  params.Width = params.OriginalWidth = h.Width;
  params.Height = params.OriginalHeight = h.Height;
  params.SetDpiX(IEDefaultDpi().X);  // the format stores no resolution
  params.SetDpiY(IEDefaultDpi().Y);
  params.SetImageCount(1);
  switch (l.Kind) {
    case TPixelKind::Bits:
      params.BitsPerSample = 1, params.SamplesPerPixel = 1;
      break;
    case TPixelKind::Index4:
      params.BitsPerSample = 4, params.SamplesPerPixel = 1;
      break;
    case TPixelKind::Index8:
    case TPixelKind::Gray8:
      params.BitsPerSample = 8, params.SamplesPerPixel = 1;
      break;
    case TPixelKind::GrayAlpha16:
      params.BitsPerSample = 8, params.SamplesPerPixel = 2;
      break;
    case TPixelKind::RGB555:
      params.BitsPerSample = 5, params.SamplesPerPixel = 3;
      break;
    case TPixelKind::BGR24:
      params.BitsPerSample = 8, params.SamplesPerPixel = 3;
      break;
    case TPixelKind::BGRA32:
      params.BitsPerSample = 8, params.SamplesPerPixel = 4;
      break;
  }
  params.FreeColorMap();
  // Only the entries the file defines are copied, starting at MapFirst.
  if (l.UsesMap)
    params.ColorMap.assign(pal.Colors.begin() + h.MapFirst, pal.Colors.begin() + h.MapFirst + h.MapLength);
  params.TGA_XPos = h.XOrigin;
  params.TGA_YPos = h.YOrigin;
  params.TGA_Compressed = h.Compressed();
  params.TGA_Descriptor = id;
  params.TGA_GrayLevel = l.Kind == TPixelKind::Gray8 || l.Kind == TPixelKind::GrayAlpha16;
  // The extension fields are marked too, since IEReadTGA has already set them through
  // ReadExtension.
  for (const char* field :
       {"TGA_XPos", "TGA_YPos", "TGA_Compressed", "TGA_Descriptor", "TGA_Author", "TGA_ImageName", "TGA_Date",
        "TGA_Background", "TGA_AspectRatio", "TGA_Gamma", "TGA_GrayLevel"})
    params.MarkFilled(field);
}

}  // namespace

// Checks only the header, so a file can pass here and still be refused by ChooseLayout or a later
// length check.
bool IETryTGA(const uint8_t* data, size_t size) {
  THeader h;
  std::string ignored;
  return tga::DecodeHeader(data, size, h) && tga::CheckHeader(h, ignored);
}

void IEReadTGA(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
               TProgressRec& progress) {
  // This runs first, so the extension values are set even when reading fails afterwards.
  tga::ReadExtension(data, size, params);
  THeader h;
  std::string error;
  if (!tga::DecodeHeader(data, size, h)) {
    progress.Fail("file shorter than the TGA header");
    return;
  }
  TLayout l;
  if (!tga::CheckHeader(h, error) || !ChooseLayout(h, l, error)) {
    progress.Fail(error);
    return;
  }
  if (!ImageSizeAllowed(h.Width, h.Height)) {
    progress.Fail("image size too large");
    return;
  }

  size_t pos = tga::kHeaderSize;
  // DecodeHeader succeeded, so size is at least kHeaderSize and size - pos cannot wrap.
  if (size - pos < size_t(h.IdLength) + (h.ColorMapType == 1 ? h.MapBytes() : 0)) {
    progress.Fail("file too short for its identification field and colour map");
    return;
  }
  const uint8_t* idField = data + pos;
  // The identification text stops at its first zero byte, or after IdLength bytes when there is
  // none.
  const std::string id(reinterpret_cast<const char*>(idField),
                       std::find(idField, idField + h.IdLength, 0) - idField);
  pos += h.IdLength;
  TPalette pal;
  if (l.UsesMap) ReadPalette(data + pos, h, pal);
  // A colour map is skipped by its size even when the pixels do not use it, for example in a
  // true-colour file.
  if (h.ColorMapType == 1) pos += h.MapBytes();

  // A run-length packet of at least two bytes gives at most 128 units: a file
  // too short for its rows is refused before anything is allocated.
  const uint64_t units = uint64_t(l.RowUnits) * h.Height;
  const uint64_t available = size - pos;
  // For 100 x 100 pixels: uncompressed 24-bit needs 30000 bytes, while compressed the 10000 units
  // need at least 79 bytes, since 78 x 128 is only 9984.
  if (h.Compressed() ? units > available * tga::kMaxPacket : units * uint64_t(l.UnitBytes) > available) {
    progress.Fail("file too short for its image");
    return;
  }

  FillParams(h, l, pal, id, params);
  const bool bits = l.Kind == TPixelKind::Bits;
  if (!bitmap.Allocate(h.Width, h.Height, bits ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB)) {
    progress.Fail("out of memory");
    return;
  }
  TIEBitmap* alpha = nullptr;
  if (l.HasAlpha) {
    alpha = bitmap.AlphaChannel();
    // An alpha bitmap that is missing or of another size is treated as a failed allocation.
    if (alpha == nullptr || alpha->Width() != bitmap.Width() || alpha->Height() != bitmap.Height()) {
      progress.Fail("out of memory");
      return;
    }
  }

  TRowSource source(data + pos, data + size, l, h.Compressed());
  std::vector<uint8_t> buffer(size_t(l.RowUnits) * size_t(l.UnitBytes));
  uint8_t alphaSeen = 0;
  const int height = h.Height;
  progress.Start(height);
  for (int i = 0; i < height; ++i) {
    // Without the top-to-bottom bit the first stored row is the bottom one: i = 0 fills y = height
    // - 1.
    const int y = h.TopDown() ? i : height - 1 - i;
    uint8_t* row = bitmap.Scanline(y);
    uint8_t* alphaRow = alpha != nullptr ? alpha->Scanline(y) : nullptr;
    // 24-bit rows are stored as the bitmap holds them: decode in place.
    const uint8_t* in = source.Next(l.Kind == TPixelKind::BGR24 ? row : buffer.data());
    if (in == nullptr) {
      progress.Fail("pixel data ends at row " + std::to_string(i) + " of " + std::to_string(height));
      return;
    }
    if (!StoreRow(in, l, pal, h.Width, row, alphaRow, error)) {
      progress.Fail(error);
      return;
    }
    // Mirroring comes after StoreRow, so palette lookup and alpha use stored order, and the alpha
    // row is reversed along with the pixels.
    if (h.RightToLeft()) MirrorRow(row, alphaRow, h.Width, bits);
    if (alphaRow != nullptr)
      for (int x = 0; x < h.Width; ++x) alphaSeen |= alphaRow[x];
    progress.Progress(i + 1);
    if (progress.IsAborting()) return;
  }
  if (alpha != nullptr) {
    // Alpha that is 0 everywhere was never meant as transparency.
    if (alphaSeen == 0) bitmap.RemoveAlphaChannel(false);
    else alpha->SyncFull();
  }
}

}  // namespace murolux
