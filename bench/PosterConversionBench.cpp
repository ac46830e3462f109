// The whole conversion of a 24-megapixel photograph stand-in, at the slider
// settings that cost the most (smoothing 16, 16 colours, enhancement on).

#include <benchmark/benchmark.h>

#include "bench/PhotoStandIn.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "layers/Flatten.h"
#include "proc/PosterConversion.h"
#include "proc/TImageProc.h"

namespace murolux {
namespace {

void BM_PosterConversion24MP(benchmark::State& state) {
  TIEBitmap photo(6000, 4000, TIEPixelFormat::ie24RGB);
  FillPicture(photo);
  for (auto _ : state) {
    state.PauseTiming();
    TDocument view;
    view.IEBitmap()->Assign(photo);
    view.Proc().SetAutoUndo(false);
    state.ResumeTiming();
    StartConversion(view.Proc(), TPosterOptions{16, 16, 128, true});
    TIEBitmap flat;
    FlattenOntoWhite(view, flat);
    benchmark::DoNotOptimize(flat.Scanline(0));
  }
}
BENCHMARK(BM_PosterConversion24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace murolux
