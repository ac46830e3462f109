// Conversion between pixel formats: the direct pairs are converted row by row,
// every other pair goes through ie24RGB.

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/ColorSpace.h"
#include "image/Limits.h"
#include "image/PaletteQuantizer.h"
#include "image/TIEBitmap.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;

// One ie32RGB pixel: blue, green, red and a fourth byte.
struct TBGRA {
  // The field order is the ie32RGB byte order. LoadAt and StoreAt copy this struct straight to and
  // from row memory.
  uint8_t b, g, r, a;
};
// This check ensures there is no padding, so each StoreAt<TBGRA> writes exactly one 4-byte pixel.
static_assert(sizeof(TBGRA) == 4);

// Ordered-dither matrix, indexed [x mod 8][y mod 8]; levels 0..63.
constexpr uint8_t kDither[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// The gray rule with the weights read once per conversion, so row loops do not
// fetch the module settings for every pixel.
class TGrayRule {
 public:
  // The three weights are read here once. ConvertDirect builds one rule for each call, so a change
  // to the settings takes effect at the next conversion.
  TGrayRule()
      : fR(IEGlobalSettings().GrayWeightRed),
        fG(IEGlobalSettings().GrayWeightGreen),
        fB(IEGlobalSettings().GrayWeightBlue) {}
  // The weighted sum is divided by 100 in integer arithmetic. When the weights add up to 100,
  // white gives 25500 / 100 = 255.
  int operator()(int r, int g, int b) const { return (r * fR + g * fG + b * fB) / 100; }
  int operator()(TRGB c) const { return (*this)(c.r, c.g, c.b); }

 private:
  int fR, fG, fB;
};

// Luminance weights of the 16-bit and float gray rules.
int Gray16Of(TRGB c) { return (c.r * 54484 + c.g * 183241 + c.b * 19275) / 1000; }
// Gray16Of's weights are 257 times 212, 713 and 75, which add up to 257000, so white gives 255 *
// 257000 / 1000 = 65535. The float weights add up to 1, so white gives 1.0.
float GrayFloatOf(TRGB c) { return float((c.r * 0.2126 + c.g * 0.7152 + c.b * 0.0722) / 255); }

// Floats outside 0..1 (and NaN) are clamped before they become levels.
float UnitClamped(float f) { return f > 0 ? (f < 1 ? f : 1.0f) : 0.0f; }
// Levels are scaled to the full 8-bit or 16-bit range and then held within it by TruncClamp.
uint8_t FloatTo8(float f) { return uint8_t(TruncClamp(f * 255.0, 0, 255)); }
uint16_t FloatTo16(float f) { return uint16_t(TruncClamp(f * 65535.0, 0, 65535)); }

// Grey pixel builders. The 32-bit forms set the fourth byte to 255.
TRGB Gray24(uint8_t v) { return TRGB{v, v, v}; }
TBGRA Gray32(uint8_t v) { return TBGRA{v, v, v, 255}; }
TBGRA Opaque32(TRGB c) { return TBGRA{c.b, c.g, c.r, 255}; }
TRGB48 Gray48(uint16_t w) { return TRGB48{w, w, w}; }

// Pixel x of a row; rows of encapsulated memory need not be aligned.
template <class T>
T LoadAt(const uint8_t* row, int x) {
  T v;
  // The index is widened to size_t before the multiply, so a wide row cannot overflow int. memcpy
  // reads the pixel whatever the alignment of the row.
  std::memcpy(&v, row + size_t(x) * sizeof(T), sizeof(T));
  return v;
}
template <class T>
void StoreAt(uint8_t* row, int x, T v) {
  std::memcpy(row + size_t(x) * sizeof(T), &v, sizeof(T));
}

// Converts every pixel of every row with Convert(S) -> D.
template <class S, class D, class F>
void MapRows(const TIEBitmap& src, TIEBitmap& dst, F Convert) {
  // The width and height come from src, so dst must already be allocated at the same size.
  // CopyAndConvertFormat checks this before any call.
  const int w = src.Width();
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.Scanline(y);
    uint8_t* d = dst.Scanline(y);
    for (int x = 0; x < w; ++x) StoreAt<D>(d, x, Convert(LoadAt<S>(s, x)));
  }
}

