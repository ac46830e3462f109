/*
 * Times the conversion of a fixed 6000 x 4000 24-bit picture to 8-bit grey. The source is filled
 * once and shared by every run, and the grey destination is allocated once outside the loop, so
 * each iteration measures only one CopyAndConvertFormat call. Throughput is reported as pixels per
 * iteration.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "image/TIEBitmap.h"

namespace murolux {
namespace {

// A photo stand-in: smooth gradients per channel plus noise from a fixed
// seed, so every run converts the same pixels.
void FillPhotoLike(TIEBitmap& b) {
  uint32_t seed = 12345;
  auto noise = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    // A xorshift step on the shared seed; the low five bits less 16 give grain from -16 to 15, so
    // seed & 31 = 3 yields -13.
    return int(seed & 31) - 16;
  };
  auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  const int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y) {
    TRGB* row = b.Pixel24Ptr(0, y);
    for (int x = 0; x < w; ++x) {
      row[x].r = clamp(x * 255 / w + noise());
      row[x].g = clamp(y * 255 / h + noise());
      // Integer gradients stay below 255 before grain, e.g. x = 5999, w = 6000 gives 254; grain of
      // +15 makes 269, which clamp cuts to 255.
      row[x].b = clamp((x + y) * 255 / (w + h) + noise());
    }
  }
}

TIEBitmap& Photo6000x4000() {
  static TIEBitmap photo(6000, 4000, TIEPixelFormat::ie24RGB);
  // The comma expression runs the fill exactly once, on the first call, and later calls return the
  // already filled bitmap.
  static const bool filled = (FillPhotoLike(photo), true);
  (void)filled;
  return photo;
}

void BM_Convert24RGBTo8g(benchmark::State& state) {
  TIEBitmap& src = Photo6000x4000();
  TIEBitmap dst(src.Width(), src.Height(), TIEPixelFormat::ie8g);
  for (auto _ : state) {
    if (!dst.CopyAndConvertFormat(src)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(dst.Scanline(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(src.Width()) * src.Height());
}
BENCHMARK(BM_Convert24RGBTo8g)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murolux
