// One live-preview computation for a 24-megapixel photograph stand-in shown at
// a typical view size, at the slider settings that cost the most: with the
// reduction from the full photograph (a new photo or zoom), and without it
// (a slider moved, the reduced copy kept).

#include <benchmark/benchmark.h>

#include "bench/PhotoStandIn.h"
#include "image/TIEBitmap.h"
#include "proc/PosterPreview.h"

namespace murolux {
namespace {

constexpr int kViewWidth = 1200, kViewHeight = 800;
const TPosterOptions kCostliest{16, 16, 0, true};

void BM_PosterPreview24MPWithReduction(benchmark::State& state) {
  TIEBitmap photo(6000, 4000, TIEPixelFormat::ie24RGB);
  FillPicture(photo);
  for (auto _ : state) {
    TIEBitmap preview;
    const TResult made = MakePosterPreview(photo, kViewWidth, kViewHeight, kCostliest, preview);
    if (!made) state.SkipWithError(made.Message().c_str());
    benchmark::DoNotOptimize(preview.Scanline(0));
  }
}
BENCHMARK(BM_PosterPreview24MPWithReduction)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PosterPreview24MPSliderMove(benchmark::State& state) {
  TIEBitmap photo(6000, 4000, TIEPixelFormat::ie24RGB), reduced;
  FillPicture(photo);
  ReduceForPreview(photo, kViewWidth, kViewHeight, reduced);
  for (auto _ : state) {
    TIEBitmap preview;
    const TResult made = ConvertForPreview(reduced, photo.Width(), kCostliest, preview);
    if (!made) state.SkipWithError(made.Message().c_str());
    benchmark::DoNotOptimize(preview.Scanline(0));
  }
}
BENCHMARK(BM_PosterPreview24MPSliderMove)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace murolux