// Expands an ie1g source: clear bits become Black, set bits White.
template <class D>
void UnpackBits(const TIEBitmap& src, TIEBitmap& dst, D Black, D White) {
  const int w = src.Width();
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.Scanline(y);
    uint8_t* d = dst.Scanline(y);
    // Bit 7 of each byte is the leftmost pixel: x = 10 reads byte 1 with mask 0x20.
    for (int x = 0; x < w; ++x) StoreAt<D>(d, x, (s[x >> 3] & (0x80 >> (x & 7))) ? White : Black);
  }
}

// Packs an ie1g target: IsWhite(pixel, x, y) decides each bit; spare bits stay clear.
template <class S, class F>
void PackBits(const TIEBitmap& src, TIEBitmap& dst, F IsWhite) {
  const int w = src.Width();
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.Scanline(y);
    uint8_t* d = dst.Scanline(y);
    // Bits gather into one byte, which is written every eighth pixel and again at the last pixel.
    // With width 10, bytes 0 and 1 are written and bits x = 10..15 of byte 1 stay clear. Bytes
    // past (w + 7) / 8 are never touched.
    uint8_t byte = 0;
    for (int x = 0; x < w; ++x) {
      if (IsWhite(LoadAt<S>(s, x), x, y)) byte |= uint8_t(0x80 >> (x & 7));
      if ((x & 7) == 7 || x == w - 1) {
        d[x >> 3] = byte;
        byte = 0;
      }
    }
  }
}

// Ordered dithering; Quarter(pixel) is the level scaled into 0..63.
template <class S, class Q>
void DitherOrdered(const TIEBitmap& src, TIEBitmap& dst, Q Quarter) {
  // A pixel is set when its level is above the matrix entry. Level 0 is never set, and level 32
  // sets the 32 cells whose entries are 0..31.
  PackBits<S>(src, dst, [&](S s, int x, int y) { return kDither[x & 7][y & 7] < Quarter(s); });
}

// Threshold at the average level: Acc is int64_t for integer levels (the
// average truncates, as the colour channels do) or double for float levels.
template <class Acc, class S, class L>
void ThresholdAtAverage(const TIEBitmap& src, TIEBitmap& dst, L Level) {
  // The first pass adds up every level; the second sets pixels at or above the mean. Levels 10, 20
  // and 31 sum to 61, so t = 20, and the 20 and the 31 are set.
  Acc sum = 0;
  const int w = src.Width();
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.Scanline(y);
    for (int x = 0; x < w; ++x) sum += Level(LoadAt<S>(s, x));
  }
  // The divisor is the pixel count, formed in 64 bits so a large image does not overflow int.
  const Acc t = sum / Acc(int64_t(w) * src.Height());
  PackBits<S>(src, dst, [&](S s, int, int) { return Acc(Level(s)) >= t; });
}

// Threshold at the gray level of the average colour (each channel averaged).
template <class S, class C>
void ThresholdAtAverageColour(const TIEBitmap& src, TIEBitmap& dst, const TGrayRule& gray, C ColourOf) {
  // Each channel is summed separately in 64 bits. The threshold is the gray of the averaged
  // colour, not the average of the grays.
  int64_t r = 0, g = 0, b = 0;
  const int w = src.Width();
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.Scanline(y);
    for (int x = 0; x < w; ++x) {
      const TRGB c = ColourOf(LoadAt<S>(s, x));
      r += c.r;
      g += c.g;
      b += c.b;
    }
  }
  const int64_t n = int64_t(w) * src.Height();
  // Each averaged channel truncates before the gray rule is applied.
  const int t = gray(int(r / n), int(g / n), int(b / n));
  PackBits<S>(src, dst, [&](S s, int, int) { return gray(ColourOf(s)) >= t; });
}

