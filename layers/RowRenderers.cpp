/*
 * Turns source rows of each pixel format into TRGB runs and writes such runs into ie24RGB rows.
 * TRowReader's constructor chooses a read kind from the pixel format once and folds contrast,
 * channel offsets and black and white points into per-channel tables or flags, so Read only
 * indexes the row through the column table and converts. The writers change the destination run in
 * place: PutOpaqueRow replaces or blends, PutMixedRow looks each channel pair up in a table from
 * MixTable, and PutBlendedRow mixes each pixel at min(Transparency, alpha).
 */
#include "layers/RowRenderers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/ColorSpace.h"
#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "layers/BlendTable.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;
using enum TIERenderOperation;

// 16.16 contrast weight.
int64_t ContrastWeight(int C) {
  // Positive C grows the factor a tenth per step, negative shrinks it by the square root: C 10
  // gives 2.0, C -25 gives 0.5, C 0 gives 1.0, stored as 65536.
  const double f = C < 0 ? 1 - std::sqrt(-double(C)) / 10 : double(C) / 10 + 1;
  return TruncClamp(f * 65536, INT32_MIN, INT32_MAX);
}

uint8_t ContrastLevel(int v, int offset, int64_t w) {
  // Spreads the level around 128: v 200 at weight 2.0 gives 72 * 2 + 128 = 272, clamped to 255; v
  // 100 gives 72.
  const int64_t d = w * (int64_t(v) + offset - 128) / 65536;  // truncates toward zero
  return uint8_t(std::clamp<int64_t>(d + 128, 0, 255));
}

}  // namespace

TRowReader::TRowReader(const TIEBitmap& Source, TIERenderOperation Operation, bool Opaque)
    : fSource(Source), fOperation(ielNormal) {
  const int C = Source.Contrast();
  const bool offsets = Source.EnableChannelOffset();
  const double black = Source.BlackValue(), white = Source.WhiteValue();
  // Equal black and white values turn the points off, which also keeps Levels from dividing by
  // zero.
  const bool points = white - black != 0;
  for (int i = 0; i < 3; ++i) fOffset[i] = offsets ? Source.ChannelOffset(i) : 0;
  const bool adjust = offsets || C != 0 || Operation != ielNormal;
  // Black and white points: truncated, except for float gray; the divisor is exact.
  const bool exactPoints = Source.PixelFormat() == ie32f;
  fBlack = exactPoints ? black : std::trunc(black);
  fWhite = exactPoints ? white : std::trunc(white);
  fWhiteMinusBlack = white - black;
  const int64_t w = ContrastWeight(C);
  auto buildContrast = [&] {
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 256; ++v) fLut[c][v] = ContrastLevel(v, fOffset[c], w);
  };

  switch (Source.PixelFormat()) {
    case ie24RGB: {
      fOperation = Operation;
      fCopiesRepeatedRows = true;
      // Points apply to ie24RGB sources only in opaque drawings.
      const bool usePoints = Opaque && points;
      if (!adjust && !usePoints) {
        fKind = TKind::Plain24;
        break;
      }
      buildContrast();
      if (usePoints) {
        // Tables with points applied turn off the copying of repeated rows.
        fCopiesRepeatedRows = false;
        for (auto& channel : fLut)
          for (auto& v : channel) v = Levels(v);
      }
      fKind = TKind::Lut24;
      // A table that changes nothing, as with only a blend operation set, reads pixels directly.
      if (IsIdentity()) fKind = TKind::Plain24;
      break;
    }
    case ie32RGB:
      fOperation = Operation;
      fCopiesRepeatedRows = true;
      buildContrast();  // the identity without adjustments
      fKind = TKind::Lut32;
      break;
    case ie48RGB:
      fOperation = Operation;
      fLevels = adjust;
      // The same contrast factor as ContrastWeight, kept as a double for 16-bit channels.
      fFactor48 = C < 0 ? 1 - std::sqrt(-double(C)) / 10 : double(C) / 10 + 1;
      fKind = TKind::Rgb48;
      break;
    case ie1g:
      fCopiesRepeatedRows = true;
      fKind = TKind::Bits;
      break;
    case ie8g:
      // With points, the gray table maps each level through them; otherwise it is the identity.
      for (int v = 0; v < 256; ++v) fLut[0][v] = points ? Levels(v) : uint8_t(v);
      fKind = TKind::Lut8;
      break;
    case ie16g:
      fLevels = points;
      fKind = TKind::Gray16;
      break;
    case ie32f:
      fLevels = points;
      fKind = TKind::Gray32f;
      break;
    case ie8p:
      fKind = TKind::Pal8;
      break;
    case ieCMYK:
      fKind = TKind::Cmyk;
      break;
    case ieCIELab:
      fKind = TKind::Lab;
      break;
    case ienull:
      fKind = TKind::Nothing;
      break;
  }
  // The row's parity decides these: one source row gives different destination rows.
  if (fOperation == ielStereoEven || fOperation == ielStereoOdd) fCopiesRepeatedRows = false;
}

