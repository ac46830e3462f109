/*
 * Writes an image as a BMP file. IEWriteBMP picks the bit depth and header kind from the params,
 * then takes one of two paths: WriteDirect stores 24- or 32-bit rows, or an index source (the
 * image's own palette, the quantizer, a two-colour scan or a 1-bit image) feeds WriteIndexed,
 * which packs or run-length codes the rows. Both paths hand rows over bottom row first.
 * BuildHeaders needs the pixel byte count up front, so RLE data are coded in full before anything
 * is written, while stored rows stream out after the headers. For palette images the palette
 * written is also copied into params.ColorMap.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/WriterConversions.h"
#include "io/bmp/BmpCodec.h"
#include "io/bmp/BmpFormat.h"
#include "io/bmp/BmpRle.h"
#include "proc/TIEQuantizer.h"

namespace murolux {

namespace {

// Explicit 1 or 4 bits per sample win; otherwise one sample gives 8 bits and anything else gives
// 24, or 32 when the image has an alpha channel (for example 8 bits with 3 samples gives 24).
int BitCountFor(const TIEBitmap& bitmap, const TIOParamsVals& params) {
  if (params.BitsPerSample == 1) return 1;
  if (params.BitsPerSample == 4) return 4;
  if (params.SamplesPerPixel == 1) return 8;
  return bitmap.HasAlphaChannel() ? 32 : 24;
}

// The rows of an image as palette indexes (one per byte), with their palette.
class TIndexSource {
 public:
  virtual ~TIndexSource() = default;
  virtual void Row(int y, uint8_t* idx) const = 0;
  std::vector<TRGB> Palette;
};

// An ie8p image whose indexes all fit: its own palette and indexes.
class TPaletteIndexes : public TIndexSource {
 public:
  TPaletteIndexes(const TIEBitmap& bitmap, int colours) : fBitmap(bitmap) {
    Palette.resize(size_t(colours));
    // Entries past the bitmap's own palette length keep the default TRGB value.
    for (int i = 0; i < colours && i < bitmap.PaletteLength(); ++i) Palette[size_t(i)] = bitmap.Palette(i);
  }
  static bool Fits(const TIEBitmap& bitmap, int colours) {
    if (bitmap.PixelFormat() != TIEPixelFormat::ie8p) return false;
    for (int y = 0; y < bitmap.Height(); ++y) {
      const uint8_t* row = bitmap.Scanline(y);
      // An index at or above colours (say 16 for a 4-bit file) cannot be stored as is, so the
      // image goes to the quantizer instead; Width is above 0 here because empty images are
      // refused before this is called.
      if (*std::max_element(row, row + bitmap.Width()) >= colours) return false;
    }
    return true;
  }
  void Row(int y, uint8_t* idx) const override { std::memcpy(idx, fBitmap.Scanline(y), size_t(fBitmap.Width())); }

 private:
  const TIEBitmap& fBitmap;
};

// An ie24RGB image reduced by the quantizer.
class TQuantizedIndexes : public TIndexSource {
 public:
  TQuantizedIndexes(const TIEBitmap& rgb, int colours) : fBitmap(rgb) {
    Palette.resize(size_t(colours));
    fQuantizer = std::make_unique<TIEQuantizer>(rgb, Palette.data(), colours);
  }
  void Row(int y, uint8_t* idx) const override {
    const TRGB* row = reinterpret_cast<const TRGB*>(fBitmap.Scanline(y));
    // Clamping into 0..colours-1 keeps every index within the bits PackIndexes gives it.
    const int top = int(Palette.size()) - 1;
    for (int x = 0; x < fBitmap.Width(); ++x)
      idx[x] = uint8_t(std::clamp(fQuantizer->PaletteIndexOf(row[x]), 0, top));
  }

 private:
  const TIEBitmap& fBitmap;
  std::unique_ptr<TIEQuantizer> fQuantizer;
};

// A picture of at most two colours: the first met is 0, the other 1.
class TTwoColourIndexes : public TIndexSource {
 public:
  explicit TTwoColourIndexes(const TIEBitmap& bitmap) : fBitmap(bitmap) {}
  // False when the picture has more than two colours.
  bool Collect() {
    for (int y = 0; y < fBitmap.Height(); ++y)
      for (int x = 0; x < fBitmap.Width(); ++x) {
        const TRGB c = fBitmap.PixelRGB(x, y);
        if (std::find(Palette.begin(), Palette.end(), c) != Palette.end()) continue;
        // A third distinct colour means the picture needs more than one bit.
        if (Palette.size() == 2) return false;
        Palette.push_back(c);
      }
    // A one-colour picture still gets a two-entry palette, the size a 1-bit file holds; Row then
    // writes only 0.
    if (Palette.size() == 1) Palette.push_back(Palette[0]);
    return true;
  }
  void Row(int y, uint8_t* idx) const override {
    // Any pixel unequal to the first colour becomes 1, which Collect has shown is the second
    // colour.
    for (int x = 0; x < fBitmap.Width(); ++x) idx[x] = fBitmap.PixelRGB(x, y) == Palette[0] ? 0 : 1;
  }

 private:
  const TIEBitmap& fBitmap;
};

// An ie1g image: black 0, white 1, as stored.
class TBitIndexes : public TIndexSource {
 public:
  explicit TBitIndexes(const TIEBitmap& bitmap) : fBitmap(bitmap) {
    Palette = {TRGB{0, 0, 0}, TRGB{255, 255, 255}};
  }
  void Row(int y, uint8_t* idx) const override {
    for (int x = 0; x < fBitmap.Width(); ++x) idx[x] = fBitmap.PixelBit(x, y) ? 1 : 0;
  }

 private:
  const TIEBitmap& fBitmap;
};

void PackIndexes(const uint8_t* idx, int width, int bits, uint8_t* out) {
  const int perByte = 8 / bits;
  // The bits are ORed in, so the packed bytes are cleared first; padding bytes past them keep the
  // zeros the row buffer was created with.
  std::memset(out, 0, (size_t(width) * size_t(bits) + 7) / 8);
  // Pixels fill each byte from its high bits down. With 4 bits, perByte is 2: x = 0 shifts by 4
  // (high nibble) and x = 1 by 0. With 1 bit, x = 0 lands in bit 7. Each index must be below
  // 2^bits or it spills into its neighbour.
  for (int x = 0; x < width; ++x) out[x / perByte] |= uint8_t(idx[x] << (8 - bits * (x % perByte + 1)));
}

struct THeaderFields {
  int BitCount = 24;
  bool Core = false;
  uint32_t InfoSize = bmp::kInfoHeaderSize;
  uint32_t Compression = 0;
  const std::vector<TRGB>* Palette = nullptr;
};

// The file header, bitmap header and palette; empty when the file would pass
// the 4 GB its size fields can count.
std::vector<uint8_t> BuildHeaders(const TIEBitmap& bitmap, const TIOParamsVals& params, const THeaderFields& f,
                                  size_t pixelBytes) {
  // OS/2 1.x palettes use 3-byte entries, the others 4, the fourth left at 0 from the vector's
  // initialisation.
  const size_t entry = f.Core ? 3 : 4;
  const size_t colours = f.Palette != nullptr ? f.Palette->size() : 0;
  const size_t offset = bmp::kFileHeaderSize + f.InfoSize + colours * entry;
  // Both size fields are 32 bits; an empty result tells WriteHeaders to fail.
  if (offset + pixelBytes > UINT32_MAX) return {};
  std::vector<uint8_t> h(offset, 0);
  h[0] = 'B';
  h[1] = 'M';
  // Bytes 2 and 10 of the file header hold the total file size and the offset of the pixel data.
  PutLE32(&h[2], uint32_t(offset + pixelBytes));
  PutLE32(&h[10], uint32_t(offset));
  uint8_t* info = &h[bmp::kFileHeaderSize];
  PutLE32(info, f.InfoSize);
  if (f.Core) {
    PutLE16(info + 4, uint32_t(bitmap.Width()));
    PutLE16(info + 6, uint32_t(bitmap.Height()));
    PutLE16(info + 8, 1);
    PutLE16(info + 10, uint32_t(f.BitCount));
  } else {
    PutLE32(info + 4, uint32_t(bitmap.Width()));
    PutLE32(info + 8, uint32_t(bitmap.Height()));
    PutLE16(info + 12, 1);
    PutLE16(info + 14, uint32_t(f.BitCount));
    PutLE32(info + 16, f.Compression);
    PutLE32(info + 20, uint32_t(pixelBytes));
    // The header counts pixels per metre: 96 dpi / 2.54 * 100 is about 3779.5.
    PutLE32(info + 24, uint32_t(RoundClamp(params.DpiX() / 2.54 * 100, INT32_MIN, INT32_MAX)));
    PutLE32(info + 28, uint32_t(RoundClamp(params.DpiY() / 2.54 * 100, INT32_MIN, INT32_MAX)));
    PutLE32(info + 32, uint32_t(colours));
    // The shift is taken modulo 32, so 24 bits gives 1 << 24 and 32 bits gives 1.
    PutLE32(info + 36, uint32_t(1) << (f.BitCount % 32));
  }
  uint8_t* p = info + f.InfoSize;
  for (size_t i = 0; i < colours; ++i, p += entry) {
    const TRGB c = (*f.Palette)[i];
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
  return h;
}

// True when the stream is still good after the write.
bool Write(std::ostream& out, const uint8_t* data, size_t n) {
  return bool(out.write(reinterpret_cast<const char*>(data), std::streamsize(n)));
}

// Empty headers only come from BuildHeaders when the file would be too large.
bool WriteHeaders(std::ostream& out, const std::vector<uint8_t>& headers, TProgressRec& progress) {
  if (headers.empty()) {
    progress.Fail("the image is too large for a BMP file");
    return false;
  }
  return Write(out, headers.data(), headers.size());
}

// Palette images (1, 4, 8 bits), stored or run-length coded, bottom row first.
void WriteIndexed(std::ostream& out, const TIEBitmap& bitmap, const TIndexSource& source,
                  const TIOParamsVals& params, THeaderFields f, bool rle, TProgressRec& progress) {
  const int w = bitmap.Width(), h = bitmap.Height();
  f.Palette = &source.Palette;
  std::vector<uint8_t> idx(static_cast<size_t>(w));
  progress.Start(h);
  if (rle) {
    // BMP compression 2 is RLE4 and 1 is RLE8.
    f.Compression = f.BitCount == 4 ? 2 : 1;
    std::vector<uint8_t> data;
    // All rows are coded into memory first because the header must state the coded size; an abort
    // returns before anything is written.
    for (int i = 0; i < h; ++i) {
      source.Row(h - 1 - i, idx.data());
      bmp::EncodeRleRow(idx.data(), w, f.BitCount == 4, data);
      progress.Progress(i + 1);
      if (progress.IsAborting()) return;
    }
    // The 0, 1 pair ends the bitmap after the last row's end-of-line pair.
    data.push_back(0);
    data.push_back(1);
    if (WriteHeaders(out, BuildHeaders(bitmap, params, f, data.size()), progress))
      Write(out, data.data(), data.size());
    return;
  }
  // Stored rows are padded to a multiple of 32 bits: 3 pixels at 24 bits is 9 bytes, stored as 12.
  const size_t rowBytes = size_t(*CheckedRowLen(w, f.BitCount, 32));
  if (!WriteHeaders(out, BuildHeaders(bitmap, params, f, rowBytes * size_t(h)), progress)) return;
  std::vector<uint8_t> row(rowBytes, 0);
  for (int i = 0; i < h; ++i) {
    // At 8 bits an index is a byte, so the source fills the output row directly.
    if (f.BitCount == 8) {
      source.Row(h - 1 - i, row.data());
    } else {
      source.Row(h - 1 - i, idx.data());
      PackIndexes(idx.data(), w, f.BitCount, row.data());
    }
    if (!Write(out, row.data(), rowBytes)) return;
    progress.Progress(i + 1);
    if (progress.IsAborting()) return;
  }
}

// 24 bits, or 32 with the alpha channel (255 unless transparency is kept).
void WriteDirect(std::ostream& out, const TIEBitmap& rgb, const TIEBitmap* alpha, const TIOParamsVals& params,
                 const THeaderFields& f, TProgressRec& progress) {
  const int w = rgb.Width(), h = rgb.Height();
  const size_t rowBytes = size_t(*CheckedRowLen(w, f.BitCount, 32));
  if (!WriteHeaders(out, BuildHeaders(rgb, params, f, rowBytes * size_t(h)), progress)) return;
  std::vector<uint8_t> row(rowBytes, 0);
  progress.Start(h);
  for (int i = 0; i < h; ++i) {
    const int y = h - 1 - i;
    const uint8_t* src = rgb.Scanline(y);
    if (f.BitCount == 24) {
      std::memcpy(row.data(), src, size_t(w) * 3);
    } else {
      // Stored alpha is written only when the image has an alpha channel and
      // BMP_HandleTransparency is set; every other pixel gets 255.
      const uint8_t* a = alpha != nullptr && params.BMP_HandleTransparency ? alpha->Scanline(y) : nullptr;
      uint8_t* p = row.data();
      for (int x = 0; x < w; ++x, p += 4, src += 3) {
        p[0] = src[0];
        p[1] = src[1];
        p[2] = src[2];
        p[3] = a != nullptr ? a[x] : 255;
      }
    }
    if (!Write(out, row.data(), rowBytes)) return;
    progress.Progress(i + 1);
    if (progress.IsAborting()) return;
  }
}

}  // namespace

void IEWriteBMP(std::ostream& out, TIEBitmap& source, TIOParamsVals& params, TProgressRec& progress) {
  using enum TIEPixelFormat;
  if (source.IsEmpty()) {
    progress.Fail("the image is empty");
    return;
  }
  THeaderFields f;
  f.BitCount = BitCountFor(source, params);
  f.Core = params.BMP_Version == TIOBMPVersion::ioBMP_BMOS2V1;
  // OS/2 1.x takes the core header, OS/2 2.x its own size, and every other version the info
  // header.
  f.InfoSize = f.Core                                               ? bmp::kCoreHeaderSize
               : params.BMP_Version == TIOBMPVersion::ioBMP_BMOS2V2 ? bmp::kOS2V2HeaderSize
                                                                    : bmp::kInfoHeaderSize;
  // The core header stores width and height in 16 bits.
  if (f.Core && (source.Width() > 0xFFFF || source.Height() > 0xFFFF)) {
    progress.Fail("an OS/2 1.x header holds at most 65535 x 65535 pixels");
    return;
  }
  // RLE is only written for 4 and 8 bits outside the core header; other depths are stored
  // uncompressed even when RLE is asked for.
  const bool rle =
      !f.Core && params.BMP_Compression == TIOBMPCompression::ioBMP_RLE && (f.BitCount == 4 || f.BitCount == 8);

  std::unique_ptr<TIEBitmap> converted;
  // Returns the source itself when it already has the format, else a copy held in converted so the
  // pointer stays valid until this function returns; null after reporting failure.
  const auto convert = [&](TIEPixelFormat format) -> const TIEBitmap* {
    if (source.PixelFormat() == format) return &source;
    converted = ConvertedCopy(source, format);
    if (!converted) progress.Fail("cannot convert the image for writing");
    return converted.get();
  };

  if (f.BitCount == 24 || f.BitCount == 32) {
    const TIEBitmap* rgb = convert(ie24RGB);
    // Alpha is taken from the original image, since the converted copy is built from it.
    if (rgb != nullptr) WriteDirect(out, *rgb, source.AlphaChannelIfAny(), params, f, progress);
    return;
  }

  std::unique_ptr<TIndexSource> indexes;
  const int colours = 1 << f.BitCount;
  // A 1-bit image keeps its bits; another picture of at most two colours keeps its own colours;
  // anything else is converted to 1 bit.
  if (f.BitCount == 1) {
    if (source.PixelFormat() == ie1g) {
      indexes = std::make_unique<TBitIndexes>(source);
    } else {
      auto two = std::make_unique<TTwoColourIndexes>(source);
      if (two->Collect()) {
        indexes = std::move(two);
      } else {
        const TIEBitmap* bits = convert(ie1g);
        if (bits == nullptr) return;
        indexes = std::make_unique<TBitIndexes>(*bits);
      }
    }
  } else if (TPaletteIndexes::Fits(source, colours)) {
    indexes = std::make_unique<TPaletteIndexes>(source, colours);
  } else {
    const TIEBitmap* rgb = convert(ie24RGB);
    if (rgb == nullptr) return;
    indexes = std::make_unique<TQuantizedIndexes>(*rgb, colours);
  }
  // The written palette is reported back through the params.
  params.ColorMap = indexes->Palette;
  WriteIndexed(out, source, *indexes, params, f, rle, progress);
}

}  // namespace murolux
