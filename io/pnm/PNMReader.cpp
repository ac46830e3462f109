/*
 * Decodes a Netpbm image into a TIEBitmap once ParseHeader has accepted its header. IEReadPNM
 * fills the parameters from the header, picks the pixel format, and allocates the bitmap and its
 * alpha channel. It then loads one row at a time: TSampleSource turns each raster form into
 * numbers 0..maxval, and StoreRow scales them into the row's pixels and alpha. Raw 8-bit RGB
 * bypasses the sample buffer and is copied directly. Progress is reported after each row, and an
 * abort stops the load.
 */
#include <bit>
#include <cctype>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/pnm/PNMCodec.h"
#include "io/pnm/PNMFormat.h"

namespace murolux {

namespace {

using pnm::IsSpace;
using pnm::THeader;
using pnm::TTupleType;

// Delivers the raster's samples row by row, in file order, as numbers 0..maxval.
// Bilevel samples come as 1 for white and 0 for black, whatever the form.
class TSampleSource {
 public:
  // Keeps a reference to the header, which must outlive the source.
  TSampleSource(const THeader& h, const uint8_t* data, size_t size)
      : fH(h), fPos(data + h.DataOffset), fEnd(data + size) {}

  // Fills row with Width x Depth samples. PAM (kind 7) and raw P5/P6 share the byte reader.
  bool ReadRow(std::vector<uint16_t>& row, std::string& error) {
    switch (fH.Kind) {
      case 1:
        return ReadPlainBits(row, error);
      case 2:
      case 3:
        return ReadPlainNumbers(row, error);
      case 4:
        return ReadRawBits(row);
      default:
        return ReadRawSamples(row, error);
    }
  }

  // The raw bytes of the next row of n bytes (bounds were checked with the header).
  const uint8_t* TakeRawRow(size_t n) {
    const uint8_t* row = fPos;
    fPos += n;
    return row;
  }

 private:
  // A comment ends at the line break, which is left for the next pass to consume as white space.
  void SkipSpaceAndComments() {
    while (fPos < fEnd) {
      if (IsSpace(*fPos)) {
        ++fPos;
      } else if (*fPos == '#') {
        while (fPos < fEnd && *fPos != '\n' && *fPos != '\r') ++fPos;
      } else {
        break;
      }
    }
  }

  // Plain PBM digits need no separators, so "0110" gives four samples. A PBM 1 means black and is
  // stored as sample 0.
  bool ReadPlainBits(std::vector<uint16_t>& row, std::string& error) {
    for (uint16_t& s : row) {
      SkipSpaceAndComments();
      if (fPos == fEnd || (*fPos != '0' && *fPos != '1')) {
        error = fPos == fEnd ? "truncated pixel data" : "invalid character in pixel data";
        return false;
      }
      s = *fPos++ == '1' ? 0 : 1;
    }
    return true;
  }

  bool ReadPlainNumbers(std::vector<uint16_t>& row, std::string& error) {
    for (uint16_t& s : row) {
      SkipSpaceAndComments();
      if (fPos == fEnd || !std::isdigit(*fPos)) {
        error = fPos == fEnd ? "truncated pixel data" : "invalid character in pixel data";
        return false;
      }
      uint32_t v = 0;
      while (fPos < fEnd && std::isdigit(*fPos)) {
        v = v * 10 + uint32_t(*fPos++ - '0');
        // Testing after each digit keeps v at most 65535 x 10 + 9, so a long digit run cannot
        // overflow uint32_t.
        if (v > uint32_t(fH.MaxVal)) {
          error = "sample above maxval " + std::to_string(fH.MaxVal);
          return false;
        }
      }
      s = uint16_t(v);
    }
    return true;
  }

  bool ReadRawBits(std::vector<uint16_t>& row) {
    const uint8_t* bytes = TakeRawRow((row.size() + 7) / 8);
    // Bits are taken from the most significant end of each byte. The pad bits at a row's end are
    // never read, because each row begins at the next whole byte.
    for (size_t x = 0; x < row.size(); ++x) row[x] = (bytes[x >> 3] & (0x80 >> (x & 7))) ? 0 : 1;
    return true;
  }

