// Blur at the largest Smoothing radius on a 24-megapixel photograph stand-in,
// beside libvips' gaussblur on the same pixels when the vips tool is installed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "proc/Blur.h"
#include "proc/BlurLine.h"

namespace murolux {
namespace {

// Smooth colour fields with grain; blurring cost does not depend on content,
// but a picture keeps the comparison honest for tools that might.
TIEBitmap& Picture6000x4000() {
  static TIEBitmap picture(6000, 4000, TIEPixelFormat::ie24RGB);
  static const bool filled = [] {
    uint32_t grain = 1;
    for (int y = 0; y < picture.Height(); ++y) {
      TRGB* row = picture.Pixel24Ptr(0, y);
      for (int x = 0; x < picture.Width(); ++x) {
        grain = grain * 1664525u + 1013904223u;
        const int g = int(grain >> 28) - 8;
        row[x] =
            TRGB{uint8_t(std::clamp((x / 24 + y / 16) % 200 + g, 0, 255)),
                 uint8_t(std::clamp(y * 255 / 4000 + g, 0, 255)), uint8_t(std::clamp(x * 255 / 6000 + g, 0, 255))};
      }
    }
    return true;
  }();
  (void)filled;
  return picture;
}

void BM_Blur16(benchmark::State& state) {
  TIEBitmap& picture = Picture6000x4000();
  for (auto _ : state) {
    Blur(picture, 16);  // blurring the blurred picture again costs the same
    benchmark::DoNotOptimize(picture.Scanline(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(picture.Width()) * picture.Height());
}
BENCHMARK(BM_Blur16)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// libvips from the command line, reading and writing a PPM: what a user of
// the vips tool would run for the same job.
void BM_VipsGaussblur16(benchmark::State& state) {
  if (std::system("command -v vips >/dev/null 2>&1") != 0) {
    state.SkipWithError("vips is not installed");
    return;
  }
  const std::string in = "/tmp/murolux-bench-blur-in.ppm", out = "/tmp/murolux-bench-blur-out.ppm";
  {
    TIEBitmap& picture = Picture6000x4000();
    FILE* f = std::fopen(in.c_str(), "wb");
    std::fprintf(f, "P6\n%d %d\n255\n", picture.Width(), picture.Height());
    std::vector<uint8_t> row(size_t(picture.Width()) * 3);
    for (int y = 0; y < picture.Height(); ++y) {
      const TRGB* p = picture.Pixel24Ptr(0, y);
      for (int x = 0; x < picture.Width(); ++x) {
        row[size_t(x) * 3] = p[x].r;
        row[size_t(x) * 3 + 1] = p[x].g;
        row[size_t(x) * 3 + 2] = p[x].b;
      }
      std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
  }
  const std::string command = "vips gaussblur " + in + " " + out + " 16";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("vips failed");
  std::remove(in.c_str());
  std::remove(out.c_str());
}
BENCHMARK(BM_VipsGaussblur16)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// One pass over a row's worth of samples, to show what the vector loop gives.
template <TBlurLineFn Line>
void BM_BlurLine16(benchmark::State& state) {
  const TBlurKernel kernel = MakeBlurKernel(16);
  std::vector<float> taps;
  for (int k = -kernel.HalfWidth; k <= kernel.HalfWidth; ++k) taps.push_back(float(kernel.Weight(k)));
  const int n = 18000;
  std::vector<float> in(size_t(n) + 3 * taps.size(), 100.0f);
  std::vector<uint8_t> out(static_cast<size_t>(n));
  for (auto _ : state) {
    Line(in.data(), n, 3, taps.data(), int(taps.size()), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BlurLine16<BlurLinePortable>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlurLine16<BlurLineAVX2>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlurLine16<BlurLineAVX512>)->Unit(benchmark::kMicrosecond);

// The same row with the taps taken two at a time on 16-bit pairs.
void BM_BlurPairLine16VNNI(benchmark::State& state) {
  if (!SelectBlurPairLine()) {
    state.SkipWithError("no AVX-512 VNNI");
    return;
  }
  const TBlurKernel kernel = MakeBlurKernel(16);
  std::vector<uint32_t> weightPairs;
  for (int k = -kernel.HalfWidth; k <= kernel.HalfWidth; k += 2)
    weightPairs.push_back(uint32_t(kernel.Weight(k)) |
                          (k < kernel.HalfWidth ? uint32_t(kernel.Weight(k + 1)) << 16 : 0));
  const int n = 18000;
  std::vector<uint32_t> pairs(size_t(n) + 3 * 2 * weightPairs.size(), 100u | 100u << 16);
  std::vector<uint8_t> out(static_cast<size_t>(n));
  for (auto _ : state) {
    BlurPairLineVNNI(pairs.data(), n, 3, weightPairs.data(), int(weightPairs.size()), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BlurPairLine16VNNI)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace murolux
