// Decoding and encoding a 4000 x 3000 GIF of 256 colours through the front
// and with giflib directly. Decoding starts from a file on both sides and ends
// in fresh 24-bit pixels; encoding starts from palette indices and ends in
// memory on both sides.

#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"

namespace murolux {
namespace {

// 4000 x 3000 one-byte indices is 12,000,000 bytes, the size of the giflib decoder's index buffer.
constexpr int kWidth = 4000, kHeight = 3000;

// Smooth bands of 256 palette entries with a little grain, as a photo reduced
// to a palette gives.
const TIEBitmap& Indexed() {
  // Built once and never freed, so the same indexed image serves the front, the file and the
  // giflib encoder for the rest of the process.
  static TIEBitmap* image = [] {
    auto* bmp = new TIEBitmap(kWidth, kHeight, TIEPixelFormat::ie8p);
    for (int i = 0; i < 256; ++i) bmp->SetPalette(i, TRGB{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = bmp->Scanline(y);
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const double v = std::sin(x * 0.003) * std::cos(y * 0.004);
        // v lies in [-1, 1], so 128 + 120v spans 8..248; one seed in four has both top bits clear
        // and adds 1, e.g. v = 1 gives 249, which still fits a byte.
        row[x] = uint8_t(int(128 + 120 * v) + ((seed >> 30) == 0 ? 1 : 0));
      }
    }
    return bmp;
  }();
  return *image;
}

TImageIO& Front() {
  // One front, set up once, is shared by FilePath and BM_GifEncodeFront, so the encode benchmark
  // times only SaveToStreamGIF.
  static TImageIO* io = [] {
    auto* front = new TImageIO;
    front->IEBitmap()->Assign(Indexed());
    front->Params().BitsPerSample = 8;
    return front;
  }();
  return *io;
}

const std::string& FilePath() {
  // The ofstream is destroyed when the lambda returns, which flushes and closes the file before
  // any decoder opens the path.
  static const std::string path = [] {
    const std::string p =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/murolux_gif_bench.gif";
    std::ofstream out(p, std::ios::binary);
    RequireWritten(Front().SaveToStreamGIF(out));
    return p;
  }();
  return path;
}

void BM_GifDecodeFront(benchmark::State& state) {
  const std::string& path = FilePath();
  for (auto _ : state) {
    TImageIO io;
    const TResult loaded = io.LoadFromFileGIF(path);
    if (!loaded) state.SkipWithError(loaded.Message().c_str());
  }
}

void BM_GifDecodeGiflib(benchmark::State& state) {
  const std::string& path = FilePath();
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    GifRecordType type;
    // Index and 24-bit buffers are allocated on every iteration, matching the fresh pixels the
    // front produces.
    std::vector<GifPixelType> indices(size_t(kWidth) * kHeight);
    std::unique_ptr<uint8_t, void (*)(void*)> pixels(
        static_cast<uint8_t*>(std::calloc(size_t(kWidth) * kHeight * 3, 1)), std::free);
    do {
      DGifGetRecordType(gif, &type);
      if (type == IMAGE_DESC_RECORD_TYPE) {
        DGifGetImageDesc(gif);
        // Reading kHeight rows of kWidth in order assumes one non-interlaced image covering the
        // whole screen.
        for (int y = 0; y < kHeight; ++y) DGifGetLine(gif, indices.data() + size_t(y) * kWidth, kWidth);
        // Indices map through the global colour map, and the bytes are stored blue, green, red to
        // match the bitmap's row order.
        const GifColorType* map = gif->SColorMap->Colors;
        for (size_t i = 0; i < indices.size(); ++i) {
          const GifColorType& c = map[indices[i]];
          pixels.get()[3 * i] = c.Blue;
          pixels.get()[3 * i + 1] = c.Green;
          pixels.get()[3 * i + 2] = c.Red;
        }
      } else if (type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* ext = nullptr;
        // Extension blocks are read and discarded; giflib sets ext to null after the last
        // sub-block.
        for (DGifGetExtension(gif, &code, &ext); ext != nullptr; DGifGetExtensionNext(gif, &ext)) {
        }
      }
    } while (type != TERMINATE_RECORD_TYPE);
    // Closing also frees the GifFileType that DGifOpenFileName allocated.
    DGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(pixels.get());
  }
}

void BM_GifEncodeFront(benchmark::State& state) {
  for (auto _ : state) {
    std::ostringstream out;
    const TResult saved = Front().SaveToStreamGIF(out);
    if (!saved) state.SkipWithError(saved.Message().c_str());
    benchmark::DoNotOptimize(out.tellp());
  }
}

void BM_GifEncodeGiflib(benchmark::State& state) {
  const TIEBitmap& image = Indexed();
  // The palette is converted to giflib colours once, outside the timed loop.
  std::vector<GifColorType> colors(256);
  for (int i = 0; i < 256; ++i) {
    const TRGB c = image.Palette(i);
    colors[size_t(i)] = GifColorType{c.r, c.g, c.b};
  }
  for (auto _ : state) {
    std::string out;
    int error = 0;
    // The write callback appends each block to the string passed as UserData and reports all n
    // bytes as written.
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
          static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
          return n;
        },
        &error);
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    // Colour resolution 8 and background index 0, with the 256-entry map as the global map.
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    // false requests no interlace, and nullptr means no local map, so the global map applies.
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
    // EGifPutLine takes a non-const pointer, so the const rows are cast; each row is kWidth
    // indices.
    for (int y = 0; y < kHeight; ++y) EGifPutLine(gif, const_cast<GifPixelType*>(image.Scanline(y)), kWidth);
    EGifCloseFile(gif, &error);
    // The map object is rebuilt and freed on every iteration.
    GifFreeMapObject(map);
    benchmark::DoNotOptimize(out.size());
  }
}

BENCHMARK(BM_GifDecodeFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecodeGiflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifEncodeFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifEncodeGiflib)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murolux