// Entry i is grey (i, i, i), so an 8-bit level used as an index shows the same shade.
void SetGrayPalette(TIEBitmap& dst) {
  TRGB pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = Gray24(uint8_t(i));
  dst.SetPaletteEntries(pal, 256);
}

// The source palette padded to 256 entries, so any index byte is safe to look up.
std::vector<TRGB> FullPalette(const TIEBitmap& src) {
  // There are always 256 entries, and those past the source's palette are value-initialized. Only
  // the first min(PaletteLength, 256) entries are copied.
  std::vector<TRGB> pal(256);
  const int n = std::min(src.PaletteLength(), 256);
  if (n > 0) std::copy_n(src.PaletteBuffer(), n, pal.begin());
  return pal;
}

// Result of a direct conversion attempt.
enum class TStep { Done, ViaRGB, Failed };

TStep From1g(const TIEBitmap& src, TIEBitmap& dst) {
  switch (dst.PixelFormat()) {
    case ie8p: {
      // The palette is read from dst, not src: entries 2..255 keep the target's current colours,
      // and only entries 0 and 1 become black and white for the unpacked indices.
      std::vector<TRGB> pal = FullPalette(dst);
      pal[0] = TRGB{0, 0, 0};
      pal[1] = TRGB{255, 255, 255};
      dst.SetPaletteEntries(pal.data(), 256);
      UnpackBits<uint8_t>(src, dst, 0, 1);
      return TStep::Done;
    }
    case ie8g:
      UnpackBits<uint8_t>(src, dst, 0, 255);
      return TStep::Done;
    case ie16g:
      UnpackBits<uint16_t>(src, dst, 0, 65535);
      return TStep::Done;
    case ie24RGB:
      UnpackBits(src, dst, Gray24(0), Gray24(255));
      return TStep::Done;
    case ie32f:
      UnpackBits(src, dst, 0.0f, 1.0f);
      return TStep::Done;
    case ie48RGB:
      UnpackBits(src, dst, Gray48(0), Gray48(65535));
      return TStep::Done;
    case ie32RGB:
      UnpackBits(src, dst, Gray32(0), Gray32(255));
      return TStep::Done;
    default:
      return TStep::ViaRGB;
  }
}

TStep From8p(const TIEBitmap& src, TIEBitmap& dst, const TGrayRule& gray) {
  // Converting an index to a colour goes through the padded copy, so an index past the real
  // palette length reads a value-initialized entry.
  const std::vector<TRGB> pal = FullPalette(src);
  auto colour = [&](uint8_t i) { return pal[i]; };
  switch (dst.PixelFormat()) {
    case ie1g:
      // Ordered dithering shifts the 0..255 gray right by 2 to get a 0..63 level. Any other method
      // thresholds at the average colour.
      if (dst.DefaultDitherMethod() == TIEDitherMethod::ieOrdered)
        DitherOrdered<uint8_t>(src, dst, [&](uint8_t i) { return gray(pal[i]) >> 2; });
      else ThresholdAtAverageColour<uint8_t>(src, dst, gray, colour);
      return TStep::Done;
    case ie8g: {
      // The gray for each palette entry is worked out once, so each pixel costs a single table
      // lookup.
      uint8_t lut[256];
      for (int i = 0; i < 256; ++i) lut[i] = uint8_t(gray(pal[i]));
      MapRows<uint8_t, uint8_t>(src, dst, [&](uint8_t i) { return lut[i]; });
      return TStep::Done;
    }
    case ie16g: {
      uint16_t lut[256];
      for (int i = 0; i < 256; ++i) lut[i] = uint16_t(Gray16Of(pal[i]));
      MapRows<uint8_t, uint16_t>(src, dst, [&](uint8_t i) { return lut[i]; });
      return TStep::Done;
    }
    case ie24RGB:
      MapRows<uint8_t, TRGB>(src, dst, colour);
      return TStep::Done;
    case ie32RGB:
      MapRows<uint8_t, TBGRA>(src, dst, [&](uint8_t i) { return Opaque32(pal[i]); });
      return TStep::Done;
    case ie32f: {
      float lut[256];
      for (int i = 0; i < 256; ++i) lut[i] = GrayFloatOf(pal[i]);
      MapRows<uint8_t, float>(src, dst, [&](uint8_t i) { return lut[i]; });
      return TStep::Done;
    }
    case ie48RGB:
      MapRows<uint8_t, TRGB48>(src, dst, [&](uint8_t i) {
        // Multiplying by 257 copies each byte into both halves, so 255 becomes 65535 and 0 stays
        // 0.
        return TRGB48{uint16_t(pal[i].r * 257), uint16_t(pal[i].g * 257), uint16_t(pal[i].b * 257)};
      });
      return TStep::Done;
    default:
      return TStep::ViaRGB;
  }
}