  bool ReadRawSamples(std::vector<uint16_t>& row, std::string& error) {
    const bool wide = fH.BytesPerSample() == 2;
    // Sixteen-bit samples are read with the high byte first.
    const uint8_t* bytes = TakeRawRow(row.size() * (wide ? 2 : 1));
    uint16_t highest = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      row[i] = wide ? uint16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]) : bytes[i];
      highest = std::max(highest, row[i]);
    }
    // Checked once per row against maxval. For example, maxval 200 with a byte of 230 fails.
    if (highest > fH.MaxVal) {
      error = "sample above maxval " + std::to_string(fH.MaxVal);
      return false;
    }
    return true;
  }

  const THeader& fH;
  const uint8_t* fPos;
  const uint8_t* fEnd;
};

// Sample scaling from 0..maxval.
struct TScale {
  uint32_t MaxVal;
  uint16_t To16(uint32_t v) const {
    // Rounds to nearest: maxval 1000 and v 500 give (500 x 65535 + 500) / 1000 = 32768. With v and
    // maxval at most 65535, the sum stays below 2^32.
    return MaxVal == 65535 ? uint16_t(v) : uint16_t((v * 65535 + MaxVal / 2) / MaxVal);
  }
  uint8_t To8(uint32_t v) const {
    if (MaxVal == 255) return uint8_t(v);
    // Above 255 the value goes through 16 bits and keeps the high byte, so 32768 becomes 128.
    if (MaxVal > 255) return uint8_t(To16(v) >> 8);
    // For maxval 15 and v 7: (1785 + 7) / 15 = 119.
    return uint8_t((v * 255 + MaxVal / 2) / MaxVal);
  }
};

TIEPixelFormat TargetFormat(const THeader& h, bool native) {
  using enum TIEPixelFormat;
  switch (h.Tuple) {
    case TTupleType::BlackAndWhite:
      return ie1g;
    case TTupleType::Grayscale:
    case TTupleType::GrayscaleAlpha:
      // Without IsNativePixelFormat, gray becomes ie24RGB. With it, a maxval above 255 needs
      // 16-bit samples.
      return !native ? ie24RGB : h.MaxVal > 255 ? ie16g : ie8g;
    default:
      return native && h.MaxVal > 255 ? ie48RGB : ie24RGB;
  }
}

// Stores one row of samples (Depth per pixel) into row y of the bitmap and its alpha.
void StoreRow(const std::vector<uint16_t>& s, const THeader& h, TIEBitmap& bitmap, TIEBitmap* alpha, int y) {
  using enum TIEPixelFormat;
  const TScale scale{uint32_t(h.MaxVal)};
  const int depth = h.Depth();
  // The samples per pixel without the trailing alpha sample: depth 2 gives 1 and depth 4 gives 3.
  const int colourSamples = depth == 2 || depth == 4 ? depth - 1 : depth;
  const int w = bitmap.Width();
  uint8_t* row = bitmap.Scanline(y);
  for (int x = 0; x < w; ++x) {
    const uint16_t* p = &s[size_t(x) * size_t(depth)];
    switch (bitmap.PixelFormat()) {
      case ie1g:
        // White is a set bit, matching sample 1 from TSampleSource. The bit is both set and
        // cleared, so every bit of the row is written.
        if (p[0] != 0) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
        break;
      case ie8g:
        row[x] = scale.To8(p[0]);
        break;
      case ie16g:
        reinterpret_cast<uint16_t*>(row)[x] = scale.To16(p[0]);
        break;
      case ie48RGB:
        reinterpret_cast<TRGB48*>(row)[x] = TRGB48{scale.To16(p[0]), scale.To16(p[1]), scale.To16(p[2])};
        break;
      default:  // ie24RGB
        if (colourSamples == 1) {
          uint8_t g = scale.To8(p[0]);
          reinterpret_cast<TRGB*>(row)[x] = TRGB{g, g, g};
        } else {
          // The samples go in reverse order, the same red-blue swap as the raw fast path in
          // IEReadPNM.
          reinterpret_cast<TRGB*>(row)[x] = TRGB{scale.To8(p[2]), scale.To8(p[1]), scale.To8(p[0])};
        }
        break;
    }
    // Alpha is the last sample of each pixel and is scaled to 8 bits whatever the image format.
    if (alpha != nullptr) alpha->Scanline(y)[x] = scale.To8(p[depth - 1]);
  }
}

