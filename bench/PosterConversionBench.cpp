// The whole conversion of a 24-megapixel photograph stand-in, at the slider
// settings that cost the most (smoothing 16, 16 colours, enhancement on).

#include <benchmark/benchmark.h>

#include "image/TIEBitmap.h"
#include "layers/Flatten.h"
#include "layers/TImageView.h"
#include "proc/PosterConversion.h"
#include "proc/TImageProc.h"

namespace murolux {
namespace {

void FillPicture(TIEBitmap& b) {
  uint32_t grain = 7;
  for (int y = 0; y < b.Height(); ++y) {
    TRGB* row = b.Pixel24Ptr(0, y);
    for (int x = 0; x < b.Width(); ++x) {
      grain = grain * 1664525u + 1013904223u;
      const int g = int(grain >> 28) - 8;
      auto c = [g](int v) { return uint8_t(v + g < 0 ? 0 : v + g > 255 ? 255 : v + g); };
      row[x] = TRGB{c((x / 40 + y / 30) % 160 + 40), c(y * 255 / b.Height()), c(x * 255 / b.Width())};
    }
  }
}

void BM_PosterConversion24MP(benchmark::State& state) {
  TIEBitmap photo(6000, 4000, TIEPixelFormat::ie24RGB);
  FillPicture(photo);
  for (auto _ : state) {
    state.PauseTiming();
    TImageView view;
    view.IEBitmap()->Assign(photo);
    view.Proc().SetAutoUndo(false);
    state.ResumeTiming();
    StartConversion(view, TPosterOptions{16, 16, 128, true});
    TIEBitmap flat;
    FlattenOntoWhite(view, flat);
    benchmark::DoNotOptimize(flat.Scanline(0));
  }
}
BENCHMARK(BM_PosterConversion24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace murolux
