#include "io/WriterConversions.h"

#include <algorithm>
#include <optional>

#include "image/TIEBitmap.h"

namespace murolux {

using enum TIEPixelFormat;

bool HasTransparency(const TIEBitmap& bitmap) {
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  if (alpha == nullptr) return false;
  for (int y = 0; y < alpha->Height(); ++y) {
    const uint8_t* a = alpha->Scanline(y);
    if (std::any_of(a, a + alpha->Width(), [](uint8_t v) { return v != 255; })) return true;
  }
  return false;
}

std::unique_ptr<TIEBitmap> Converted(TIEBitmap& source, TIEPixelFormat format) {
  auto copy = std::make_unique<TIEBitmap>();
  if (!copy->Allocate(source.Width(), source.Height(), format) || !copy->CopyAndConvertFormat(source))
    return nullptr;
  return copy;
}

std::unique_ptr<TIEBitmap> TwoColorsAsBits(const TIEBitmap& source) {
  std::optional<TRGB> first, second;
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      const TRGB c = source.PixelRGB(x, y);
      if (!first) first = c;
      else if (c != *first && !second) second = c;
      else if (c != *first && c != *second) return nullptr;
    }
  if (!second) return nullptr;
  const TRGB bright = GrayOf(*second) < GrayOf(*first) ? *first : *second;
  auto bits = std::make_unique<TIEBitmap>();
  if (!bits->Allocate(source.Width(), source.Height(), ie1g)) return nullptr;
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) bits->SetPixelBit(x, y, source.PixelRGB(x, y) == bright);
  return bits;
}

}  // namespace murolux
