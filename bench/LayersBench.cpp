// Drawing out the converted document's three layers, and repainting them in an
// editor view at fit zoom (what a move of the Contrast slider costs).

#include <benchmark/benchmark.h>

#include <memory>

#include "document/TDocument.h"
#include "image/TIEBitmap.h"

namespace murolux {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

std::unique_ptr<TIEBitmap> Photo(int seed) {
  auto b = std::make_unique<TIEBitmap>(kWidth, kHeight, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = b->Scanline(y);
    for (int x = 0; x < kWidth * 3; ++x) row[x] = uint8_t(x * 7 + y * 3 + seed * 41);
  }
  return b;
}

// Photograph, reduced copy, and the stamp copy at opacity 128.
std::unique_ptr<TDocument> ConvertedDocument() {
  auto view = std::make_unique<TDocument>();
  view->CurrentLayer()->SetBitmap(Photo(0));
  view->LayersAdd(Photo(1));
  view->LayersAdd(Photo(2));
  view->CurrentLayer()->SetOperation(TIERenderOperation::ielStamp);
  view->CurrentLayer()->SetTransparency(128);
  view->Update();
  return view;
}

void BM_LayersDrawTo6000x4000(benchmark::State& state) {
  auto view = ConvertedDocument();
  TIEBitmap out(kWidth, kHeight, TIEPixelFormat::ie24RGB);
  for (auto _ : state) {
    view->LayersDrawTo(out);
    benchmark::DoNotOptimize(out.Scanline(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_LayersDrawTo6000x4000)->Unit(benchmark::kMillisecond);

void BM_RepaintAtFit1920x1080(benchmark::State& state) {
  auto view = ConvertedDocument();
  view->SetViewSize(1920, 1080);
  view->Fit();
  TIEBitmap screen;
  for (auto _ : state) {
    view->PaintTo(screen);
    benchmark::DoNotOptimize(screen.Scanline(0));
  }
  state.counters["zoom"] = view->Zoom();
}
BENCHMARK(BM_RepaintAtFit1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murolux
