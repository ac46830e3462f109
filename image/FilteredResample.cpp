/*
 * Scales a rectangle of an ie1g or ie24RGB bitmap into a new bitmap. Projection filters on ie1g
 * keep one bit value by testing whole source areas. Every other case reads the pixels as doubles,
 * filters them in two separable passes, across and then down, with normalized kernel weights, and
 * rounds the result into ie24RGB. When asked, a matching alpha channel goes through its own
 * single-channel pass with the chosen filter's kernel.
 */
#include "image/FilteredResample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;
using enum TResampleFilter;

struct TKernel {
  // Support is the kernel's half-width in source samples when no shrinking takes place.
  double Support;
  double (*Weight)(double);
};

double Box(double x) { return std::abs(x) <= 0.5 ? 1 : 0; }
double Triangle(double x) {
  x = std::abs(x);
  return x < 1 ? 1 - x : 0;
}
double Hermite(double x) {
  x = std::abs(x);
  return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
}
double Bell(double x) {
  x = std::abs(x);
  if (x < 0.5) return 0.75 - x * x;
  if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
  return 0;
}
double BSpline(double x) {
  x = std::abs(x);
  if (x < 1) return (0.5 * x - 1) * x * x + 2.0 / 3;
  if (x < 2) {
    const double t = 2 - x;
    return t * t * t / 6;
  }
  return 0;
}
double Sinc(double x) {
  if (x == 0) return 1;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}
double Lanczos3(double x) {
  x = std::abs(x);
  return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
}
// Cubic family with parameters B and C.
double Cubic(double x, double B, double C) {
  x = std::abs(x);
  if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
  if (x < 2)
    return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
  return 0;
}
double Mitchell(double x) { return Cubic(x, 1.0 / 3, 1.0 / 3); }
double CatmullRom(double x) { return Cubic(x, 0, 0.5); }

TKernel KernelOf(TResampleFilter f) {
  switch (f) {
    case rfHermite:
      return {1, Hermite};
    case rfBell:
      return {1.5, Bell};
    case rfBSpline:
      return {2, BSpline};
    case rfLanczos3:
      return {3, Lanczos3};
    case rfMitchell:
      return {2, Mitchell};
    case rfBicubic:
      return {2, CatmullRom};
    case rfNearest:
      return {0.5, Box};
    case rfNone:
    case rfTriangle:
    case rfLinear:
    case rfFastLinear:
    case rfBilinear:
    case rfProjectBW:
    case rfProjectWB:
      break;
  }
  // Filters with no case of their own, including the projections when they are not used on ie1g,
  // get a triangle of support 1.
  return {1, Triangle};
}

// Contributions of source samples to each of n outputs from m inputs.
struct TContrib {
  int First;
  std::vector<double> Weights;
};

std::vector<TContrib> Contributions(int m, int n, TKernel k) {
  // Shrinking from 4 to 2 gives scale 0.5 and widen 2, so a triangle reaches 2 samples. For output
  // 0, center = 0.5 and the weights come out as 0.75, 0.75, 0.25 and 0.
  const double scale = double(n) / m;
  const double widen = scale < 1 ? 1 / scale : 1;  // shrinking averages a wider area
  const double support = k.Support * widen;
  std::vector<TContrib> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // This maps output pixel centre i to source coordinates, with pixel centres at integer
    // positions.
    const double center = (i + 0.5) / scale - 0.5;
    const int lo = std::max(0, int(std::floor(center - support)));
    const int hi = std::min(m - 1, int(std::ceil(center + support)));
    TContrib& c = out[size_t(i)];
    c.First = lo;
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double wgt = k.Weight((j - center) / widen);
      c.Weights.push_back(wgt);
      sum += wgt;
    }
    if (sum == 0) {  // a box narrower than the step: take the nearest sample
      c.Weights.assign(c.Weights.size(), 0);
      c.Weights[size_t(std::clamp(int(std::lround(center)), lo, hi) - lo)] = 1;
      sum = 1;
    }
    // Weights are normalized to add up to 1, so a flat area stays flat even at the edges, where lo
    // or hi cut the kernel short.
    for (double& wgt : c.Weights) wgt /= sum;
  }
  return out;
}

// Planar samples of the rectangle: channels interleaved per pixel.
std::vector<double> Resample(const std::vector<double>& in, int w, int h, int channels, int nw, int nh,
                             TKernel k) {
  // The first pass fills mid, which is nw by h; the second reads mid and fills out, which is nw by
  // nh. in must hold w * h * channels samples.
  const auto cx = Contributions(w, nw, k), cy = Contributions(h, nh, k);
  std::vector<double> mid(size_t(nw) * h * channels, 0.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < nw; ++x)
      for (size_t j = 0; j < cx[size_t(x)].Weights.size(); ++j) {
        const double wgt = cx[size_t(x)].Weights[j];
        const size_t src = (size_t(y) * w + size_t(cx[size_t(x)].First) + j) * channels;
        const size_t dst = (size_t(y) * nw + x) * channels;
        for (int c = 0; c < channels; ++c) mid[dst + c] += in[src + c] * wgt;
      }
  std::vector<double> out(size_t(nw) * nh * channels, 0.0);
  for (int y = 0; y < nh; ++y)
    for (size_t j = 0; j < cy[size_t(y)].Weights.size(); ++j) {
      const double wgt = cy[size_t(y)].Weights[j];
      const size_t srcRow = (size_t(cy[size_t(y)].First) + j) * nw * channels;
      const size_t dstRow = size_t(y) * nw * channels;
      for (size_t i = 0; i < size_t(nw) * channels; ++i) out[dstRow + i] += mid[srcRow + i] * wgt;
    }
  return out;
}

