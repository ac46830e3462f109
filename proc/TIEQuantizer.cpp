#include "proc/TIEQuantizer.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "image/Limits.h"
#include "image/PaletteQuantizer.h"
#include "image/TIEBitmap.h"
#include "proc/QuantizerBoxSplit.h"
#include "proc/QuantizerNeural.h"

namespace murolux {

TIEQuantizerSettings& QuantizerSettings() {
  static TIEQuantizerSettings settings;
  return settings;
}

// The distinct colours of an image in order of first occurrence, with a hash
// for lookups (the order, not the hash, decides the palette).
class TIEQuantizer::TExactColors {
 public:
  explicit TExactColors(int capacity) : fSlots(std::bit_ceil(size_t(std::max(capacity, 4)) * 2), kEmpty) {
    fColors.reserve(size_t(capacity));
  }

  // False once a colour beyond Capacity would be added.
  bool Add(TRGB c, size_t capacity) {
    const uint32_t key = KeyOf(c);
    size_t slot = SlotOf(key);
    for (; fSlots[slot] != kEmpty; slot = (slot + 1) & (fSlots.size() - 1))
      if (fSlots[slot] >> 32 == key) return true;
    if (fColors.size() == capacity) return false;
    fSlots[slot] = (uint64_t(key) << 32) | fColors.size();
    fColors.push_back(c);
    return true;
  }

  int IndexOf(TRGB c) const {
    const uint32_t key = KeyOf(c);
    for (size_t slot = SlotOf(key); fSlots[slot] != kEmpty; slot = (slot + 1) & (fSlots.size() - 1))
      if (fSlots[slot] >> 32 == key) return int(uint32_t(fSlots[slot]));
    return -1;
  }

  const std::vector<TRGB>& Colors() const { return fColors; }

 private:
  static constexpr uint64_t kEmpty = UINT64_MAX;
  static uint32_t KeyOf(TRGB c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }
  size_t SlotOf(uint32_t key) const { return (key * 2654435761u) & (fSlots.size() - 1); }

  std::vector<uint64_t> fSlots;  // colour key in the high half, its index in the low half
  std::vector<TRGB> fColors;
};

TIEQuantizer::TIEQuantizer(const TIEBitmap& SrcBitmap, TRGB* ColorMap, int NCol)
    : fNCol(std::max(NCol, 0)), fSrcBmp(SrcBitmap) {
  using enum TIEPixelFormat;
  std::fill(ColorMap, ColorMap + fNCol, TRGB{});
  fGrayScale = SrcBitmap.IsGrayScale();
  if (fNCol == 0) return;

  if (fGrayScale || SrcBitmap.PixelFormat() != ie24RGB) {
    if (SrcBitmap.PixelFormat() == ie8p) {
      const int n = std::min(fNCol, SrcBitmap.PaletteLength());
      for (int i = 0; i < n; ++i) ColorMap[i] = SrcBitmap.Palette(i);
    } else if (fGrayScale) {
      for (int i = 0; i < fNCol; ++i) {
        const auto v = uint8_t(TruncClamp(256.0 / fNCol * i, 0, 255));
        ColorMap[i] = TRGB{v, v, v};
      }
    }
    return;
  }

  auto exact = std::make_unique<TExactColors>(fNCol);
  bool few = true;
  const int w = SrcBitmap.Width(), h = SrcBitmap.Height();
  for (int y = 0; y < h && w > 0 && few; ++y) {
    const TRGB* row = reinterpret_cast<const TRGB*>(SrcBitmap.Scanline(y));
    TRGB last = row[0];
    few = exact->Add(last, size_t(fNCol));
    for (int x = 1; x < w && few; ++x)
      if (!(row[x] == last)) {
        last = row[x];
        few = exact->Add(last, size_t(fNCol));
      }
  }
  if (few) {
    std::copy(exact->Colors().begin(), exact->Colors().end(), ColorMap);
    fSQ = std::move(exact);
    return;
  }

  const TIEQuantizerSettings& settings = QuantizerSettings();
  if (settings.QuantizerMethod == -1) fMethod = fNCol < 128 ? 1 : 0;
  else fMethod = settings.QuantizerMethod == 1 ? 1 : 0;
  if (fMethod == 1) fBoxSplit = std::make_unique<TIEBoxSplitQuantizer>(SrcBitmap, ColorMap, fNCol);
  else fNeural = std::make_unique<TIENeuralQuantizer>(SrcBitmap, ColorMap, fNCol, settings.QuantizerQuality);
}

TIEQuantizer::~TIEQuantizer() = default;

// Box split is only built for colourful images with no exact table, so PaletteIndexOf goes to it.
const std::array<uint8_t, 32768>* TIEQuantizer::CellIndexes() const {
  return fBoxSplit ? &fBoxSplit->InverseMap() : nullptr;
}

int TIEQuantizer::PaletteIndexOf(TRGB Color) const {
  if (fSQ) return fSQ->IndexOf(Color);
  if (fGrayScale) return int(int64_t(Color.r) * fNCol / 256);
  if (fBoxSplit) return fBoxSplit->IndexOf(Color);
  if (fNeural) return fNeural->IndexOf(Color);
  if (fSrcBmp.PixelFormat() == TIEPixelFormat::ie8p) {
    const int n = fSrcBmp.PaletteLength();
    for (int i = 0; i < n; ++i)
      if (fSrcBmp.Palette(i) == Color) return i;
    return n;
  }
  return 0;
}

void QuantizeToPalette(const TIEBitmap& Source, TIEBitmap& Dest) {
  const int used = std::clamp(Dest.PaletteUsed(), 1, 256);
  std::vector<TRGB> pal(256);
  const TIEQuantizer quantizer(Source, pal.data(), used);
  Dest.SetPaletteEntries(pal.data(), 256);
  const int w = Source.Width();
  for (int y = 0; y < Source.Height(); ++y) {
    const TRGB* s = reinterpret_cast<const TRGB*>(Source.Scanline(y));
    uint8_t* d = Dest.Scanline(y);
    for (int x = 0; x < w; ++x) {
      const int i = quantizer.PaletteIndexOf(s[x]);
      d[x] = uint8_t(i < 0 ? 0 : i);
    }
  }
}

namespace {
// The format conversion reaches the quantizer through image/PaletteQuantizer.h:
// installed before main in every program the quantizer is linked into (the
// engine's ConvertTo and the palette writers of io/ use it).
[[maybe_unused]] const bool kInstalled = (SetPaletteQuantizer(&QuantizeToPalette), true);
}  // namespace

}  // namespace murolux
