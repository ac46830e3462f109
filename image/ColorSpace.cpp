#include "image/ColorSpace.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "image/Limits.h"

namespace murolux {

// CMYK stores ink complements, so the arithmetic rule works on k' = 255 - black.
TCMYK IERGB2CMYK(TRGB c) {
  int k = std::max({c.r, c.g, c.b});
  if (k == 0) k = 1;  // black: keeps the divisions defined and stores (0, 0, 0, 1)
  return TCMYK{uint8_t(c.r * 255 / k), uint8_t(c.g * 255 / k), uint8_t(c.b * 255 / k), uint8_t(k)};
}

TRGB IECMYK2RGB(TCMYK c) {
  TRGB out;
  out.r = uint8_t(c.c * c.k / 255);
  out.g = uint8_t(c.m * c.k / 255);
  out.b = uint8_t(c.y * c.k / 255);
  return out;
}

namespace {

// sRGB companding, D65 white. Only 256 inputs, so the powers are computed once.
double Linearize(uint8_t v) {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t;
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table[v];
}

double GammaEncode(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

double LabF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

double LabFInverse(double t) {
  const double t3 = t * t * t;
  return t3 > 0.008856 ? t3 : (t - 0.13793103448) / 7.787;
}

}  // namespace

TCIELab IERGB2CIELab(TRGB c) {
  const double r = Linearize(c.r), g = Linearize(c.g), b = Linearize(c.b);
  const double x = (0.412453 * r + 0.35758 * g + 0.180423 * b) / 0.95047;
  const double y = 0.212671 * r + 0.71516 * g + 0.072169 * b;
  const double z = (0.019334 * r + 0.119193 * g + 0.950227 * b) / 1.088883;
  const double fy = LabF(y);
  const double l = y > 0.008856 ? 116 * std::cbrt(y) - 16 : 903.3 * y;
  const double la = 500 * (LabF(x) - fy);
  const double lb = 200 * (fy - LabF(z));
  // L is stored times 2.5 but read back as L * 100 / 255: the asymmetry is part of the format.
  return TCIELab{uint8_t(TruncClamp(l * 2.5, 0, 255)), int8_t(TruncClamp(la, -128, 127)),
                 int8_t(TruncClamp(lb, -128, 127))};
}

TRGB IECIELab2RGB(TCIELab c) {
  const double fy = (c.l * 0.39215686275 + 16) / 116;
  const double fx = fy + c.a / 500.0;
  const double fz = fy - c.b / 200.0;
  const double x = LabFInverse(fx) * 0.95047;
  const double y = LabFInverse(fy);
  const double z = LabFInverse(fz) * 1.08883;
  const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
  const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
  const double b = 0.0557 * x - 0.204 * y + 1.057 * z;
  TRGB out;
  out.r = uint8_t(RoundClamp(GammaEncode(r) * 255, 0, 255));
  out.g = uint8_t(RoundClamp(GammaEncode(g) * 255, 0, 255));
  out.b = uint8_t(RoundClamp(GammaEncode(b) * 255, 0, 255));
  return out;
}

}  // namespace murolux
