#pragma once
// Self-organising network palette: N neurons learn the colours of a sample of
// the image's pixels, then answer lookups through a green-ordered index.

#include <cstdint>
#include <vector>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

class TIENeuralQuantizer {
 public:
  // Src must be ie24RGB and not empty; Quality is -1 (automatic) or 0..100.
  TIENeuralQuantizer(const TIEBitmap& Src, TRGB* ColorMap, int NCol, int Quality);

  int IndexOf(TRGB c) const;

  // Pixels between two samples; the image's pixel count picks it.
  static int SampleFactor(int64_t pixelCount, int quality);

 private:
  struct TNeuron {
    int32_t b = 0, g = 0, r = 0, index = 0;
  };

  void Learn(const TIEBitmap& Src, int sampleFactor);
  int Contest(int b, int g, int r);
  void AlterSingle(int alpha, int i, int b, int g, int r);
  void AlterNeighbours(int rad, int i, int b, int g, int r);
  void ComputeRadPower(int rad, int alpha);
  void Unbias();
  void BuildGreenIndex();

  int fN;
  std::vector<TNeuron> fNetwork;
  std::vector<int32_t> fBias, fFreq, fRadPower;
  int32_t fGreenIndex[256] = {};
};

}  // namespace murolux