void FillParams(const THeader& h, TIOParamsVals& params) {
  params.Width = params.OriginalWidth = int32_t(h.Width);
  params.Height = params.OriginalHeight = int32_t(h.Height);
  // The bits needed for maxval: 255 gives 8, 1000 gives 10 and 1 gives 1.
  params.BitsPerSample = std::bit_width(unsigned(h.MaxVal));
  params.SamplesPerPixel = h.Depth();
  params.SetImageCount(1);
  params.SetDpiX(IEDefaultDpi().X);  // the format stores no resolution
  params.SetDpiY(IEDefaultDpi().Y);
  params.PXM_Comments = h.Comments;
  // The field is marked only when the file had comments.
  if (!h.Comments.empty()) params.MarkFilled("PXM_Comments");
}

}  // namespace

bool IETryPNM(const uint8_t* data, size_t size) {
  // P7 must be followed by white space, because its whole first line is discarded. The classic
  // forms also allow a comment right after the digit.
  return size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' &&
         (IsSpace(data[2]) || (data[2] == '#' && data[1] != '7'));
}

void IEReadPNM(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
               TProgressRec& progress) {
  THeader h;
  std::string error;
  if (!pnm::ParseHeader(data, size, h, error)) {
    progress.Fail(error);
    return;
  }
  FillParams(h, params);
  const TIEPixelFormat format = TargetFormat(h, params.IsNativePixelFormat);
  if (!bitmap.Allocate(int(h.Width), int(h.Height), format)) {
    progress.Fail("out of memory");
    return;
  }
  TIEBitmap* alpha = nullptr;
  if (h.Tuple == TTupleType::GrayscaleAlpha || h.Tuple == TTupleType::RGBAlpha) {
    // The alpha channel must match the bitmap's size. Anything else is treated as an allocation
    // failure.
    alpha = bitmap.AlphaChannel();
    if (alpha == nullptr || alpha->Width() != bitmap.Width() || alpha->Height() != bitmap.Height()) {
      progress.Fail("out of memory");
      return;
    }
  }

  TSampleSource source(h, data, size);
  // Only raw P6 with maxval 255 going to ie24RGB qualifies, since there each sample maps one to
  // one onto a byte.
  const bool rawRGB8 = h.Kind == 6 && h.MaxVal == 255 && format == TIEPixelFormat::ie24RGB;
  // Sized to one row and reused for every row. It stays empty on the fast path.
  std::vector<uint16_t> samples(rawRGB8 ? 0 : size_t(h.Width) * size_t(h.Depth()));
  progress.Start(int(h.Height));
  for (int y = 0; y < int(h.Height); ++y) {
    if (rawRGB8) {
      // The common case, without the sample buffer: swap red and blue.
      const uint8_t* in = source.TakeRawRow(size_t(h.Width) * 3);
      TRGB* out = reinterpret_cast<TRGB*>(bitmap.Scanline(y));
      for (int x = 0; x < int(h.Width); ++x, in += 3) out[x] = TRGB{in[2], in[1], in[0]};
    } else {
      if (!source.ReadRow(samples, error)) {
        progress.Fail(error);
        return;
      }
      StoreRow(samples, h, bitmap, alpha, y);
    }
    progress.Progress(y + 1);
    // Checked after each row, so an abort leaves the rows read so far in the bitmap.
    if (progress.IsAborting()) return;
  }
  // Called once, after every row has been stored.
  if (alpha != nullptr) alpha->SyncFull();
}

}  // namespace murolux
