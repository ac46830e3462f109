// Rebuilding the layer panel's thumbnail strip for a converted 6000 x 4000
// document of three layers, as every layer command and image change does,
// and the core reduction behind one thumbnail.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "app/LayerPanel.h"
#include "app/LayerStrip.h"
#include "app/TCanvasView.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "image/Thumbnail.h"

namespace murolux::app {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

QApplication& OffscreenApp() {
  // The offscreen platform is chosen only when none is set, and it must be in the environment
  // before QApplication is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "murolux_bench";
  static char* argv[] = {name, nullptr};
  // Created once and never destroyed, so every benchmark in the process shares one application
  // object.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::unique_ptr<TIEBitmap> Layer(int seed) {
  auto b = std::make_unique<TIEBitmap>(kWidth, kHeight, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = b->Scanline(y);
    // Each byte depends on its position and the seed, e.g. x = 1, y = 0, seed = 1 gives 5 + 29 =
    // 34, so the three layers differ.
    for (int x = 0; x < kWidth * 3; ++x) row[x] = uint8_t(x * 5 + y * 3 + seed * 29);
  }
  return b;
}

void BM_ThumbnailOf6000x4000(benchmark::State& state) {
  const std::unique_ptr<TIEBitmap> source = Layer(0);
  TIEBitmap thumb;
  for (auto _ : state) {
    // The same thumb bitmap is reused across iterations, sized from the strip's thumbnail
    // constants.
    MakeThumbnail(*source, TLayerStrip::kThumbWidth, TLayerStrip::kThumbHeight, thumb);
    benchmark::DoNotOptimize(thumb.Scanline(0));
  }
}
BENCHMARK(BM_ThumbnailOf6000x4000)->Unit(benchmark::kMillisecond);

void BM_RefreshLayerViewer6000x4000x3(benchmark::State& state) {
  OffscreenApp();
  TCanvasView imageView;
  TDocument& view = imageView.Document();
  view.CurrentLayer()->SetBitmap(Layer(0));
  view.LayersAdd(Layer(1));
  view.LayersAdd(Layer(2));
  // After two LayersAdd calls the current layer is the third one, and it is the one set to stamp.
  view.CurrentLayer()->SetOperation(TIERenderOperation::ielStamp);
  // The panel is built once outside the loop, so each iteration times only the rebuild of its
  // thumbnail strip.
  TLayerPanel panel(imageView, nullptr);
  for (auto _ : state) panel.RefreshLayerViewer();
}
BENCHMARK(BM_RefreshLayerViewer6000x4000x3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murolux::app
