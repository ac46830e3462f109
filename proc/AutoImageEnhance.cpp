#include "proc/AutoImageEnhance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "proc/EnhanceCompress.h"
#include "proc/EnhanceLuma.h"
#include "proc/EnhanceOutput.h"
#include "proc/ParallelChunks.h"
#include "proc/RecursiveGaussian.h"

namespace murolux {

namespace {

// The image is padded with black: 8 columns on the left and 8 rows at the bottom.
constexpr int kPad = 8;
// Columns filtered together in a vertical pass (several cache lines of each
// row, so the walk down the columns costs fewer page lookups), and rows in a
// horizontal one (two vectors of independent lanes, while a block of rows
// stays in the second-level cache).
constexpr int kLanes = 48;
constexpr int kRowLanes = 16;

// A float image of the padded size.
struct TPlane {
  int Width = 0, Height = 0;
  std::vector<float> Samples;
  TPlane(int w, int h) : Width(w), Height(h), Samples(size_t(w) * size_t(h)) {}
  float* Row(int y) { return Samples.data() + size_t(y) * size_t(Width); }
  const float* Row(int y) const { return Samples.data() + size_t(y) * size_t(Width); }
};

// Luma levels of the padded image, kept as bytes; the float luma is LumaOf(level).
struct TLuma {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Levels;
  const uint8_t* Row(int y) const { return Levels.data() + size_t(y) * size_t(Width); }
};

// LumaOf of every level, for the loops that would otherwise divide per sample.
std::array<float, 256> MakeLumaTable() {
  std::array<float, 256> table{};
  for (int level = 0; level < 256; ++level) table[size_t(level)] = LumaOf(uint8_t(level));
  return table;
}
const std::array<float, 256> kLumaOfLevel = MakeLumaTable();

TLuma MeasureLuma(const TIEBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  TLuma luma{w + kPad, h + kPad, std::vector<uint8_t>(size_t(w + kPad) * size_t(h + kPad), 0)};
  const TLumaRowFn lumaRow = SelectLumaRow();
  ParallelChunks(h, 32, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      lumaRow(reinterpret_cast<const TRGB*>(bitmap.Scanline(y)), w,
              luma.Levels.data() + size_t(y) * size_t(luma.Width) + kPad);
  });
  return luma;
}

// Horizontal pass: each row of the source (sourceRow(y), w samples through
// toValue) into the same row of out, which keeps the columns from firstColumn
// on; kRowLanes rows at a time side by side. The block is filled and emptied
// in memory order, one sample of each row in turn.
template <typename SourceRowFn, typename ToValueFn>
void GaussRows(const TRecursiveGaussian& gauss, SourceRowFn sourceRow, ToValueFn toValue, int w, int firstColumn,
               TPlane& out) {
  const int h = out.Height;
  const int blocks = (h + kRowLanes - 1) / kRowLanes;
  ParallelChunks(blocks, 32, [&](int b0, int b1) {
    std::vector<double> block(size_t(w) * kRowLanes);
    for (int b = b0; b < b1; ++b) {
      const int y0 = b * kRowLanes, lanes = std::min(kRowLanes, h - y0);
      decltype(sourceRow(0)) src[kRowLanes];
      float* dst[kRowLanes];
      for (int j = 0; j < lanes; ++j) {
        src[j] = sourceRow(y0 + j);
        dst[j] = out.Row(y0 + j);
      }
      double* sample = block.data();
      for (int x = 0; x < w; ++x)
        for (int j = 0; j < lanes; ++j) *sample++ = toValue(src[j][x]);
      gauss.Filter(block.data(), w, lanes);
      const double* result = block.data() + size_t(firstColumn) * size_t(lanes);
      for (int x = 0; x < out.Width; ++x)
        for (int j = 0; j < lanes; ++j) dst[j][x] = float(*result++);
    }
  });
}

// Rows ahead that the column walks ask the memory for: a column step jumps a
// whole row, which the hardware does not guess on its own.
constexpr int kRowsAhead = 12;

// Vertical pass in place: each result is the adaptation level of the value
// at its place (in valueRow(y)), which compressRow stores compressed.
template <typename ValueRowFn, typename CompressRowFn>
void GaussColumnsAndCompress(const TRecursiveGaussian& gauss, TPlane& plane, ValueRowFn valueRow,
                             CompressRowFn compressRow) {
  const int w = plane.Width, h = plane.Height;
  const int blocks = (w + kLanes - 1) / kLanes;
  ParallelChunks(blocks, 32, [&](int b0, int b1) {
    std::vector<double> block(size_t(h) * kLanes);
    for (int b = b0; b < b1; ++b) {
      const int x0 = b * kLanes, lanes = std::min(kLanes, w - x0);
      for (int y = 0; y < h; ++y) {
        if (y + kRowsAhead < h) __builtin_prefetch(plane.Row(y + kRowsAhead) + x0);
        const float* src = plane.Row(y) + x0;
        double* dst = block.data() + size_t(y) * size_t(lanes);
        for (int j = 0; j < lanes; ++j) dst[j] = src[j];
      }
      gauss.Filter(block.data(), h, lanes);
      for (int y = 0; y < h; ++y) {
        if (y + kRowsAhead < h) {
          __builtin_prefetch(plane.Row(y + kRowsAhead) + x0, 1);
          __builtin_prefetch(valueRow(y + kRowsAhead) + x0);
        }
        compressRow(plane.Row(y) + x0, valueRow(y) + x0, block.data() + size_t(y) * size_t(lanes), lanes);
      }
    }
  });
}

// The offset of the next scale: half the mean over (width - 1) x (height - 1), summed in row order.
double HalfMean(const TPlane& plane) {
  double sum = 0;
  for (float v : plane.Samples) sum += v;
  return 0.5 * sum / (double(plane.Width - 1) * double(plane.Height - 1));
}

// Column bands of the second scale: a third of the plane at a time once a
// plane passes 32 MiB, which keeps a 24-megapixel enhancement near three
// pictures' worth of memory, at the price of filtering its rows three times.
int SecondScaleBands(int w, int h) {
  constexpr int64_t kWholePlaneBytes = int64_t(32) << 20;
  return int64_t(w) * h * int64_t(sizeof(float)) > kWholePlaneBytes ? 3 : 1;
}

std::array<uint8_t, 256> PowerTable(double exponent) {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const double base = i / 255.0;
    // Power(0, e) is 0 for e > 0 and Power(x, 0) is 1.
    const double p =
        exponent == 0 ? 1.0 : (base == 0 ? (exponent > 0 ? 0.0 : HUGE_VAL) : std::pow(base, exponent));
    table[size_t(i)] = uint8_t(RoundClamp(p * 255, 0, 255));
  }
  return table;
}

}  // namespace