TStep From8g(const TIEBitmap& src, TIEBitmap& dst) {
  switch (dst.PixelFormat()) {
    case ie1g:
      if (dst.DefaultDitherMethod() == TIEDitherMethod::ieOrdered)
        DitherOrdered<uint8_t>(src, dst, [](uint8_t v) { return v >> 2; });
      else ThresholdAtAverage<int64_t, uint8_t>(src, dst, [](uint8_t v) { return v; });
      return TStep::Done;
    case ie8p:
      SetGrayPalette(dst);
      // SetGrayPalette makes each index show its own level, so the rows are copied byte for byte.
      for (int y = 0; y < src.Height(); ++y) std::memcpy(dst.Scanline(y), src.Scanline(y), size_t(src.Width()));
      return TStep::Done;
    case ie16g:
      MapRows<uint8_t, uint16_t>(src, dst, [](uint8_t v) { return uint16_t(v * 257); });
      return TStep::Done;
    case ie24RGB:
      MapRows<uint8_t, TRGB>(src, dst, Gray24);
      return TStep::Done;
    case ie32RGB:
      MapRows<uint8_t, TBGRA>(src, dst, Gray32);
      return TStep::Done;
    case ie32f:
      MapRows<uint8_t, float>(src, dst, [](uint8_t v) { return v / 255.0f; });
      return TStep::Done;
    case ie48RGB:
      MapRows<uint8_t, TRGB48>(src, dst, [](uint8_t v) { return Gray48(uint16_t(v * 257)); });
      return TStep::Done;
    default:
      return TStep::ViaRGB;
  }
}

// The 16-bit to 8-bit level through the target's BlackValue..WhiteValue window.
class TGrayWindow {
 public:
  // The span is taken before either bound is clamped to int32, so clamping does not change the
  // scale.
  explicit TGrayWindow(const TIEBitmap& dst)
      : fSpan(dst.WhiteValue() - dst.BlackValue()),
        fLo(ClampToInt32(dst.BlackValue())),
        fHi(ClampToInt32(dst.WhiteValue())) {}
  uint8_t operator()(uint16_t w) const {
    // A zero span means there is no window, so the high byte is used, as the other 8-bit targets
    // do.
    if (fSpan == 0) return uint8_t(w >> 8);
    // An inverted window (white below black) keeps the black bound.
    const int64_t v = std::max<int64_t>(std::min<int64_t>(w, fHi), fLo);
    // With black 1000 and white 3000, level 2000 gives (2000 - 1000) / 2000 * 255 = 127.5 before
    // TruncClamp. With an inverted window, v is always fLo, so every pixel gives 0.
    return uint8_t(TruncClamp(double(v - fLo) / fSpan * 255, 0, 255));
  }

 private:
  double fSpan;
  int32_t fLo, fHi;
};