// A 1-bit projection: an output pixel keeps black (BW) or white (WB) when any
// source pixel of its area has it.
void Project(const TIEBitmap& s, int x, int y, int w, int h, TIEBitmap& out, bool keepBlack) {
  const int nw = out.Width(), nh = out.Height();
  // The source span [first, last] of output position i of n over m samples.
  auto span = [](int i, int n, int m, int& first, int& last) {
    // For n = 2 and m = 5, the spans are 0..1 and 2..4. When enlarging from 2 to 5, the max keeps
    // each span at least one sample long.
    first = int(int64_t(i) * m / n);
    last = std::max(int(int64_t(i + 1) * m / n), first + 1) - 1;
  };
  for (int oy = 0; oy < nh; ++oy) {
    int y1, y2;
    span(oy, nh, h, y1, y2);
    for (int ox = 0; ox < nw; ++ox) {
      int x1, x2;
      span(ox, nw, w, x1, x2);
      bool found = false;  // a pixel of the kept colour in the area
      for (int sy = y1; sy <= y2 && !found; ++sy)
        for (int sx = x1; sx <= x2 && !found; ++sx) found = s.PixelBit(x + sx, y + sy) != keepBlack;
      out.SetPixelBit(ox, oy, keepBlack ? !found : found);
    }
  }
}

}  // namespace

std::unique_ptr<TIEBitmap> ResampleRect(const TIEBitmap& Source, int x, int y, int w, int h, int NewWidth,
                                        int NewHeight, TResampleFilter Filter, bool WithAlpha) {
  const TIEPixelFormat pf = Source.PixelFormat();
  // Other formats, non-positive sizes, and output sizes that ImageSizeAllowed rejects all return
  // null.
  if ((pf != ie1g && pf != ie24RGB) || w <= 0 || h <= 0 || NewWidth <= 0 || NewHeight <= 0 ||
      !ImageSizeAllowed(NewWidth, NewHeight))
    return nullptr;
  const bool projection = pf == ie1g && (Filter == rfProjectBW || Filter == rfProjectWB);
  auto out = std::make_unique<TIEBitmap>(NewWidth, NewHeight, projection ? ie1g : ie24RGB);
  // An empty result means allocation failed, so null is returned.
  if (out->IsEmpty()) return nullptr;
  if (projection) {
    Project(Source, x, y, w, h, *out, Filter == rfProjectBW);
  } else {
    // A 1-bit image shrinking across is reduced by averaging its area.
    const TKernel k = pf == ie1g && NewWidth <= w && !WithAlpha ? TKernel{0.5, Box} : KernelOf(Filter);
    std::vector<double> in(size_t(w) * h * 3);
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        const TRGB c = Source.PixelRGB(x + xx, y + yy);
        double* p = &in[(size_t(yy) * w + xx) * 3];
        // The three values are written back to each output pixel as consecutive bytes in this same
        // order.
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
      }
    const std::vector<double> res = Resample(in, w, h, 3, NewWidth, NewHeight, k);
    for (int yy = 0; yy < NewHeight; ++yy) {
      uint8_t* row = out->Scanline(yy);
      for (size_t i = 0; i < size_t(NewWidth) * 3; ++i)
        row[i] = uint8_t(RoundClamp(res[size_t(yy) * NewWidth * 3 + i], 0, 255));
    }
  }
  const TIEBitmap* alpha = Source.AlphaChannelIfAny();
  // The alpha is resampled only when it matches Source in size. It always uses KernelOf(Filter),
  // never the 1-bit box above.
  if (WithAlpha && alpha && alpha->Width() == Source.Width() && alpha->Height() == Source.Height()) {
    std::vector<double> in(size_t(w) * h);
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) in[size_t(yy) * w + xx] = alpha->Pixel8(x + xx, y + yy);
    const std::vector<double> res = Resample(in, w, h, 1, NewWidth, NewHeight, KernelOf(Filter));
    TIEBitmap* a = out->AlphaChannel();
    for (int yy = 0; yy < NewHeight; ++yy) {
      uint8_t* row = a->Scanline(yy);
      for (int xx = 0; xx < NewWidth; ++xx) row[xx] = uint8_t(RoundClamp(res[size_t(yy) * NewWidth + xx], 0, 255));
    }
    // The result takes the source alpha's Full flag.
    a->SetFull(alpha->Full());
  }
  return out;
}

}  // namespace murolux
