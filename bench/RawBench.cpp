// Saving and loading the raw serialisation of a 24 MP photo-sized image.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "image/TIEBitmap.h"

namespace {

using murolux::TIEBitmap;
using murolux::TIEPixelFormat;

// 6000 x 4000 is 24 million pixels, which is 72,000,000 bytes of pixel data at three bytes each.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

void FillPattern(TIEBitmap& bmp) {
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* row = bmp.Scanline(y);
    // i * 7 + y wraps modulo 256, so neighbouring bytes and rows differ. Every byte of RowLen is
    // written, including any bytes past the pixels.
    for (int i = 0; i < bmp.RowLen(); ++i) row[i] = uint8_t(i * 7 + y);
  }
}

void BM_SaveRawToBuffer(benchmark::State& state) {
  TIEBitmap bmp(kWidth, kHeight, TIEPixelFormat::ie24RGB);
  FillPattern(bmp);
  for (auto _ : state) {
    std::vector<uint8_t> raw = bmp.SaveRAWToBuffer();
    benchmark::DoNotOptimize(raw.data());
  }
  // Throughput is iterations times CalcRAWSize, the size of one serialised image.
  state.SetBytesProcessed(state.iterations() * bmp.CalcRAWSize());
}
BENCHMARK(BM_SaveRawToBuffer)->Unit(benchmark::kMillisecond);

void BM_LoadRawFromBuffer(benchmark::State& state) {
  TIEBitmap source(kWidth, kHeight, TIEPixelFormat::ie24RGB);
  FillPattern(source);
  const std::vector<uint8_t> raw = source.SaveRAWToBuffer();
  // target lives outside the loop, so every load reuses the same bitmap object.
  TIEBitmap target;
  for (auto _ : state) {
    if (!target.LoadRAWFromBuffer(raw.data(), raw.size())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(target.Scanline(0));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(raw.size()));
}
BENCHMARK(BM_LoadRawFromBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
