#pragma once
// Builds a palette of at most N colours for an image and maps the image's
// colours to palette indices: an exact table when the image has few colours,
// a gray ramp for gray images, else box split or a neural network.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

// Process-wide quantizer settings, read at each construction.
struct TIEQuantizerSettings {
  int QuantizerMethod = -1;   // -1 automatic (box split below 128 colours), 0 neural network, 1 box split
  int QuantizerQuality = -1;  // -1 automatic sample factor, else 0..100 (clamped)
};
TIEQuantizerSettings& QuantizerSettings();

class TIEBoxSplitQuantizer;
class TIENeuralQuantizer;

class TIEQuantizer {
 public:
  // Writes the palette into ColorMap[0 .. NCol-1]; entries it does not build are zero.
  // SrcBitmap must stay unchanged while the quantizer is used.
  TIEQuantizer(const TIEBitmap& SrcBitmap, TRGB* ColorMap, int NCol);
  ~TIEQuantizer();
  TIEQuantizer(const TIEQuantizer&) = delete;
  TIEQuantizer& operator=(const TIEQuantizer&) = delete;

  // Valid for colours of the source image; -1 for a colour absent from the exact table.
  int PaletteIndexOf(TRGB Color) const;
  // The palette index of every cell (TIEBoxSplitQuantizer::CellOf of a colour's
  // top five bits a channel) when PaletteIndexOf depends on nothing else, else null.
  const std::array<uint8_t, 32768>* CellIndexes() const;

  bool GrayScale() const { return fGrayScale; }
  int NCol() const { return fNCol; }
  // 0 neural network, 1 box split, -1 when neither ran (exact table, gray or other formats).
  int Method() const { return fMethod; }

 private:
  class TExactColors;

  int fMethod = -1;
  std::unique_ptr<TIEBoxSplitQuantizer> fBoxSplit;
  std::unique_ptr<TIENeuralQuantizer> fNeural;
  bool fGrayScale = false;
  std::unique_ptr<TExactColors> fSQ;
  int fNCol = 0;
  const TIEBitmap& fSrcBmp;
};

// The format conversion's colour-to-palette step (image/PaletteQuantizer.h),
// installed there by this file: Dest (ie8p, Source's size) gets a palette of
// at most Dest.PaletteUsed() colours for Source (ie24RGB) and each pixel's index.
void QuantizeToPalette(const TIEBitmap& Source, TIEBitmap& Dest);

}  // namespace murolux
