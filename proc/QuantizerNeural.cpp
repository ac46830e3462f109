/*
 * Builds an NCol-colour palette from a 24-bit image with a one-dimensional self-organising
 * network. The constructor runs every step once. The neurons start on the grey diagonal, and Learn
 * trains them on a strided sample of pixels while the learning rate and neighbourhood radius
 * shrink. Unbias then brings them back to 0..255 for ColorMap, and BuildGreenIndex sorts them by
 * green for IndexOf.
 */
#include "proc/QuantizerNeural.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux {

namespace {
constexpr int kNetBiasShift = 4;  // colour values are scaled by 16 while learning
constexpr int kInitAlpha = 1 << 10;
constexpr int kAlphaRadBias = 1 << 18;
constexpr int kRadiusBiasShift = 6;
constexpr int kRadBias = 1 << 8;
constexpr int kRadiusDec = 30;
constexpr int kCycles = 100;
constexpr int kBeta = 64;
constexpr int kBetaGamma = 65536;
}  // namespace

// With quality -1 the factor grows with the image: 1 below 2000 pixels, 15 at 150000, and at most
// 30. Otherwise quality 100 gives 1, 50 gives 15 (14.5 truncated, plus 1) and 0 gives 30.
int TIENeuralQuantizer::SampleFactor(int64_t pixelCount, int quality) {
  if (quality < 0) {
    if (pixelCount < 2000) return 1;
    return RoundClamp(13.0 * double(pixelCount - 2000) / 148000.0 + 2.0, 1, 30);
  }
  quality = std::min(quality, 100);
  return TruncClamp((100 - quality) / 100.0 * 29.0, 0, 29) + 1;
}

TIENeuralQuantizer::TIENeuralQuantizer(const TIEBitmap& Src, TRGB* ColorMap, int NCol, int Quality)
    : fN(NCol),
      fNetwork(size_t(NCol)),
      fBias(size_t(NCol), 0),
      fFreq(size_t(NCol), 65536 / NCol),
      fRadPower(size_t(NCol / 8 + 1), 0) {
  for (int i = 0; i < fN; ++i) {
    // 4096 is 256 in learning units, so with 256 neurons neuron i starts at 16 * i.
    const int32_t v = int32_t(int64_t(i) * 4096 / fN);
    fNetwork[size_t(i)] = {v, v, v, 0};
  }
  Learn(Src, SampleFactor(int64_t(Src.Width()) * Src.Height(), Quality));
  Unbias();
  for (int i = 0; i < fN; ++i) {
    const TNeuron& n = fNetwork[size_t(i)];
    ColorMap[i] = TRGB{uint8_t(n.b), uint8_t(n.g), uint8_t(n.r)};
  }
  BuildGreenIndex();
}

void TIENeuralQuantizer::ComputeRadPower(int rad, int alpha) {
  // Weights fall from alpha * 256 at distance 0 toward 0 at rad. With rad 4 and alpha 1024,
  // distance 2 gets 0.75 of kAlphaRadBias.
  for (int i = 0; i < rad; ++i) fRadPower[size_t(i)] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
}

void TIENeuralQuantizer::Learn(const TIEBitmap& Src, int sampleFactor) {
  const int width = Src.Width();
  const int64_t total = int64_t(width) * Src.Height();
  const int64_t byteCount = 3 * total;
  const int alphaDec = 30 + (sampleFactor - 1) / 3;
  const int64_t samplePixels = byteCount / (3 * int64_t(sampleFactor));
  const int64_t delta = std::max<int64_t>(samplePixels / kCycles, 1);
  int alpha = kInitAlpha;
  // The radius keeps 6 fraction bits: with 256 neurons it starts at 2048, a reach of 32 neurons.
  int radius = (fN / 8) << kRadiusBiasShift;
  int rad = radius >> kRadiusBiasShift;
  if (rad <= 1) rad = 0;
  ComputeRadPower(rad, alpha);

  int64_t step;
  // The stride is chosen from values that do not divide the byte count.
  if (byteCount % 499 != 0) step = 499;
  else if (byteCount % 491 != 0) step = 491;
  else if (byteCount % 487 != 0) step = 487;
  else step = 503;

  int64_t p = 0;
  for (int64_t i = 0; i < samplePixels;) {
    const TRGB& px = reinterpret_cast<const TRGB*>(Src.Scanline(int(p / width)))[p % width];
    const int b = px.b << kNetBiasShift, g = px.g << kNetBiasShift, r = px.r << kNetBiasShift;
    const int winner = Contest(b, g, r);
    AlterSingle(alpha, winner, b, g, r);
    if (rad != 0) AlterNeighbours(rad, winner, b, g, r);
    // A full modulo: on images smaller than the step one subtraction is not enough.
    p = (p + step) % total;
    ++i;
    if (i % delta == 0) {
      alpha -= alpha / alphaDec;
      radius -= radius / kRadiusDec;
      rad = radius >> kRadiusBiasShift;
      if (rad <= 1) rad = 0;
      ComputeRadPower(rad, alpha);
    }
  }
}

