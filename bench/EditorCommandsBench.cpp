// The editor's commands on a converted 24-megapixel document: Randomize (two
// hue passes and the repaint at fit) and Rotate 90 of the three layers.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench/PhotoStandIn.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "proc/PosterConversion.h"
#include "proc/TImageProc.h"

namespace murolux {
namespace {

// The document is built once per benchmark, outside timing: a filled 6000 x 4000 picture run
// through the poster conversion with TPosterOptions{8, 4, 128, false}, then fitted to a 1920 x
// 1080 view so PaintTo renders at fit zoom.
std::unique_ptr<TDocument> ConvertedDocument() {
  auto view = std::make_unique<TDocument>();
  view->IEBitmap()->Allocate(6000, 4000, TIEPixelFormat::ie24RGB);
  FillPicture(*view->IEBitmap());
  view->Proc().SetAutoUndo(false);
  StartConversion(view->Proc(), TPosterOptions{8, 4, 128, false});
  view->SetViewSize(1920, 1080);
  view->Fit();
  return view;
}

void BM_Randomize24MP(benchmark::State& state) {
  auto view = ConvertedDocument();
  // A fixed seed makes every run draw the same sequence of hue shifts.
  std::mt19937 generator(1);
  TIEBitmap screen;
  for (auto _ : state) {
    // Each iteration applies fresh shifts on top of the previous ones and repaints the whole view
    // into the same screen bitmap.
    Randomize(view->Proc(), DrawRandomShifts(generator));
    view->PaintTo(screen);
    benchmark::DoNotOptimize(screen.Scanline(0));
  }
}
BENCHMARK(BM_Randomize24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Rotate90ThreeLayers24MP(benchmark::State& state) {
  auto view = ConvertedDocument();
  for (auto _ : state) {
    // Each layer is made current in turn, because Rotate acts on the current layer; every
    // iteration rotates the result of the one before it.
    for (int i = 0; i < view->LayersCount(); ++i) {
      view->SetLayersCurrent(i);
      view->Proc().Rotate(-90, false, TIEAntialiasMode::ierFast);
    }
    benchmark::DoNotOptimize(view->IEBitmap()->Scanline(0));
  }
}
BENCHMARK(BM_Rotate90ThreeLayers24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace murolux