TStep From16g(const TIEBitmap& src, TIEBitmap& dst) {
  auto high = [](uint16_t w) { return uint8_t(w >> 8); };
  switch (dst.PixelFormat()) {
    case ie1g:
      if (dst.DefaultDitherMethod() == TIEDitherMethod::ieOrdered)
        DitherOrdered<uint16_t>(src, dst, [](uint16_t w) { return w >> 10; });
      else ThresholdAtAverage<int64_t, uint16_t>(src, dst, [](uint16_t w) { return w; });
      return TStep::Done;
    case ie8p:
      SetGrayPalette(dst);
      MapRows<uint16_t, uint8_t>(src, dst, high);
      return TStep::Done;
    case ie8g:
      MapRows<uint16_t, uint8_t>(src, dst, high);
      return TStep::Done;
    case ie24RGB: {
      // Only this target uses the Black/White window; the ie8g, ie8p and ie32RGB targets take the
      // high byte.
      const TGrayWindow window(dst);
      MapRows<uint16_t, TRGB>(src, dst, [&](uint16_t w) { return Gray24(window(w)); });
      return TStep::Done;
    }
    case ie32f:
      MapRows<uint16_t, float>(src, dst, [](uint16_t w) { return w / 65535.0f; });
      return TStep::Done;
    case ie48RGB:
      MapRows<uint16_t, TRGB48>(src, dst, Gray48);
      return TStep::Done;
    case ie32RGB:
      MapRows<uint16_t, TBGRA>(src, dst, [&](uint16_t w) { return Gray32(high(w)); });
      return TStep::Done;
    default:
      return TStep::ViaRGB;
  }
}

// This is set only through SetPaletteQuantizer. While it is null, every conversion to ie8p that
// goes through ie24RGB fails, and CopyAndConvertFormat returns false.
TIEPaletteQuantizer gPaletteQuantizer = nullptr;

// The installed quantizer's palette fills the first PaletteUsed entries; the rest are zero.
TStep QuantizeToPalette(const TIEBitmap& src, TIEBitmap& dst) {
  // The pointer is read once, so the test and the call use the same value.
  const TIEPaletteQuantizer quantize = gPaletteQuantizer;
  if (!quantize) return TStep::Failed;
  quantize(src, dst);
  return TStep::Done;
}

TStep From24RGB(const TIEBitmap& src, TIEBitmap& dst, const TGrayRule& gray) {
  switch (dst.PixelFormat()) {
    case ie1g:
      if (dst.DefaultDitherMethod() == TIEDitherMethod::ieOrdered)
        DitherOrdered<TRGB>(src, dst, [&](TRGB c) { return gray(c) >> 2; });
      else ThresholdAtAverageColour<TRGB>(src, dst, gray, [](TRGB c) { return c; });
      return TStep::Done;
    case ie8p:
      return QuantizeToPalette(src, dst);
    case ie8g:
      MapRows<TRGB, uint8_t>(src, dst, [&](TRGB c) { return uint8_t(gray(c)); });
      return TStep::Done;
    case ie16g:
      MapRows<TRGB, uint16_t>(src, dst, [](TRGB c) { return uint16_t(Gray16Of(c)); });
      return TStep::Done;
    case ie32f:
      MapRows<TRGB, float>(src, dst, GrayFloatOf);
      return TStep::Done;
    case ieCMYK:
      MapRows<TRGB, TCMYK>(src, dst, IERGB2CMYK);
      return TStep::Done;
    case ie48RGB:
      MapRows<TRGB, TRGB48>(src, dst, [](TRGB c) {
        return TRGB48{uint16_t(c.r * 257), uint16_t(c.g * 257), uint16_t(c.b * 257)};
      });
      return TStep::Done;
    case ieCIELab:
      MapRows<TRGB, TCIELab>(src, dst, IERGB2CIELab);
      return TStep::Done;
    case ie32RGB:
      MapRows<TRGB, TBGRA>(src, dst, Opaque32);
      return TStep::Done;
    // A target this switch does not list returns ViaRGB. In CopyAndConvertFormat the first leg,
    // from ie24RGB to ie24RGB, then also returns ViaRGB, so the whole conversion fails.
    default:
      return TStep::ViaRGB;
  }
}

