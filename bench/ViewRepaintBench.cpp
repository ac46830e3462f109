// The editor's repaint when the Contrast slider moves: a converted 24-megapixel
// document (photo, its 16-colour copy, the stamp layer) drawn into a 1920 x 1080
// view at fit zoom. Target: one frame, 16 ms. The core's drawing alone, and,
// in a build with the editor, the whole repaint of the view widget.

#include <benchmark/benchmark.h>

#include <memory>

#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "proc/ConvertTo.h"

#ifdef MUROLUX_GUI
#include <QApplication>

#include "app/TCanvasView.h"
#endif

namespace murolux {
namespace {

std::unique_ptr<TIEBitmap> PhotoLike(int w, int h) {
  auto b = std::make_unique<TIEBitmap>(w, h, TIEPixelFormat::ie24RGB);
  uint32_t noise = 12345;
  for (int y = 0; y < h; ++y) {
    TRGB* row = reinterpret_cast<TRGB*>(b->Scanline(y));
    for (int x = 0; x < w; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = int(noise >> 28);
      row[x] = TRGB{uint8_t((x * 255 / w + n) & 255), uint8_t((y * 255 / h + n) & 255),
                    uint8_t(((x + y) * 255 / (w + h)) ^ n)};
    }
  }
  return b;
}

// The conversion's three layers over a photo-like 6000 x 4000 picture.
void BuildConvertedDocument(TDocument& view) {
  view.SetLayersSync(false);
  view.SetBackground(0x808080);
  view.SetBackgroundStyle(TIEBackgroundStyle::iebsSoftShadow);
  view.Layers(0)->SetBitmap(PhotoLike(6000, 4000));
  view.Update();
  auto reduced = std::make_unique<TIEBitmap>(*view.Layers(0)->Bitmap());
  ConvertTo(*reduced, 16, TIEDitherMethod::ieOrdered);
  view.LayersAdd(*reduced);
  view.LayersAdd(std::move(reduced));
  view.Layers(2)->SetOperation(TIERenderOperation::ielStamp);
}

void BM_ContrastRepaintAtFit(benchmark::State& state) {
  TDocument view;
  BuildConvertedDocument(view);
  view.SetViewSize(1920, 1080);
  view.Fit();

  TIEBitmap screen(1920, 1080, TIEPixelFormat::ie24RGB);
  int contrast = 0;
  for (auto _ : state) {
    view.Layers(2)->SetTransparency(contrast);
    contrast = (contrast + 17) % 256;
    view.PaintTo(screen);
    benchmark::DoNotOptimize(screen.Scanline(540));
  }
  state.counters["zoom_percent"] = view.Zoom();
}
BENCHMARK(BM_ContrastRepaintAtFit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef MUROLUX_GUI
// The same change through the widget: the core's drawing, the conversion to
// the window system's pixel layout and the blit.
void BM_ViewWidgetContrastRepaint(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "murolux_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  app::TCanvasView widget;
  widget.resize(1920, 1080);
  widget.show();
  QApplication::processEvents();
  TDocument& view = widget.Document();
  BuildConvertedDocument(view);
  widget.Fit();
  QApplication::processEvents();

  int contrast = 0;
  for (auto _ : state) {
    view.Layers(2)->SetTransparency(contrast);
    contrast = (contrast + 17) % 256;
    widget.viewport()->repaint();
  }
  state.counters["zoom_percent"] = view.Zoom();
  benchmark::DoNotOptimize(application);
}
BENCHMARK(BM_ViewWidgetContrastRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace
}  // namespace murolux
