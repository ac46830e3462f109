#include <ostream>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/pnm/PNMCodec.h"
#include "io/pnm/PNMFormat.h"

namespace murolux {

namespace {

using pnm::TTupleType;

// Comments go one per line; a line break inside one would end the header.
void WriteComments(std::ostream& out, const std::vector<std::string>& comments) {
  for (std::string c : comments) {
    for (char& ch : c)
      if (ch == '\n' || ch == '\r') ch = ' ';
    out << "# " << c << '\n';
  }
}

void WriteHeader(std::ostream& out, const TIEBitmap& bitmap, const TIOParamsVals& params, int kind, int maxval,
                 TTupleType tuple) {
  out << 'P' << kind << '\n';
  WriteComments(out, params.PXM_Comments);
  if (kind == 7) {
    out << "WIDTH " << bitmap.Width() << "\nHEIGHT " << bitmap.Height() << "\nDEPTH " << pnm::DepthOf(tuple)
        << "\nMAXVAL " << maxval << "\nTUPLTYPE " << pnm::TupleTypeName(tuple) << "\nENDHDR\n";
    return;
  }
  out << bitmap.Width() << ' ' << bitmap.Height() << '\n';
  if (kind != 4) out << maxval << '\n';
}

void PutSample(uint8_t*& p, uint16_t v, bool wide) {
  if (wide) *p++ = uint8_t(v >> 8);
  *p++ = uint8_t(v);
}

// Encodes row y of an ie1g, ie8g, ie16g, ie24RGB or ie48RGB bitmap.
// packedBits: PBM rows of ie1g, eight pixels a byte with 1 for black; else
// one sample a pixel, 1 (or 255 beside alpha) for white.
void EncodeRow(const TIEBitmap& bitmap, const TIEBitmap* alpha, int y, bool wide, bool packedBits, uint8_t* p) {
  using enum TIEPixelFormat;
  const uint8_t* row = bitmap.Scanline(y);
  const uint8_t* a = alpha != nullptr ? alpha->Scanline(y) : nullptr;
  const int w = bitmap.Width();
  if (packedBits) {
    // PBM: 1 is black, the opposite of ie1g; pad bits stay 0.
    const int bytes = (w + 7) / 8;
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(~row[i]);
    if (w % 8 != 0) p[bytes - 1] &= uint8_t(0xFF00 >> (w % 8));
    return;
  }
  for (int x = 0; x < w; ++x) {
    switch (bitmap.PixelFormat()) {
      case ie1g:
        PutSample(p, (row[x >> 3] & (0x80 >> (x & 7))) ? (a != nullptr ? 255 : 1) : 0, false);
        break;
      case ie8g:
        PutSample(p, row[x], wide);
        break;
      case ie16g:
        PutSample(p, reinterpret_cast<const uint16_t*>(row)[x], wide);
        break;
      case ie48RGB: {
        const TRGB48 c = reinterpret_cast<const TRGB48*>(row)[x];
        PutSample(p, c.r, wide);
        PutSample(p, c.g, wide);
        PutSample(p, c.b, wide);
        break;
      }
      default: {
        const TRGB c = reinterpret_cast<const TRGB*>(row)[x];
        *p++ = c.r;
        *p++ = c.g;
        *p++ = c.b;
        break;
      }
    }
    if (a != nullptr) PutSample(p, wide ? uint16_t(a[x] * 257) : a[x], wide);
  }
}

}  // namespace

void IEWritePNM(std::ostream& out, TIEBitmap& source, TIOParamsVals& params, TProgressRec& progress) {
  using enum TIEPixelFormat;
  if (source.IsEmpty()) {
    progress.Fail("the image is empty");
    return;
  }
  // Formats the file cannot hold directly go out as ie24RGB, leaving the source as it is.
  const TIEPixelFormat f = source.PixelFormat();
  std::unique_ptr<TIEBitmap> converted;
  if (f != ie1g && f != ie8g && f != ie16g && f != ie24RGB && f != ie48RGB) {
    converted = std::make_unique<TIEBitmap>(source);
    converted->SetPixelFormat(ie24RGB);
    // A copy that could not be allocated is empty, though it names the format.
    if (converted->IsEmpty() || converted->PixelFormat() != ie24RGB) {
      progress.Fail("cannot convert the image to RGB");
      return;
    }
  }
  const TIEBitmap& bitmap = converted ? *converted : source;
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  const TIEPixelFormat format = bitmap.PixelFormat();
  const bool wide = format == ie16g || format == ie48RGB;
  const bool gray = format == ie1g || format == ie8g || format == ie16g;
  const int maxval = format == ie1g && alpha == nullptr ? 1 : wide ? 65535 : 255;

  int kind;
  TTupleType tuple;
  if (alpha != nullptr) {
    kind = 7;
    tuple = gray ? TTupleType::GrayscaleAlpha : TTupleType::RGBAlpha;
  } else if (format == ie1g) {
    kind = params.PXM_PAM ? 7 : 4;
    tuple = TTupleType::BlackAndWhite;
  } else {
    kind = params.PXM_PAM ? 7 : gray ? 5 : 6;
    tuple = gray ? TTupleType::Grayscale : TTupleType::RGB;
  }
  WriteHeader(out, bitmap, params, kind, maxval, tuple);

  const bool packedBits = kind == 4;
  const size_t rowBytes = packedBits ? (size_t(bitmap.Width()) + 7) / 8
                                     : size_t(bitmap.Width()) * size_t(pnm::DepthOf(tuple)) * (wide ? 2 : 1);
  std::vector<uint8_t> buffer(rowBytes);
  progress.Start(bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    EncodeRow(bitmap, alpha, y, wide, packedBits, buffer.data());
    // A failed write is reported by the front from the stream's state.
    if (!out.write(reinterpret_cast<const char*>(buffer.data()), std::streamsize(rowBytes))) return;
    progress.Progress(y + 1);
    if (progress.IsAborting()) return;
  }
  params.BitsPerSample = maxval == 1 ? 1 : wide ? 16 : 8;
  params.SamplesPerPixel = pnm::DepthOf(tuple);
}

}  // namespace murolux
