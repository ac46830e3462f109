#pragma once
// The row renderers behind RenderToTIEBitmap: reading a source row of any pixel
// format as TRGB pixels, and writing such a run into an ie24RGB row opaquely or
// mixed by opacity and alpha. Adjustments are folded into tables once per drawing.

#include <cstdint>
#include <vector>

#include "image/IETypes.h"
#include "layers/TIERenderOperation.h"

namespace murolux {

class TIEBitmap;

class TRowReader {
 public:
  // Opaque drawings also apply the black and white points of ie24RGB sources.
  TRowReader(const TIEBitmap& Source, TIERenderOperation Operation, bool Opaque);

  // out[i] := the source pixel at column xlut[i] of the given row.
  void Read(int row, const int* xlut, int n, TRGB* out) const;
  // The blend operation applies to RGB sources only; the others draw as ielNormal.
  TIERenderOperation Operation() const { return fOperation; }
  // Rows of SolidBackground drawings from the same source row may be copied.
  bool CopiesRepeatedRows() const { return fCopiesRepeatedRows; }

 private:
  // A level through the black and white points.
  uint8_t Levels(double v) const;
  bool IsIdentity() const;  // fLut changes nothing

  enum class TKind : uint8_t {
    Plain24,
    Lut24,
    Lut32,
    Rgb48,
    Bits,
    Lut8,
    Gray16,
    Gray32f,
    Pal8,
    Cmyk,
    Lab,
    Nothing
  };

  const TIEBitmap& fSource;
  TKind fKind = TKind::Nothing;
  TIERenderOperation fOperation;
  bool fCopiesRepeatedRows = false;
  uint8_t fLut[3][256] = {};  // red, green, blue (gray formats use [0])
  // ie16g and ie32f with black and white points, ie48RGB with adjustments.
  bool fLevels = false;
  double fBlack = 0, fWhite = 0, fWhiteMinusBlack = 0;
  double fFactor48 = 1;
  int fOffset[3] = {0, 0, 0};
};

// d := s, or the blend of s over d.
void PutOpaqueRow(const TRGB* s, TRGB* d, int n, TIERenderOperation op, int row);
// Without per-pixel alpha the blend and the mix at opacity t depend on the two
// channel values only: their results, indexed by upper * 256 + lower. Empty for
// operations on whole pixels.
std::vector<uint8_t> MixTable(TIERenderOperation op, int Transparency);
void PutMixedRow(const TRGB* s, TRGB* d, int n, const uint8_t* table);

// Each channel d := d + floor((s' - d) * t / 256) with s' = s or the blend of s
// over d, and t = min(Transparency, alpha[i]) (alpha null: t = Transparency).
void PutBlendedRow(const TRGB* s, TRGB* d, int n, TIERenderOperation op, int row, const uint8_t* alpha,
                   int Transparency);

}  // namespace murolux
