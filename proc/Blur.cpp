/*
 * Blurs an 8-bit grey or 24-bit RGB bitmap in place with a separable Gaussian. MakeBlurKernel
 * turns the radius into fixed-point weights, and Blur packs them into a TBlurJob shared by two
 * parallel passes: BlurRows over row ranges, then BlurColumns over strips of 64 samples. Each pass
 * copies its line into a buffer with the edge pixels repeated Radius times on both sides, hands it
 * to a line kernel chosen for the processor, and writes the bytes back into the bitmap, so the
 * column pass reads the row pass's result. Where a pair kernel exists and every weight fits in
 * int16, both passes use the 16-bit pair path instead of floats.
 */
#include "proc/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "proc/BlurLine.h"
#include "proc/ParallelChunks.h"

namespace murolux {

// Samples exp(-k²/2r²) at the 201 offsets -100..100 and scales them to sum to about 65536, so a
// wider Gaussian is cut at ±100. For radius 1 the sum is about 2.507, the centre weight 26145, tap
// 4 rounds to 9 and tap 5 to 0, so HalfWidth is 4.
TBlurKernel MakeBlurKernel(double radius) {
  constexpr int kMax = TBlurKernel::kMaxHalfWidth;
  std::array<double, 2 * kMax + 1> g{};
  double sum = 0;
  for (int k = -kMax; k <= kMax; ++k) {
    const double q = k / radius;
    g[size_t(k + kMax)] = std::exp(-q * q / 2);
    sum += g[size_t(k + kMax)];
  }
  TBlurKernel kernel;
  for (size_t i = 0; i < g.size(); ++i) kernel.Weights[i] = RoundClamp(g[i] * 65536 / sum, 0, 65536);
  // At least 1, even when every side tap rounds to 0 for a tiny radius.
  kernel.HalfWidth = 1;
  for (int k = kMax; k >= 1; --k)
    if (kernel.Weight(k) != 0 || kernel.Weight(-k) != 0) {
      kernel.HalfWidth = k;
      break;
    }
  return kernel;
}

namespace {

// Columns of samples filtered together in the vertical pass.
constexpr int kStripSamples = 64;

struct TBlurJob {
  TIEBitmap& Bitmap;
  int Channels;
  int Radius;
  std::vector<float> Taps;
  TBlurLineFn Line;
  // Where the processor multiplies 16-bit pairs and every weight fits, taps go
  // two at a time: the same integer sums with half the steps.
  TBlurPairLineFn PairLine = nullptr;
  // Taps holds 2 * Radius + 1 weights, an odd count, so the last pair always has 0 in its high
  // half.
  std::vector<uint32_t> WeightPairs;
};

// Two samples a stride apart in one word, the later one high.
inline uint32_t SamplePair(uint8_t first, uint8_t second) { return uint32_t(first) | uint32_t(second) << 16; }

// Pads the row with Radius copies of each edge pixel and one zero pixel, then pairs each sample
// with the same channel of the next pixel. Tap pair k of output i reads pairs[i + 2k * ch], and
// the zero-weight partner of the last pair lands on the zero pixel.
void BlurRowsInPairs(const TBlurJob& job, int y0, int y1) {
  const int w = job.Bitmap.Width(), ch = job.Channels, r = job.Radius;
  const size_t samples = size_t(w + 2 * r) * size_t(ch);
  // One more pixel: the partner of the last tap, whose weight is 0.
  std::vector<uint8_t> padded(samples + size_t(ch), 0);
  std::vector<uint32_t> pairs(samples);
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = job.Bitmap.Scanline(y);
    uint8_t* p = padded.data();
    for (int i = 0; i < r; ++i, p += ch) std::copy(row, row + ch, p);
    p = std::copy(row, row + w * ch, p);
    for (int i = 0; i < r; ++i, p += ch) std::copy(row + (w - 1) * ch, row + w * ch, p);
    for (size_t j = 0; j < samples; ++j) pairs[j] = SamplePair(padded[j], padded[j + size_t(ch)]);
    // Writing into row works because the line reads only the padded copy.
    job.PairLine(pairs.data(), w * ch, ch, job.WeightPairs.data(), int(job.WeightPairs.size()), row);
  }
}

void BlurRows(const TBlurJob& job, int y0, int y1) {
  if (job.PairLine) return BlurRowsInPairs(job, y0, y1);
  const int w = job.Bitmap.Width(), ch = job.Channels, r = job.Radius;
  std::vector<float> padded(size_t(w + 2 * r) * size_t(ch));
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = job.Bitmap.Scanline(y);
    float* p = padded.data();
    for (int i = 0; i < r; ++i, p += ch) std::copy(row, row + ch, p);
    p = std::copy(row, row + w * ch, p);
    for (int i = 0; i < r; ++i, p += ch) std::copy(row + (w - 1) * ch, row + w * ch, p);
    job.Line(padded.data(), w * ch, ch, job.Taps.data(), int(job.Taps.size()), row);
  }
}

