/*
 * Decodes a BMP file into a bitmap. The parsed header picks the bitmap's pixel format and fills
 * the parameters. Rows are then decoded straight from the stored raster or through the run-length
 * decoder, and each row goes to a TRowStore, which converts it to the bitmap's layout, flips
 * bottom-up files and records whether the alpha values vary. Failures reach the progress record as
 * a reason, and an abort stops decoding without an error.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/bmp/BmpCodec.h"
#include "io/bmp/BmpFormat.h"
#include "io/bmp/BmpRle.h"

namespace murolux {

namespace {

using bmp::TEncoding;
using bmp::THeader;

constexpr TRGB kBlack{0, 0, 0};
constexpr TRGB kWhite{255, 255, 255};

// One channel of a bit-field pixel, scaled to 0..255 as (v * 255 / max) rounded.
class TChannel {
 public:
  // Example: mask 0x7C00 gives shift 10 and max 31, and a field value of 16 scales to
  // (16*255+15)/31 = 132. Masks of up to 16 bits get a lookup table; wider ones are scaled on each
  // call.
  explicit TChannel(uint32_t mask)
      : fMask(mask), fShift(mask != 0 ? std::countr_zero(mask) : 0), fMax(mask != 0 ? mask >> fShift : 0) {
    if (fMax != 0 && fMax <= 0xFFFF) {
      fTable.resize(size_t(fMax) + 1);
      for (uint32_t v = 0; v <= fMax; ++v) fTable[v] = Scale(v);
    }
  }

  uint8_t Of(uint32_t pixel) const {
    const uint32_t v = (pixel & fMask) >> fShift;
    return fTable.empty() ? Scale(v) : fTable[v];
  }

 private:
  // Adding fMax / 2 before the division rounds to the nearest value instead of down.
  uint8_t Scale(uint32_t v) const { return uint8_t((uint64_t(v) * 255 + fMax / 2) / fMax); }

  uint32_t fMask;
  int fShift;
  uint32_t fMax;
  std::vector<uint8_t> fTable;
};

// Writes decoded rows into the bitmap (and its alpha channel), whatever the
// file's layout.
class TRowStore {
 public:
  TRowStore(const THeader& h, TIEBitmap& bitmap, TIEBitmap* alpha)
      : fH(h),
        fBitmap(bitmap),
        fAlpha(alpha),
        fRed(h.Masks[0]),
        fGreen(h.Masks[1]),
        fBlue(h.Masks[2]),
        fAlphaChannel(h.Masks[3]) {
    for (size_t i = 0; i < h.Palette.size(); ++i) fLut[i] = h.Palette[i];
    // A black-and-white file whose colour 0 is white is stored inverted, so that bit 0 in the
    // bitmap is black whichever order the file's palette has.
    fInvert = bitmap.PixelFormat() == TIEPixelFormat::ie1g && h.Palette[0] == kWhite;
    // Only uncompressed palette files need the unpack buffer; run-length rows already arrive as
    // one index per byte.
    if (h.Indexed() && h.Encoding == TEncoding::Rgb) fIndexes.resize(size_t(h.Width));
  }

  // Files are bottom-up unless the height was negative: with height 4, file row 0 lands in bitmap
  // row 3.
  int BitmapRow(int fileRow) const { return fH.TopDown ? fileRow : fH.Height - 1 - fileRow; }

  // One stored row of an uncompressed file.
  bool PutStored(int fileRow, const uint8_t* src, std::string& error) {
    const int y = BitmapRow(fileRow);
    if (fH.Indexed()) {
      if (fBitmap.PixelFormat() == TIEPixelFormat::ie1g) {
        uint8_t* row = fBitmap.Scanline(y);
        // 1-bit rows are copied byte for byte, inverted when needed, without unpacking; the
        // (Width+7)/8 bytes include the unused bits of the last byte.
        const size_t n = (size_t(fH.Width) + 7) / 8;
        if (fInvert) {
          for (size_t i = 0; i < n; ++i) row[i] = uint8_t(~src[i]);
        } else {
          std::memcpy(row, src, n);
        }
        return true;
      }
      if (fH.BitCount == 8) return PutIndexes(y, src, error);
      Unpack(src);
      return PutIndexes(y, fIndexes.data(), error);
    }
    PutDirect(y, src);
    return true;
  }

  // One row of indexes, one per byte, into an ie8p or ie24RGB bitmap.
  bool PutIndexes(int y, const uint8_t* idx, std::string& error) {
    const int w = fH.Width;
    uint8_t* row = fBitmap.Scanline(y);
    uint8_t highest = 0;
    switch (fBitmap.PixelFormat()) {
      case TIEPixelFormat::ie8p:
        std::memcpy(row, idx, size_t(w));
        highest = *std::max_element(idx, idx + w);
        break;
      default: {  // ie24RGB
        TRGB* out = reinterpret_cast<TRGB*>(row);
        for (int x = 0; x < w; ++x) {
          highest = std::max(highest, idx[x]);
          // fLut has 256 entries, so any 8-bit index can be looked up before the check below.
          out[x] = fLut[idx[x]];
        }
        break;
      }
    }
    // The check runs only after the row is written, against the colours the file defined, which
    // can be fewer than 2^BitCount; one out-of-range index fails the whole image.
    if (highest >= fH.Palette.size()) {
      error = "a pixel uses colour " + std::to_string(highest) + " of a " + std::to_string(fH.Palette.size()) +
              "-colour table";
      return false;
    }
    return true;
  }

  // One row of blue, green, red triplets (RLE24).
  void PutTriplets(int y, const uint8_t* src) { std::memcpy(fBitmap.Scanline(y), src, size_t(fH.Width) * 3); }

  // Pixels that run-length codes skipped show black; palette images keep index 0.
  void BlackenUndefined(int y, const uint8_t* defined) {
    // Palette bitmaps keep index 0 for skipped pixels, since the decoder hands them over as zero
    // bytes.
    if (fBitmap.PixelFormat() != TIEPixelFormat::ie24RGB) return;
    TRGB* row = reinterpret_cast<TRGB*>(fBitmap.Scanline(y));
    for (int x = 0; x < fH.Width; ++x)
      if (defined[x] == 0) row[x] = kBlack;
  }

  // False when every alpha value was 0 or every one 255: then the alpha says nothing.
  bool AlphaMeansSomething() const { return fAlphaLow != 0 && fAlphaHigh != 0; }

 private:
  void Unpack(const uint8_t* src) {
    const int bits = fH.BitCount;
    const int perByte = 8 / bits;
    const uint8_t mask = uint8_t((1 << bits) - 1);
    for (int x = 0; x < fH.Width; ++x) {
      // Pixels are packed from the high bits down: with 4 bits, x = 3 is the low nibble of byte 1
      // (shift 8 - 4*2 = 0).
      const int shift = 8 - bits * (x % perByte + 1);
      fIndexes[size_t(x)] = uint8_t(src[x / perByte] >> shift) & mask;
    }
  }

  void PutDirect(int y, const uint8_t* src) {
    const int w = fH.Width;
    uint8_t* row = fBitmap.Scanline(y);
    uint8_t* a = fAlpha != nullptr ? fAlpha->Scanline(y) : nullptr;
    if (fH.BitCount == 24) {
      std::memcpy(row, src, size_t(w) * 3);
    } else if (fH.Encoding == TEncoding::Rgb) {  // 32 bits: blue, green, red, fourth byte
      // The fourth byte is stored as alpha only when an alpha channel was allocated.
      for (int x = 0; x < w; ++x, src += 4, row += 3) {
        row[0] = src[0];
        row[1] = src[1];
        row[2] = src[2];
        if (a != nullptr) a[x] = src[3];
      }
    } else {
      TRGB* out = reinterpret_cast<TRGB*>(row);
      for (int x = 0; x < w; ++x) {
        const uint32_t p = fH.BitCount == 16 ? GetLE16(src + 2 * x) : GetLE32(src + 4 * x);
        out[x] = TRGB{fBlue.Of(p), fGreen.Of(p), fRed.Of(p)};
        if (a != nullptr) a[x] = fAlphaChannel.Of(p);
      }
    }
    if (a != nullptr)
      for (int x = 0; x < w; ++x) {
        fAlphaLow |= a[x] != 0;
        fAlphaHigh |= a[x] != 255;
      }
  }

  const THeader& fH;
  TIEBitmap& fBitmap;
  TIEBitmap* fAlpha;
  std::array<TRGB, 256> fLut{};
  bool fInvert = false;
  std::vector<uint8_t> fIndexes;
  TChannel fRed, fGreen, fBlue, fAlphaChannel;
  bool fAlphaLow = false;   // some alpha is not 0
  bool fAlphaHigh = false;  // some alpha is not 255
};

bool IsBlackAndWhite(const std::vector<TRGB>& palette) {
  return palette.size() == 2 &&
         ((palette[0] == kBlack && palette[1] == kWhite) || (palette[0] == kWhite && palette[1] == kBlack));
}

TIEPixelFormat TargetFormat(const THeader& h, bool native) {
  using enum TIEPixelFormat;
  if (!h.Indexed()) return ie24RGB;
  if (h.BitCount == 1 && IsBlackAndWhite(h.Palette)) return ie1g;
  return native ? ie8p : ie24RGB;
}

// A declared alpha mask says what the channel is, so its alpha is kept
// (ImageMagick writes every RGBA image that way). The fourth byte of plain
// 32-bit pixels is often left unset by writers, so it counts only when asked.
bool KeepsAlpha(const THeader& h, bool handleTransparency) {
  if (h.Encoding == TEncoding::BitFields) return h.Masks[3] != 0;
  return handleTransparency && h.Encoding == TEncoding::Rgb && h.BitCount == 32;
}

int32_t DpiOf(int32_t pelsPerMeter, int32_t fallback) {
  // Example: 3780 pixels per metre gives 37.8 * 2.54 = 96.012, rounded to 96 dpi; a density of 0,
  // or one that rounds to 0, takes the fallback.
  const int32_t dpi = RoundClamp(pelsPerMeter / 100.0 * 2.54, INT32_MIN, INT32_MAX);
  return dpi != 0 ? dpi : fallback;
}

void FillParams(const uint8_t* data, const THeader& h, TIOParamsVals& params) {
  params.Width = params.OriginalWidth = h.Width;
  params.Height = params.OriginalHeight = h.Height;
  params.SetDpiX(DpiOf(h.XPelsPerMeter, IEDefaultDpi().X));
  params.SetDpiY(DpiOf(h.YPelsPerMeter, IEDefaultDpi().Y));
  params.SetImageCount(1);
  switch (h.BitCount) {
    case 16:
      // 16-bit files report 5 bits per sample whatever widths their masks give.
      params.BitsPerSample = 5, params.SamplesPerPixel = 3;
      break;
    case 24:
      params.BitsPerSample = 8, params.SamplesPerPixel = 3;
      break;
    case 32:
      params.BitsPerSample = 8, params.SamplesPerPixel = 4;
      break;
    default:
      params.BitsPerSample = h.BitCount, params.SamplesPerPixel = 1;
      break;
  }
  params.ColorMap = h.Palette;
  params.BMP_Version = h.Version;
  params.BMP_Compression =
      h.Encoding == TEncoding::Rle4 || h.Encoding == TEncoding::Rle8 || h.Encoding == TEncoding::Rle24
          ? TIOBMPCompression::ioBMP_RLE
          : TIOBMPCompression::ioBMP_UNCOMPRESSED;
  params.MarkFilled("BMP_Version");
  params.MarkFilled("BMP_Compression");
  if (h.ProfileSize != 0) {
    // ParseHeader has already checked that the profile lies inside the data.
    params.InputICCProfile.assign(data + h.ProfileOffset, data + h.ProfileOffset + h.ProfileSize);
    params.MarkFilled("InputICCProfile");
  }
}

bool DecodeStored(const uint8_t* data, const THeader& h, TRowStore& store, TProgressRec& progress,
                  std::string& error) {
  const uint8_t* src = data + h.PixelOffset;
  // ParseHeader has checked that every row, up to the last one's unpadded length, lies inside the
  // data.
  for (int i = 0; i < h.Height; ++i, src += h.RowBytes) {
    if (!store.PutStored(i, src, error)) return false;
    progress.Progress(i + 1);
    // An abort ends decoding early but counts as success; rows not yet reached are left untouched.
    if (progress.IsAborting()) return true;
  }
  return true;
}

bool DecodeCompressed(const uint8_t* data, size_t size, const THeader& h, TRowStore& store, TProgressRec& progress,
                      std::string& error) {
  // PutIndexes errors are kept apart because the decoder sees only the false return from the
  // callback and gives no reason of its own for it.
  std::string rowError;
  const bool ok = bmp::DecodeRle(
      data + h.PixelOffset, size - h.PixelOffset, h.Encoding, h.Width, h.Height,
      [&](int fileRow, const uint8_t* pixels, const uint8_t* defined) {
        const int y = store.BitmapRow(fileRow);
        if (h.Encoding == TEncoding::Rle24) store.PutTriplets(y, pixels);
        else if (!store.PutIndexes(y, pixels, rowError)) return false;
        if (defined != nullptr) store.BlackenUndefined(y, defined);
        progress.Progress(fileRow + 1);
        return !progress.IsAborting();
      },
      error);
  if (!rowError.empty()) error = rowError;
  // The decoder also returns false when the callback stops it for an abort, and that case is not a
  // failure.
  return ok || progress.IsAborting();
}

}  // namespace

bool IETryBMP(const uint8_t* data, size_t size) {
  // 18 bytes cover the file header and the 4-byte header size; the accepted sizes are those the
  // header parser accepts.
  if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t hs = GetLE32(data + 14);
  return hs == 12 || (hs >= 16 && hs <= 64) || hs == 108 || hs == 124;
}

void IEReadBMP(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
               TProgressRec& progress) {
  THeader h;
  std::string error;
  if (!bmp::ParseHeader(data, size, params.IsResource, h, error)) {
    progress.Fail(error);
    return;
  }
  FillParams(data, h, params);
  // Example: an 8-bit palette file loads as ie8p with IsNativePixelFormat and as ie24RGB without
  // it.
  const TIEPixelFormat format = TargetFormat(h, params.IsNativePixelFormat);
  if (!bitmap.Allocate(h.Width, h.Height, format)) {
    progress.Fail("out of memory");
    return;
  }
  if (format == TIEPixelFormat::ie8p) {
    for (size_t i = 0; i < h.Palette.size(); ++i) bitmap.SetPalette(int(i), h.Palette[i]);
    // The palette used is 2^BitCount even when the file defines fewer colours; PutIndexes rejects
    // pixels that use the missing ones.
    bitmap.SetPaletteUsed(1 << h.BitCount);
  }
  TIEBitmap* alpha = nullptr;
  if (KeepsAlpha(h, params.BMP_HandleTransparency)) {
    alpha = bitmap.AlphaChannel();
    if (alpha == nullptr || alpha->Width() != h.Width || alpha->Height() != h.Height) {
      progress.Fail("out of memory");
      return;
    }
  }

  TRowStore store(h, bitmap, alpha);
  // Progress counts file rows, so each row adds 100 / Height percent.
  progress.Start(h.Height);
  const bool ok = h.Encoding == TEncoding::Rgb || h.Encoding == TEncoding::BitFields
                      ? DecodeStored(data, h, store, progress, error)
                      : DecodeCompressed(data, size, h, store, progress, error);
  if (!ok) {
    progress.Fail(error);
    return;
  }
  if (alpha != nullptr) {
    if (store.AlphaMeansSomething()) alpha->SyncFull();
    else bitmap.RemoveAlphaChannel(false);
  }
}

}  // namespace murolux