void AutoImageEnhance3(TIEBitmap& bitmap, double Gamma, int Saturation, const TIEProgressFn& progress) {
  AutoImageEnhance3InBands(bitmap, Gamma, Saturation,
                           SecondScaleBands(bitmap.Width() + kPad, bitmap.Height() + kPad), progress);
}

void AutoImageEnhance3InBands(TIEBitmap& bitmap, double Gamma, int Saturation, int Bands,
                              const TIEProgressFn& progress) {
  if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB || bitmap.IsEmpty()) return;
  const int w = bitmap.Width(), h = bitmap.Height();

  const TLuma luma = MeasureLuma(bitmap);
  const int pw = luma.Width, ph = luma.Height;
  ReportProgress(progress, 9);

  // First scale: a1 (then r1 in place) from the luma. The offset, a sum that
  // must run in row order on one core, is only needed by the column pass, so
  // it is taken beside the row pass.
  TPlane first(pw, ph);
  const TRecursiveGaussian wide(3.0);
  double lumaSum = 0;
  std::thread summing([&] {
    for (uint8_t level : luma.Levels) lumaSum += kLumaOfLevel[level];
  });
  GaussRows(
      wide, [&](int y) { return luma.Row(y); }, [](uint8_t level) { return double(kLumaOfLevel[level]); }, pw, 0,
      first);
  summing.join();
  const double c1 = 0.5 * lumaSum / (double(pw - 1) * double(ph - 1));
  ReportProgress(progress, 18);
  const TCompressLevelsRowFn compressLevels = SelectCompressLevelsRow();
  GaussColumnsAndCompress(
      wide, first, [&](int y) { return luma.Row(y); },
      [&](float* out, const uint8_t* levels, const double* adaptation, int n) {
        compressLevels(out, levels, adaptation, c1, n);
      });
  ReportProgress(progress, 45);

  TEnhanceTables tables;
  tables.In = PowerTable(1 / 2.2);
  tables.In[0] = 1;  // a black channel must not divide by 0
  tables.Out = PowerTable(1 / Gamma);
  // Trunc(L * 255) of the stored float luma: a hair below level / 255 gives level - 1.
  for (int i = 0; i < 256; ++i)
    tables.LumaIndex[size_t(i)] = uint8_t(TruncClamp(double(LumaOf(uint8_t(i))) * 255, 0, 255));
  const double s = Saturation / 100.0;
  const TEnhanceOutputRowFn outputRow = SelectEnhanceOutputRow();

  // Second scale: a2 (then r2 in place) from r1, its offset again beside the
  // row pass. A large picture keeps a2 a band of columns at a time, each band's
  // rows filtered whole, and finishes the band's pixels before the next.
  const TRecursiveGaussian narrow(1.5);
  const int bands = std::clamp(Bands, 1, pw);
  TPlane second((pw + bands - 1) / bands, ph);
  double c2 = 0;
  summing = std::thread([&] { c2 = HalfMean(first); });
  const TCompressFloatsRowFn compressFloats = SelectCompressFloatsRow();
  for (int band = 0; band < bands; ++band) {
    const int x0 = int(int64_t(pw) * band / bands), x1 = int(int64_t(pw) * (band + 1) / bands);
    second.Width = x1 - x0;
    GaussRows(
        narrow, [&](int y) { return static_cast<const float*>(first.Row(y)); }, [](float v) { return double(v); },
        pw, x0, second);
    if (summing.joinable()) summing.join();
    GaussColumnsAndCompress(
        narrow, second, [&](int y) { return first.Row(y) + x0; },
        [&](float* out, const float* values, const double* adaptation, int n) {
          compressFloats(out, values, adaptation, c2, n);
        });
    // Only the unpadded area is kept, so only it is computed.
    const int left = std::max(x0 - kPad, 0), right = std::min(x1 - kPad, w);
    if (left < right)
      ParallelChunks(h, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
          outputRow(reinterpret_cast<TRGB*>(bitmap.Scanline(y)) + left, luma.Row(y) + kPad + left,
                    second.Row(y) + (left + kPad - x0), right - left, tables, s);
      });
    ReportProgress(progress, 54 + TruncClamp(45.0 * (band + 1) / bands, 0, 45));
  }
  bitmap.RemoveAlphaChannel(false);
}

}  // namespace murolux