// Copies a strip of up to 64 samples from rows -Radius..h+Radius-1, clamped to the edge rows, plus
// a zero row. pairs[j] joins a sample with the one a row below, so a pair step is two rows. For a
// 30-pixel RGB row (90 samples), the second strip has n = 26.
void BlurColumnsInPairs(const TBlurJob& job, int s0, int s1) {
  const int h = job.Bitmap.Height(), r = job.Radius;
  const int rowSamples = job.Bitmap.Width() * job.Channels;
  const int rows = h + 2 * r;
  // One more row: the partner of the last tap, whose weight is 0.
  std::vector<uint8_t> strip(size_t(rows + 1) * kStripSamples, 0);
  std::vector<uint32_t> pairs(size_t(rows) * kStripSamples);
  for (int s = s0; s < s1; ++s) {
    const int x0 = s * kStripSamples;
    const int n = std::min(kStripSamples, rowSamples - x0);
    for (int y = -r; y < h + r; ++y) {
      const uint8_t* src = job.Bitmap.Scanline(std::clamp(y, 0, h - 1)) + x0;
      std::copy(src, src + n, strip.data() + size_t(y + r) * kStripSamples);
    }
    for (size_t j = 0; j < pairs.size(); ++j) pairs[j] = SamplePair(strip[j], strip[j + kStripSamples]);
    for (int y = 0; y < h; ++y)
      job.PairLine(pairs.data() + size_t(y) * kStripSamples, n, kStripSamples, job.WeightPairs.data(),
                   int(job.WeightPairs.size()), job.Bitmap.Scanline(y) + x0);
  }
}

void BlurColumns(const TBlurJob& job, int s0, int s1) {
  if (job.PairLine) return BlurColumnsInPairs(job, s0, s1);
  const int h = job.Bitmap.Height(), r = job.Radius;
  const int rowSamples = job.Bitmap.Width() * job.Channels;
  std::vector<float> strip(size_t(h + 2 * r) * kStripSamples);
  for (int s = s0; s < s1; ++s) {
    const int x0 = s * kStripSamples;
    const int n = std::min(kStripSamples, rowSamples - x0);
    for (int y = -r; y < h + r; ++y) {
      const uint8_t* src = job.Bitmap.Scanline(std::clamp(y, 0, h - 1)) + x0;
      std::copy(src, src + n, strip.data() + size_t(y + r) * kStripSamples);
    }
    for (int y = 0; y < h; ++y)
      job.Line(strip.data() + size_t(y) * kStripSamples, n, kStripSamples, job.Taps.data(), int(job.Taps.size()),
               job.Bitmap.Scanline(y) + x0);
  }
}

}  // namespace

void Blur(TIEBitmap& bitmap, double radius, const TIEProgressFn& progress) {
  using enum TIEPixelFormat;
  // !(radius > 0) also rejects NaN.
  if (!(radius > 0) || bitmap.IsEmpty()) return;
  if (bitmap.PixelFormat() != ie8g && bitmap.PixelFormat() != ie24RGB) return;

  const TBlurKernel kernel = MakeBlurKernel(radius);
  TBlurJob job{bitmap, bitmap.PixelFormat() == ie24RGB ? 3 : 1, kernel.HalfWidth, {}, SelectBlurLine(), nullptr,
               {}};
  for (int k = -job.Radius; k <= job.Radius; ++k) job.Taps.push_back(float(kernel.Weight(k)));
  // Pair products read weights as int16, so a centre weight above 32767 keeps the float path;
  // radius 0.5 gives about 51546.
  if (TBlurPairLineFn pairLine = SelectBlurPairLine();
      pairLine && std::all_of(job.Taps.begin(), job.Taps.end(), [](float t) { return t <= INT16_MAX; })) {
    job.PairLine = pairLine;
    for (size_t t = 0; t < job.Taps.size(); t += 2)
      job.WeightPairs.push_back(uint32_t(job.Taps[t]) |
                                (t + 1 < job.Taps.size() ? uint32_t(job.Taps[t + 1]) << 16 : 0));
  }

  const int w = bitmap.Width(), h = bitmap.Height();
  // Progress counts the row pass as h and the column pass as w units out of h + w. With h = 300
  // and w = 700, the row pass ends at 30.
  const double scale = 100.0 / (double(h) + w);
  const int chunks = 16 * (ExtraWorkerCount() + 1);  // small enough to even out uneven cores
  ParallelChunks(
      h, chunks, [&](int y0, int y1) { BlurRows(job, y0, y1); },
      [&](int done, int count) {
        ReportProgress(progress, TruncClamp(double(h) * done / count * scale, 0, 100));
      });
  // Strips of 64 samples across the row, rounded up.
  const int strips = (w * job.Channels + kStripSamples - 1) / kStripSamples;
  ParallelChunks(
      strips, chunks, [&](int s0, int s1) { BlurColumns(job, s0, s1); },
      [&](int done, int count) {
        ReportProgress(progress, TruncClamp((h + double(w) * done / count) * scale, 0, 100));
      });
}

}  // namespace murolux