TStep From32f(const TIEBitmap& src, TIEBitmap& dst) {
  switch (dst.PixelFormat()) {
    case ie1g:
      if (dst.DefaultDitherMethod() == TIEDitherMethod::ieOrdered)
        DitherOrdered<float>(src, dst, [](float f) { return FloatTo8(f) >> 2; });
      else ThresholdAtAverage<double, float>(src, dst, UnitClamped);
      return TStep::Done;
    case ie8p:
      SetGrayPalette(dst);
      MapRows<float, uint8_t>(src, dst, FloatTo8);
      return TStep::Done;
    case ie8g:
      MapRows<float, uint8_t>(src, dst, FloatTo8);
      return TStep::Done;
    case ie16g:
      MapRows<float, uint16_t>(src, dst, FloatTo16);
      return TStep::Done;
    case ie24RGB:
      MapRows<float, TRGB>(src, dst, [](float f) { return Gray24(FloatTo8(f)); });
      return TStep::Done;
    case ie48RGB:
      MapRows<float, TRGB48>(src, dst, [](float f) { return Gray48(FloatTo16(f)); });
      return TStep::Done;
    case ie32RGB:
      MapRows<float, TBGRA>(src, dst, [](float f) { return Gray32(FloatTo8(f)); });
      return TStep::Done;
    default:
      return TStep::ViaRGB;
  }
}

TStep From48RGB(const TIEBitmap& src, TIEBitmap& dst, const TGrayRule& gray) {
  // Each channel keeps its high byte, so 0x12FF becomes 0x12. The 8-bit results below are built
  // from this reduced colour.
  auto high = [](TRGB48 c) { return TRGB{uint8_t(c.b >> 8), uint8_t(c.g >> 8), uint8_t(c.r >> 8)}; };
  switch (dst.PixelFormat()) {
    case ie1g:
      // Other dither methods go through ie24RGB, where the ie24RGB-to-ie1g rules apply to the
      // reduced colour.
      if (dst.DefaultDitherMethod() != TIEDitherMethod::ieOrdered) return TStep::ViaRGB;
      DitherOrdered<TRGB48>(src, dst, [&](TRGB48 c) { return gray(high(c)) >> 2; });
      return TStep::Done;
    case ie8g:
      MapRows<TRGB48, uint8_t>(src, dst, [&](TRGB48 c) { return uint8_t(gray(high(c))); });
      return TStep::Done;
    case ie16g:
      MapRows<TRGB48, uint16_t>(src, dst,
                                [](TRGB48 c) { return uint16_t((c.r * 212 + c.g * 713 + c.b * 75) / 1000); });
      return TStep::Done;
    case ie24RGB:
      MapRows<TRGB48, TRGB>(src, dst, high);
      return TStep::Done;
    case ie32RGB:
      MapRows<TRGB48, TBGRA>(src, dst, [&](TRGB48 c) { return Opaque32(high(c)); });
      return TStep::Done;
    case ie32f:
      // The rule reaches 1.0039 for white; ie32f levels end at 1.
      MapRows<TRGB48, float>(src, dst, [](TRGB48 c) {
        return std::min(float((c.r * 0.2126 / 256 + c.g * 0.7152 / 256 + c.b * 0.0722 / 256) / 255), 1.0f);
      });
      return TStep::Done;
    default:
      return TStep::ViaRGB;
  }
}

// Only the two RGB targets are direct. Every other target is reached by a second conversion from
// the ie24RGB result.
TStep FromCMYK(const TIEBitmap& src, TIEBitmap& dst) {
  switch (dst.PixelFormat()) {
    case ie24RGB:
      MapRows<TCMYK, TRGB>(src, dst, IECMYK2RGB);
      return TStep::Done;
    case ie32RGB:
      MapRows<TCMYK, TBGRA>(src, dst, [](TCMYK c) { return Opaque32(IECMYK2RGB(c)); });
      return TStep::Done;
    default:
      return TStep::ViaRGB;
  }
}

