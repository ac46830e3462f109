#include "io/WriterConversions.h"

#include "image/TIEBitmap.h"

namespace murolux {

std::unique_ptr<TIEBitmap> ConvertedCopy(TIEBitmap& source, TIEPixelFormat format) {
  auto copy = std::make_unique<TIEBitmap>();
  if (!copy->Allocate(source.Width(), source.Height(), format) || !copy->CopyAndConvertFormat(source))
    return nullptr;
  return copy;
}

std::optional<TTwoColorBits> TwoColorsAsBits(const TIEBitmap& source) {
  std::optional<TRGB> first, second;
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      const TRGB c = source.PixelRGB(x, y);
      if (!first) first = c;
      else if (c != *first && !second) second = c;
      else if (c != *first && c != *second) return std::nullopt;
    }
  if (!second) return std::nullopt;
  TTwoColorBits out;
  const bool firstIsDark = GrayOf(*first) <= GrayOf(*second);
  out.Dark = firstIsDark ? *first : *second;
  out.Bright = firstIsDark ? *second : *first;
  out.Bits = std::make_unique<TIEBitmap>();
  if (!out.Bits->Allocate(source.Width(), source.Height(), TIEPixelFormat::ie1g)) return std::nullopt;
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) out.Bits->SetPixelBit(x, y, source.PixelRGB(x, y) == out.Bright);
  return out;
}

}  // namespace murolux
