// The automatic enhancement alone on a 24-megapixel photograph stand-in, at
// the settings the poster conversion uses.

#include <benchmark/benchmark.h>

#include "bench/PhotoStandIn.h"
#include "image/TIEBitmap.h"
#include "proc/AutoImageEnhance.h"

namespace murolux {
namespace {

void BM_AutoImageEnhance24MP(benchmark::State& state) {
  TIEBitmap photo(6000, 4000, TIEPixelFormat::ie24RGB);
  FillPicture(photo);
  TIEBitmap work(6000, 4000, TIEPixelFormat::ie24RGB);
  for (auto _ : state) {
    state.PauseTiming();
    work.Assign(photo);
    state.ResumeTiming();
    AutoImageEnhance3(work, 0.35, 80);
    benchmark::DoNotOptimize(work.Scanline(0));
  }
}
BENCHMARK(BM_AutoImageEnhance24MP)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace murolux