void TRowReader::Read(int row, const int* xl, int n, TRGB* out) const {
  const uint8_t* p = fSource.Scanline(row);
  switch (fKind) {
    case TKind::Plain24: {
      const TRGB* s = reinterpret_cast<const TRGB*>(p);
      for (int i = 0; i < n; ++i) out[i] = s[xl[i]];
      break;
    }
    case TKind::Lut24: {
      const TRGB* s = reinterpret_cast<const TRGB*>(p);
      for (int i = 0; i < n; ++i) {
        const TRGB c = s[xl[i]];
        // TRGB is filled blue, green, red, each channel through its own table.
        out[i] = TRGB{fLut[2][c.b], fLut[1][c.g], fLut[0][c.r]};
      }
      break;
    }
    case TKind::Lut32:
      for (int i = 0; i < n; ++i) {
        const uint8_t* c = p + 4 * size_t(xl[i]);
        // 32-bit pixels: bytes 0 to 2 are blue, green, red; the fourth byte is not read.
        out[i] = TRGB{fLut[2][c[0]], fLut[1][c[1]], fLut[0][c[2]]};
      }
      break;
    case TKind::Rgb48:
      for (int i = 0; i < n; ++i) {
        TRGB48 c;
        std::memcpy(&c, p + 6 * size_t(xl[i]), 6);
        if (!fLevels) {
          // Without adjustments each 16-bit channel keeps its high byte.
          out[i] = TRGB{uint8_t(c.b >> 8), uint8_t(c.g >> 8), uint8_t(c.r >> 8)};
          continue;
        }
        // Floor shift: dark pixels pushed below zero must stay dark.
        auto level = [&](int v, int offset) {
          // E.g. v 40000, offset 0, factor 2: 7232 * 2 + 32768 = 47232, shifted to 184.
          const int32_t x = TruncClamp((double(v) + offset - 32768) * fFactor48 + 32768, INT32_MIN, INT32_MAX);
          return uint8_t(std::clamp(x >> 8, 0, 255));
        };
        out[i] = TRGB{level(c.b, fOffset[2]), level(c.g, fOffset[1]), level(c.r, fOffset[0])};
      }
      break;
    case TKind::Bits:
      for (int i = 0; i < n; ++i) {
        const int x = xl[i];
        // Eight pixels per byte, most significant bit first; a set bit reads as white.
        const uint8_t v = (p[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        out[i] = TRGB{v, v, v};
      }
      break;
    case TKind::Lut8:
      for (int i = 0; i < n; ++i) {
        const uint8_t v = fLut[0][p[xl[i]]];
        out[i] = TRGB{v, v, v};
      }
      break;
    case TKind::Gray16:
      for (int i = 0; i < n; ++i) {
        uint16_t w;
        std::memcpy(&w, p + 2 * size_t(xl[i]), 2);
        const uint8_t v = fLevels ? Levels(w) : uint8_t(w >> 8);
        out[i] = TRGB{v, v, v};
      }
      break;
    case TKind::Gray32f:
      for (int i = 0; i < n; ++i) {
        float f;
        std::memcpy(&f, p + 4 * size_t(xl[i]), 4);
        // Without points, float gray is scaled by 255 and truncated: 0.5 gives 127.
        const uint8_t v = fLevels ? Levels(f) : uint8_t(TruncClamp(double(f) * 255, 0, 255));
        out[i] = TRGB{v, v, v};
      }
      break;
    case TKind::Pal8: {
      const TRGB* pal = fSource.PaletteBuffer();
      const int count = fSource.PaletteLength();
      for (int i = 0; i < n; ++i) {
        const int index = p[xl[i]];
        // Indices beyond the palette's length read as a zeroed TRGB.
        out[i] = index < count ? pal[index] : TRGB{};
      }
      break;
    }
    case TKind::Cmyk:
      for (int i = 0; i < n; ++i) {
        TCMYK c;
        std::memcpy(&c, p + 4 * size_t(xl[i]), 4);
        out[i] = IECMYK2RGB(c);
      }
      break;
    case TKind::Lab:
      for (int i = 0; i < n; ++i) {
        TCIELab c;
        std::memcpy(&c, p + 3 * size_t(xl[i]), 3);
        out[i] = IECIELab2RGB(c);
      }
      break;
    case TKind::Nothing:
      std::fill(out, out + n, TRGB{});
      break;
  }
}

bool TRowReader::IsIdentity() const {
  // Checks all three tables, so it fits the RGB kinds only.
  for (const auto& channel : fLut)
    for (int v = 0; v < 256; ++v)
      if (channel[v] != v) return false;
  return true;
}

uint8_t TRowReader::Levels(double v) const {
  // E.g. black 10, white 210, v 110: 100 / 200 * 255 = 127.5, truncated to 127; values outside the
  // points end at 0 or 255.
  v = std::min(std::max(v, fBlack), fWhite);
  return uint8_t(TruncClamp((v - fBlack) / fWhiteMinusBlack * 255, 0, 255));
}

void PutOpaqueRow(const TRGB* s, TRGB* d, int n, TIERenderOperation op, int row) {
  if (op == ielNormal) {
    std::memcpy(d, s, size_t(n) * sizeof(TRGB));
    return;
  }
  // Channel-wise operations look up source * 256 + destination; the others blend whole pixels,
  // passing the row for the operations that depend on it.
  if (const uint8_t* T = ChannelBlendTable(op)) {
    for (int i = 0; i < n; ++i) {
      d[i].b = T[s[i].b * 256 + d[i].b];
      d[i].g = T[s[i].g * 256 + d[i].g];
      d[i].r = T[s[i].r * 256 + d[i].r];
    }
    return;
  }
  for (int i = 0; i < n; ++i) BlendPixel(s[i], d[i], op, row);
}

namespace {
// d + floor((v - d) * t / 256); the shift of a negative value rounds down.
inline uint8_t Mix(int d, int v, int t) { return uint8_t(d + (((v - d) * t) >> 8)); }
}  // namespace

// Entry s * 256 + d moves d toward s, or the blend of s over d, by Transparency / 256: d 100, s
// 200, t 128 gives 150; d 200, s 100 gives 150 as the shift rounds down.
std::vector<uint8_t> MixTable(TIERenderOperation op, int Transparency) {
  const uint8_t* blend = op == ielNormal ? nullptr : ChannelBlendTable(op);
  // Operations without a channel table need whole pixels, so no table is built.
  if (op != ielNormal && !blend) return {};
  std::vector<uint8_t> table(65536);
  for (int s = 0; s < 256; ++s)
    for (int d = 0; d < 256; ++d) {
      const int i = s * 256 + d;
      table[size_t(i)] = Mix(d, blend ? blend[i] : s, Transparency);
    }
  return table;
}

void PutMixedRow(const TRGB* s, TRGB* d, int n, const uint8_t* table) {
  for (int i = 0; i < n; ++i) {
    d[i].b = table[s[i].b * 256 + d[i].b];
    d[i].g = table[s[i].g * 256 + d[i].g];
    d[i].r = table[s[i].r * 256 + d[i].r];
  }
}

void PutBlendedRow(const TRGB* s, TRGB* d, int n, TIERenderOperation op, int row, const uint8_t* alpha,
                   int Transparency) {
  const uint8_t* T = op == ielNormal ? nullptr : ChannelBlendTable(op);
  const bool wholePixel = op != ielNormal && !T;
  for (int i = 0; i < n; ++i) {
    // Alpha caps the opacity per pixel; at 0 the destination pixel is left as it is.
    const int t = alpha ? std::min<int>(Transparency, alpha[i]) : Transparency;
    if (t == 0) continue;
    TRGB v = s[i];
    if (T) {
      v = TRGB{T[s[i].b * 256 + d[i].b], T[s[i].g * 256 + d[i].g], T[s[i].r * 256 + d[i].r]};
    } else if (wholePixel) {
      v = d[i];
      BlendPixel(s[i], v, op, row);
    }
    // At t 255 the mix can stop one short of v: d 0 and v 255 give 254.
    d[i].b = Mix(d[i].b, v.b, t);
    d[i].g = Mix(d[i].g, v.g, t);
    d[i].r = Mix(d[i].r, v.r, t);
  }
}

}  // namespace murolux
