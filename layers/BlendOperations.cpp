/*
 * Implements the layer blend operations. Per-channel formulas work on 0..255 values, with A the
 * upper and B the lower channel. Whole-pixel operations work on RGB, on HSL, or on row parity for
 * the stereo modes. kOperations, indexed by TIERenderOperation, binds each operation to its name,
 * caption, pixel function and, for per-channel operations, its channel function. Every lookup goes
 * through EntryOf, which yields null for out-of-range operations. ChannelBlendTable builds, once
 * per operation, a 65536-entry result table for the row renderers. RGBToHSL and HSLToRGB convert
 * between bytes and H, S, L in 0..1.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "layers/BlendTable.h"
#include "layers/TIERenderOperation.h"

namespace murolux {

namespace {

using ChannelFn = int (*)(int A, int B);  // A upper, B lower, both 0..255
using PixelFn = void (*)(const TRGB& upper, TRGB& lower, int row);

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A cosine curve built once on first use, rising from 0 at index 0 to 128 at index 255; index 128
// gives about 64, since cos(pi * 128 / 255) is close to zero.
const std::array<int, 256>& InterpolationTable() {
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    for (int i = 0; i < 256; ++i)
      t[size_t(i)] = RoundClamp(64 - 64 * std::cos(std::numbers::pi * i / 255), 0, 128);
    return t;
  }();
  return table;
}

// --- operations on one channel ---
int Add(int A, int B) { return Clamp255(A + B); }
// Absolute difference, symmetric in its inputs: A = 200 and B = 50 give 150.
int Sub(int A, int B) { return std::abs(B - A); }
// An upper value of 0 divides by 1, so Div(0, 200) = 200 instead of dividing by zero.
int Div(int A, int B) { return B / std::max(A, 1); }
// Shifting by 8 stands for dividing by 256: Mul(128, 200) = 25600 >> 8 = 100.
int Mul(int A, int B) { return (A * B) >> 8; }
int Or(int A, int B) { return A | B; }
int And(int A, int B) { return A & B; }
int Xor(int A, int B) { return A ^ B; }
int Max(int A, int B) { return std::max(A, B); }
int Min(int A, int B) { return std::min(A, B); }
int Average(int A, int B) { return (A + B) >> 1; }
// Computed in floating point and truncated: Screen(128, 128) = 255 - 127 * 127 / 255.0 = 191.75,
// giving 191.
int Screen(int A, int B) { return TruncClamp(255 - (255 - A) * (255 - B) / 255.0, 0, 255); }
int Negation(int A, int B) { return 255 - std::abs(255 - A - B); }
int Exclusion(int A, int B) { return A + B - ((A * B) >> 7); }
// Overlay picks its branch by the lower value and HardLight by the upper one; the formulas are
// otherwise the same, e.g. Overlay(100, 64) = 6400 >> 7 = 50.
int Overlay(int A, int B) { return B < 128 ? (A * B) >> 7 : 255 - (((255 - A) * (255 - B)) >> 7); }
int HardLight(int A, int B) { return A < 128 ? (A * B) >> 7 : 255 - (((255 - A) * (255 - B)) >> 7); }
int SoftLight(int A, int B) {
  const double a = A / 255.0, b = B / 255.0;
  // Works on fractions in 0..1 and picks the square-root branch when the upper value reaches one
  // half.
  const double f = a < 0.5 ? b * b * (1 - 2 * a) + 2 * a * b : std::sqrt(b) * (2 * a - 1) + 2 * b * (1 - a);
  return TruncClamp(f * 255, 0, 255);
}
int XFader(int A, int B) {
  const int m = (A * B) >> 8;
  const int s = ((255 - A) * (255 - B)) >> 8;
  return (((255 - s - m) * B) >> 8) + m;
}
// The A == 255 case is handled separately because 255 - A would be zero; for example A = 128 and B
// = 100 give 25600 / 127 = 201.
int ColorEdge(int A, int B) { return A == 255 ? 255 : std::min((B << 8) / (255 - A), 255); }
int ColorBurn(int A, int B) { return A == 0 ? 0 : std::max(255 - ((255 - B) << 8) / A, 0); }
int InverseColorDodge(int A, int B) { return B == 255 ? 255 : std::min((A << 8) / (255 - B), 255); }
int InverseColorBurn(int A, int B) { return B == 0 ? 0 : std::max(255 - ((255 - A) << 8) / B, 0); }
// The first branch guards its divisor with A == 255; in the second, A + B >= 256 and A <= 255
// force B >= 1, so the division by B is defined.
int SoftDodge(int A, int B) {
  if (A + B < 256) return A == 255 ? 255 : std::min((B << 7) / (255 - A), 255);
  return std::max(255 - ((255 - A) << 7) / B, 0);
}
// Mirror of SoftDodge with A and B swapped; A + B >= 256 forces A >= 1 in the second branch.
int SoftBurn(int A, int B) {
  if (A + B < 256) return B == 255 ? 255 : std::min((A << 7) / (255 - B), 255);
  return std::max(255 - ((255 - B) << 7) / A, 0);
}
// Reflect(128, 100) = 10000 / 127 = 78; A == 255 is returned directly to avoid a zero divisor.
int Reflect(int A, int B) { return A == 255 ? 255 : std::min(B * B / (255 - A), 255); }
int Glow(int A, int B) { return B == 255 ? 255 : std::min(A * A / (255 - B), 255); }
int Freeze(int A, int B) { return A == 0 ? 0 : std::max(255 - (255 - B) * (255 - B) / A, 0); }
int Eat(int A, int B) { return B == 0 ? 0 : std::max(255 - (255 - A) * (255 - A) / B, 0); }
int Subtractive(int A, int B) { return Clamp255(A + B - 256); }
// Each table entry is at most 128, so the sum can reach 256 and is capped at 255.
int Interpolation(int A, int B) {
  const auto& T = InterpolationTable();
  return std::min(T[size_t(A)] + T[size_t(B)], 255);
}
int Stamp(int A, int B) { return Clamp255(B + 2 * A - 256); }

// Adapts a channel function to the pixel signature by applying it to red, green and blue
// separately; the row number is ignored.
template <ChannelFn F>
void PerChannel(const TRGB& u, TRGB& l, int) {
  l.r = uint8_t(F(u.r, l.r));
  l.g = uint8_t(F(u.g, l.g));
  l.b = uint8_t(F(u.b, l.b));
}

// --- operations on the whole pixel ---
void Normal(const TRGB& u, TRGB& l, int) { l = u; }
// Red, Green and Blue copy only that one channel of the upper pixel and keep the lower pixel's
// other two channels.
void Red(const TRGB& u, TRGB& l, int) { l.r = u.r; }
void Green(const TRGB& u, TRGB& l, int) { l.g = u.g; }
void Blue(const TRGB& u, TRGB& l, int) { l.b = u.b; }

struct THSL {
  double H, S, L;
};
THSL HSLOf(const TRGB& c) {
  THSL v;
  RGBToHSL(c.r, c.g, c.b, v.H, v.S, v.L);
  return v;
}
// Takes the upper pixel's hue with the lower pixel's saturation and lightness.
void Hue(const TRGB& u, TRGB& l, int) {
  const THSL a = HSLOf(u), b = HSLOf(l);
  l = HSLToRGB(a.H, b.S, b.L);
}
void Saturation(const TRGB& u, TRGB& l, int) {
  const THSL a = HSLOf(u), b = HSLOf(l);
  l = HSLToRGB(b.H, a.S, b.L);
}
void Color(const TRGB& u, TRGB& l, int) {
  const THSL a = HSLOf(u), b = HSLOf(l);
  l = HSLToRGB(a.H, a.S, b.L);
}
// Per the arguments passed, takes the upper pixel's hue and lightness with the lower pixel's
// saturation.
void Luminosity(const TRGB& u, TRGB& l, int) {
  const THSL a = HSLOf(u), b = HSLOf(l);
  l = HSLToRGB(a.H, b.S, a.L);
}

// Gray of the upper pixel goes into red and green, gray of the lower pixel into blue.
void StereoBW(const TRGB& u, TRGB& l, int) {
  const uint8_t gU = uint8_t(GrayOf(u)), gL = uint8_t(GrayOf(l));
  l = TRGB{gU, gU, gL};
}
// The lower pixel keeps its red; green and blue come from the upper pixel.
void StereoColor(const TRGB& u, TRGB& l, int) {
  l.g = u.g;
  l.b = u.b;
}
// Each output channel is a fixed linear mix of all six input channels, rounded and clamped to
// 0..255.
void StereoColorDubois(const TRGB& u, TRGB& l, int) {
  const double Lr = l.r, Lg = l.g, Lb = l.b, Rr = u.r, Rg = u.g, Rb = u.b;
  const double r = 0.4561 * Lr + 0.500484 * Lg + 0.176381 * Lb - 0.0434706 * Rr - 0.0879388 * Rg - 0.00155529 * Rb;
  const double g =
      -0.0400822 * Lr - 0.0378246 * Lg - 0.0157589 * Lb + 0.378476 * Rr + 0.73364 * Rg - 0.0184503 * Rb;
  const double b =
      -0.0152161 * Lr - 0.0205971 * Lg - 0.00546856 * Lb - 0.0721527 * Rr - 0.112961 * Rg + 1.2264 * Rb;
  l.r = uint8_t(RoundClamp(r, 0, 255));
  l.g = uint8_t(RoundClamp(g, 0, 255));
  l.b = uint8_t(RoundClamp(b, 0, 255));
}
// Uses the row number passed in: even rows take the upper pixel, odd rows keep the lower one;
// StereoOdd is the reverse.
void StereoEven(const TRGB& u, TRGB& l, int row) {
  if ((row & 1) == 0) l = u;
}
void StereoOdd(const TRGB& u, TRGB& l, int row) {
  if ((row & 1) != 0) l = u;
}

struct TOperationEntry {
  const char* Name;
  const char* Caption;
  PixelFn Pixel;
  ChannelFn Channel;  // null for whole-pixel operations
};

// In the order of TIERenderOperation.
constexpr TOperationEntry kOperations[kRenderOperationCount] = {
    {"Normal", "Normal", Normal, nullptr},
    {"Add", "Add (Additive)", PerChannel<Add>, Add},
    {"Sub", "Sub (Difference)", PerChannel<Sub>, Sub},
    {"Div", "Div", PerChannel<Div>, Div},
    {"Mul", "Mul", PerChannel<Mul>, Mul},
    {"OR", "OR", PerChannel<Or>, Or},
    {"AND", "AND", PerChannel<And>, And},
    {"XOR", "XOR", PerChannel<Xor>, Xor},
    {"MAX", "MAX (Lighten)", PerChannel<Max>, Max},
    {"MIN", "MIN (Darken)", PerChannel<Min>, Min},
    {"Average", "Average", PerChannel<Average>, Average},
    {"Screen", "Screen", PerChannel<Screen>, Screen},
    {"Negation", "Negation", PerChannel<Negation>, Negation},
    {"Exclusion", "Exclusion", PerChannel<Exclusion>, Exclusion},
    {"Overlay", "Overlay", PerChannel<Overlay>, Overlay},
    {"HardLight", "HardLight", PerChannel<HardLight>, HardLight},
    {"SoftLight", "SoftLight", PerChannel<SoftLight>, SoftLight},
    {"XFader", "XFader", PerChannel<XFader>, XFader},
    {"ColorEdge", "ColorEdge", PerChannel<ColorEdge>, ColorEdge},
    {"ColorBurn", "ColorBurn", PerChannel<ColorBurn>, ColorBurn},
    {"InverseColorDodge", "InverseColorDodge", PerChannel<InverseColorDodge>, InverseColorDodge},
    {"InverseColorBurn", "InverseColorBurn", PerChannel<InverseColorBurn>, InverseColorBurn},
    {"SoftDodge", "SoftDodge", PerChannel<SoftDodge>, SoftDodge},
    {"SoftBurn", "SoftBurn", PerChannel<SoftBurn>, SoftBurn},
    {"Reflect", "Reflect", PerChannel<Reflect>, Reflect},
    {"Glow", "Glow", PerChannel<Glow>, Glow},
    {"Freeze", "Freeze", PerChannel<Freeze>, Freeze},
    {"Eat", "Eat", PerChannel<Eat>, Eat},
    {"Subtractive", "Subtractive", PerChannel<Subtractive>, Subtractive},
    {"Interpolation", "Interpolation", PerChannel<Interpolation>, Interpolation},
    {"Stamp", "Stamp", PerChannel<Stamp>, Stamp},
    {"Red", "Red", Red, nullptr},
    {"Green", "Green", Green, nullptr},
    {"Blue", "Blue", Blue, nullptr},
    {"Hue", "Hue", Hue, nullptr},
    {"Saturation", "Saturation", Saturation, nullptr},
    {"Color", "Color", Color, nullptr},
    {"Luminosity", "Luminosity", Luminosity, nullptr},
    {"StereoBW", "", StereoBW, nullptr},
    {"StereoColor", "", StereoColor, nullptr},
    {"StereoColorDubois", "", StereoColorDubois, nullptr},
    {"StereoEven", "", StereoEven, nullptr},
    {"StereoOdd", "", StereoOdd, nullptr},
};

// A negative operation turns into a very large size_t, so it is rejected by the same bound check
// as values past the end.
const TOperationEntry* EntryOf(TIERenderOperation op) {
  const auto i = size_t(op);
  return i < size_t(kRenderOperationCount) ? &kOperations[i] : nullptr;
}

// Folds only ASCII A..Z to lower case; other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view RenderOperationName(TIERenderOperation op) {
  const TOperationEntry* e = EntryOf(op);
  return e ? e->Name : "";
}

std::string_view RenderOperationCaption(TIERenderOperation op) {
  const TOperationEntry* e = EntryOf(op);
  return e ? e->Caption : "";
}

// Linear search in table order, case-insensitive, so "add" yields the Add operation; out is left
// untouched when no name matches.
bool RenderOperationFromName(std::string_view name, TIERenderOperation& out) {
  for (int i = 0; i < kRenderOperationCount; ++i)
    if (EqualNoCase(name, kOperations[i].Name)) {
      out = TIERenderOperation(i);
      return true;
    }
  return false;
}

// An out-of-range operation leaves the lower pixel unchanged.
void BlendPixel(const TRGB& upper, TRGB& lower, TIERenderOperation op, int row) {
  if (const TOperationEntry* e = EntryOf(op)) e->Pixel(upper, lower, row);
}

// The index is upper * 256 + lower, so upper 2 and lower 3 read entry 515.
const uint8_t* ChannelBlendTable(TIERenderOperation op) {
  const TOperationEntry* e = EntryOf(op);
  if (!e || !e->Channel) return nullptr;
  // Each slot is built at most once under its own once_flag, so concurrent first calls for one
  // operation build a single table; the tables live until program exit, so the returned pointer
  // stays valid.
  static std::array<std::unique_ptr<uint8_t[]>, kRenderOperationCount> tables;
  static std::array<std::once_flag, kRenderOperationCount> built;
  const auto i = size_t(op);
  std::call_once(built[i], [&] {
    auto t = std::make_unique<uint8_t[]>(65536);
    for (int A = 0; A < 256; ++A)
      for (int B = 0; B < 256; ++B) t[size_t(A * 256 + B)] = uint8_t(e->Channel(A, B));
    tables[i] = std::move(t);
  });
  return tables[i].get();
}

// Pure red (255, 0, 0) gives mx = 1, mn = 0, L = 0.5, d = 1, S = 1 / (2 - 1) = 1 and H = 0.
void RGBToHSL(uint8_t r8, uint8_t g8, uint8_t b8, double& H, double& S, double& L) {
  const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  L = (mx + mn) / 2;
  // Gray pixels have no defined hue; hue and saturation are both reported as 0.
  if (mx == mn) {
    H = 0;
    S = 0;
    return;
  }
  const double d = mx - mn;
  S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  if (mx == r) H = (g - b) / d;
  else if (mx == g) H = (b - r) / d + 2;
  else H = (r - g) / d + 4;
  // Scales hue from sixths to 0..1 and wraps negatives: (255, 0, 128) gives H = -0.502, then
  // -0.0837, then 0.916.
  H /= 6;
  if (H < 0) H += 1;
}

namespace {
// Wraps h by at most one turn, then returns the channel from the piecewise ramp between p and q.
double HueToChannel(double p, double q, double h) {
  if (h < 0) h += 1;
  else if (h > 1) h -= 1;
  if (6 * h < 1) return p + (q - p) * 6 * h;
  if (2 * h < 1) return q;
  if (3 * h < 2) return p + (q - p) * (2.0 / 3 - h) * 6;
  return p;
}
uint8_t ChannelByte(double x) { return uint8_t(RoundClamp(x * 255, 0, 255)); }
}  // namespace

// Hue is wrapped by at most one turn into 0..1, while saturation and lightness are clamped; zero
// saturation yields a gray of the lightness.
TRGB HSLToRGB(double H, double S, double L) {
  if (H < 0) H += 1;
  else if (H > 1) H -= 1;
  S = std::clamp(S, 0.0, 1.0);
  L = std::clamp(L, 0.0, 1.0);
  if (S == 0) {
    const uint8_t v = ChannelByte(L);
    return TRGB{v, v, v};
  }
  const double q = L <= 0.5 ? L * (1 + S) : L + S - L * S;
  const double p = 2 * L - q;
  TRGB out;
  // Red, green and blue read the hue shifted by +1/3, 0 and -1/3; HueToChannel wraps the shifted
  // values.
  out.r = ChannelByte(HueToChannel(p, q, H + 1.0 / 3));
  out.g = ChannelByte(HueToChannel(p, q, H));
  out.b = ChannelByte(HueToChannel(p, q, H - 1.0 / 3));
  return out;
}

}  // namespace murolux
