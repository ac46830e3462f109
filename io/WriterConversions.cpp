/*
 * Picks the bitmap a writer encodes: the caller's image when it already has the wanted pixel
 * format, otherwise a copy owned by the returned TWriterSource, whose Bitmap points at whichever
 * one applies. For 1-bit output an image of exactly two colours is mapped bit by bit; every other
 * case goes through the general format conversion.
 */
#include "io/WriterConversions.h"

#include <algorithm>
#include <optional>

#include "image/TIEBitmap.h"

namespace murolux {

namespace {

// An image of exactly two colours as 1 bit, the darker colour 0; false when it
// has one colour or more than two, or no copy could be made.
bool TwoColorsAsBits(const TIEBitmap& source, TWriterSource& out) {
  // The scan stops at the third distinct colour, so a many-coloured image is read only until one
  // is found.
  std::optional<TRGB> first, second;
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      const TRGB c = source.PixelRGB(x, y);
      if (!first) first = c;
      else if (c != *first && !second) second = c;
      else if (c != *first && c != *second) return false;
    }
  if (!second) return false;
  // On equal gray, the colour met first becomes bit 0.
  const bool firstIsDark = GrayOf(*first) <= GrayOf(*second);
  out.Color0 = firstIsDark ? *first : *second;
  out.Color1 = firstIsDark ? *second : *first;
  auto bits = std::make_unique<TIEBitmap>();
  if (!bits->Allocate(source.Width(), source.Height(), TIEPixelFormat::ie1g)) return false;
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) bits->SetPixelBit(x, y, source.PixelRGB(x, y) == out.Color1);
  out.Copy = std::move(bits);
  out.Bitmap = out.Copy.get();
  return true;
}

}  // namespace

bool HasTransparency(const TIEBitmap& bitmap) {
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  if (alpha == nullptr) return false;
  for (int y = 0; y < alpha->Height(); ++y) {
    const uint8_t* a = alpha->Scanline(y);
    if (std::any_of(a, a + alpha->Width(), [](uint8_t v) { return v != 255; })) return true;
  }
  return false;
}

std::unique_ptr<TIEBitmap> ConvertedCopy(TIEBitmap& source, TIEPixelFormat format) {
  auto copy = std::make_unique<TIEBitmap>();
  if (!copy->Allocate(source.Width(), source.Height(), format) || !copy->CopyAndConvertFormat(source))
    return nullptr;
  return copy;
}

TWriterSource WriterSource(TIEBitmap& bitmap, TIEPixelFormat format) {
  TWriterSource out;
  if (bitmap.PixelFormat() == format) {
    out.Bitmap = &bitmap;
    return out;
  }
  if (format == TIEPixelFormat::ie1g && TwoColorsAsBits(bitmap, out)) return out;
  // TwoColorsAsBits may have set these colours before its allocation failed, so they are put back
  // to black and white for the converted copy.
  out.Color0 = TRGB{};
  out.Color1 = TRGB{255, 255, 255};
  out.Copy = ConvertedCopy(bitmap, format);
  out.Bitmap = out.Copy.get();
  return out;
}

}  // namespace murolux