// Returns the nearest neuron after its bias is subtracted, but it is the plain nearest one that
// gains frequency and loses bias. Every neuron's frequency also decays by 1/1024 into its bias, so
// neurons that seldom win grow easier to pick.
int TIENeuralQuantizer::Contest(int b, int g, int r) {
  int64_t bestDist = INT64_MAX, bestBiasDist = INT64_MAX;
  int bestPos = -1, bestBiasPos = -1;
  for (int i = 0; i < fN; ++i) {
    const TNeuron& n = fNetwork[size_t(i)];
    const int64_t dist = std::abs(n.b - b) + std::abs(n.g - g) + std::abs(n.r - r);
    if (dist < bestDist) {
      bestDist = dist;
      bestPos = i;
    }
    // The bias is read unsigned: a neuron whose bias went negative wins easily.
    const int64_t biasDist = dist - int64_t(uint32_t(fBias[size_t(i)]) >> 12);
    if (biasDist < bestBiasDist) {
      bestBiasDist = biasDist;
      bestBiasPos = i;
    }
    const int32_t betaFreq = fFreq[size_t(i)] >> 10;
    fFreq[size_t(i)] -= betaFreq;
    fBias[size_t(i)] = int32_t(uint32_t(fBias[size_t(i)]) + (uint32_t(betaFreq) << 10));
  }
  fFreq[size_t(bestPos)] += kBeta;
  fBias[size_t(bestPos)] = int32_t(uint32_t(fBias[size_t(bestPos)]) - uint32_t(kBetaGamma));
  return bestBiasPos;
}

// At the starting alpha of 1024 the neuron lands exactly on the pixel.
void TIENeuralQuantizer::AlterSingle(int alpha, int i, int b, int g, int r) {
  TNeuron& n = fNetwork[size_t(i)];
  n.b -= ((n.b - b) * alpha) / kInitAlpha;
  n.g -= ((n.g - g) * alpha) / kInitAlpha;
  n.r -= ((n.r - r) * alpha) / kInitAlpha;
}

// Neurons at distance q on both sides get weight fRadPower[q]. With i 0 and rad 3, only neurons 1
// and 2 move.
void TIENeuralQuantizer::AlterNeighbours(int rad, int i, int b, int g, int r) {
  const int lo = std::max(i - rad, -1);
  const int hi = std::min(i + rad, fN);
  int j = i + 1, k = i - 1, q = 1;
  auto move = [&](TNeuron& n, int64_t a) {
    n.b -= int32_t((int64_t(n.b - b) * a) / kAlphaRadBias);
    n.g -= int32_t((int64_t(n.g - g) * a) / kAlphaRadBias);
    n.r -= int32_t((int64_t(n.r - r) * a) / kAlphaRadBias);
  };
  while (j < hi || k > lo) {
    const int32_t a = fRadPower[size_t(q++)];
    if (j < hi) move(fNetwork[size_t(j++)], a);
    if (k > lo) move(fNetwork[size_t(k--)], a);
  }
}

// Adds 8 before the shift to round: 100 becomes 6 and 4087 becomes 255. index keeps the ColorMap
// slot for use after sorting.
void TIENeuralQuantizer::Unbias() {
  for (int i = 0; i < fN; ++i) {
    TNeuron& n = fNetwork[size_t(i)];
    for (int32_t* v : {&n.b, &n.g, &n.r})
      *v = int32_t(std::min<uint32_t>(uint32_t(*v + (1 << (kNetBiasShift - 1))) >> kNetBiasShift, 255));
    n.index = i;
  }
}

// Selection sort by green. fGreenIndex[g] is the middle of the neurons with green g; greens with
// no neuron point to the first neuron of the next green, or to the last neuron. For greens 0, 0,
// 5, entry 0 is 1 and every other entry is 2.
void TIENeuralQuantizer::BuildGreenIndex() {
  int previous = 0, start = 0;
  for (int i = 0; i < fN; ++i) {
    int smallest = i;
    for (int j = i + 1; j < fN; ++j)
      if (fNetwork[size_t(j)].g < fNetwork[size_t(smallest)].g) smallest = j;
    if (smallest != i) std::swap(fNetwork[size_t(i)], fNetwork[size_t(smallest)]);
    const int green = fNetwork[size_t(i)].g;
    if (green != previous) {
      fGreenIndex[previous] = (start + i) >> 1;
      for (int j = previous + 1; j < green; ++j) fGreenIndex[j] = i;
      previous = green;
      start = i;
    }
  }
  fGreenIndex[previous] = (start + fN - 1) >> 1;
  for (int j = previous + 1; j < 256; ++j) fGreenIndex[j] = fN - 1;
}

// Searches both ways from fGreenIndex[g]. Because the neurons are sorted by green, a direction
// stops once its green gap alone reaches the best distance. The start of 1000 exceeds any
// distance, which is at most 765, so the first neuron checked always becomes the best.
int TIENeuralQuantizer::IndexOf(TRGB c) const {
  const int b = c.b, g = c.g, r = c.r;
  int bestDist = 1000, best = -1;
  int i = fGreenIndex[g], j = i - 1;
  while (i < fN || j >= 0) {
    if (i < fN) {
      const TNeuron& n = fNetwork[size_t(i)];
      int dist = n.g - g;
      if (dist >= bestDist) {
        i = fN;
      } else {
        ++i;
        dist = std::abs(dist) + std::abs(n.b - b);
        if (dist < bestDist) {
          dist += std::abs(n.r - r);
          if (dist < bestDist) {
            bestDist = dist;
            best = n.index;
          }
        }
      }
    }
    if (j >= 0) {
      const TNeuron& n = fNetwork[size_t(j)];
      int dist = g - n.g;
      if (dist >= bestDist) {
        j = -1;
      } else {
        --j;
        dist = std::abs(dist) + std::abs(n.b - b);
        if (dist < bestDist) {
          dist += std::abs(n.r - r);
          if (dist < bestDist) {
            bestDist = dist;
            best = n.index;
          }
        }
      }
    }
  }
  return best;
}

}  // namespace murolux