TStep FromCIELab(const TIEBitmap& src, TIEBitmap& dst) {
  switch (dst.PixelFormat()) {
    case ie24RGB:
      MapRows<TCIELab, TRGB>(src, dst, IECIELab2RGB);
      return TStep::Done;
    case ie32RGB:
      MapRows<TCIELab, TBGRA>(src, dst, [](TCIELab c) { return Opaque32(IECIELab2RGB(c)); });
      return TStep::Done;
    default:
      return TStep::ViaRGB;
  }
}

TStep From32RGB(const TIEBitmap& src, TIEBitmap& dst) {
  if (dst.PixelFormat() != ie24RGB) return TStep::ViaRGB;
  // The fourth byte is dropped.
  MapRows<TBGRA, TRGB>(src, dst, [](TBGRA c) { return TRGB{c.b, c.g, c.r}; });
  return TStep::Done;
}

TStep ConvertDirect(const TIEBitmap& src, TIEBitmap& dst) {
  // One gray rule is built for each call, and each source-format case decides whether to use it.
  const TGrayRule gray;
  switch (src.PixelFormat()) {
    case ie1g:
      return From1g(src, dst);
    case ie8p:
      return From8p(src, dst, gray);
    case ie8g:
      return From8g(src, dst);
    case ie16g:
      return From16g(src, dst);
    case ie24RGB:
      return From24RGB(src, dst, gray);
    case ie32f:
      return From32f(src, dst);
    case ieCMYK:
      return FromCMYK(src, dst);
    case ie48RGB:
      return From48RGB(src, dst, gray);
    case ieCIELab:
      return FromCIELab(src, dst);
    case ie32RGB:
      return From32RGB(src, dst);
    default:
      // A source format with no case here fails outright and is never sent through ie24RGB.
      return TStep::Failed;
  }
}

}  // namespace

// These two functions read and set the single quantizer that QuantizeToPalette calls when ie24RGB
// is converted to ie8p.
TIEPaletteQuantizer PaletteQuantizer() { return gPaletteQuantizer; }
void SetPaletteQuantizer(TIEPaletteQuantizer Quantizer) { gPaletteQuantizer = Quantizer; }

bool TIEBitmap::CopyAndConvertFormat(TIEBitmap& Source) {
  // A size mismatch, or ienull on either side, returns false before anything is changed.
  if (Source.Width() != fWidth || Source.Height() != fHeight) return false;
  if (fPixelFormat == ienull || Source.PixelFormat() == ienull) return false;

  if (Source.PixelFormat() != fPixelFormat && !IsEmpty()) {
    TStep step = ConvertDirect(Source, *this);
    if (step == TStep::ViaRGB) {
      // The first leg is the source's own conversion to ie24RGB, so it uses the
      // source's gray window; the source itself is left as it was.
      TIEBitmap rgb;
      // The temporary takes the source's MinFileSize and Black/White values, so a 16-bit source's
      // window applies on the first leg.
      rgb.SetMinFileSize(Source.MinFileSize());
      rgb.SetBlackValue(Source.BlackValue());
      rgb.SetWhiteValue(Source.WhiteValue());
      if (!rgb.Allocate(fWidth, fHeight, ie24RGB)) return false;
      // The second leg runs only if the first finished; otherwise the result is Failed.
      step = ConvertDirect(Source, rgb) == TStep::Done ? ConvertDirect(rgb, *this) : TStep::Failed;
    }
    // A failed conversion returns false, but rows already written to this bitmap by a direct step
    // stay written.
    if (step != TStep::Done) return false;
    fFull = false;
  }

  const TIEBitmap* alpha = Source.AlphaChannelIfAny();
  // The alpha is copied only when the source has one, this bitmap is not itself an alpha bitmap,
  // and the two do not already share the same alpha object.
  if (alpha && !fIsAlpha && alpha != fAlphaChannel.get()) {
    TIEBitmap* own = AlphaChannel();
    // A null own channel makes the call return false even though the pixels were already
    // converted.
    if (!own) return false;
    own->Assign(*alpha);
  }
  return true;
}

}  // namespace murolux
