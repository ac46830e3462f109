// Decoding a 12-megapixel photo-like image from WebP and HEIC through the
// front, beside libwebp and libheif called directly as dwebp and heif-convert
// call them (to interleaved RGB in memory): the difference is what our layer
// costs. Both sides start from the file and end in freshly allocated pixels.

#include <benchmark/benchmark.h>

#include <libheif/heif.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"

namespace murolux {
namespace {

// 4000 x 3000 is 12,000,000 pixels. FillPhoto and the HEIC plane both size the image from these
// two constants.
constexpr int kWidth = 4000, kHeight = 3000;

// Smooth shapes with a little grain, so the codecs work as on a photo.
void FillPhoto(TIEBitmap& bmp) {
  // The bitmap is allocated first, because Scanline must point into storage that already exists
  // before the rows are written.
  bmp.Allocate(kWidth, kHeight, TIEPixelFormat::ie24RGB);
  // A fixed seed makes each run produce the same pixels, so the WebP and HEIC files hold the same
  // picture.
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    TRGB* row = reinterpret_cast<TRGB*>(bmp.Scanline(y));
    for (int x = 0; x < kWidth; ++x) {
      // Linear congruential step. The top three bits (0..7) minus 4 give grain in -4..3; for
      // example, seed >> 29 = 6 gives grain 2.
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 29) - 4;
      // v runs from -1 to 1, so red (128 + 100v) and blue (128 - 90v) move in opposite directions.
      // Green ramps along the diagonal: at (3999, 2999), 6998 * 255 / 7000 gives 254 before grain.
      const double v = std::sin(x * 0.004) * std::cos(y * 0.005);
      // The clamp keeps grain from wrapping a channel below 0 or above 255 when it is cast to
      // uint8_t.
      row[x] = TRGB{uint8_t(std::clamp(int(128 + 100 * v) + grain, 0, 255)),
                    uint8_t(std::clamp(int((x + y) * 255 / (kWidth + kHeight)) + grain, 0, 255)),
                    uint8_t(std::clamp(int(128 - 90 * v) + grain, 0, 255))};
    }
  }
}

// The photo encoded once per format, kept in the temporary folder.
const std::string& PhotoFile(const char* ext) {
  // There is one cached path per format; an empty string means the path has not yet been resolved
  // in this process. Any ext not starting with 'w' selects heic.
  static std::string webp, heic;
  std::string& path = ext[0] == 'w' ? webp : heic;
  if (!path.empty()) return path;
  path = (std::filesystem::temp_directory_path() / (std::string("murolux-bench-12mp.") + ext)).string();
  // A file left in the temporary folder by an earlier run is reused as it stands, without encoding
  // again.
  if (std::filesystem::exists(path)) return path;
  TImageIO io;
  FillPhoto(*io.IEBitmap());
  if (ext[0] == 'w') {
    io.Params().WEBP_Quality = 80;
    RequireWritten(io.SaveToFile(path));
    return path;
  }
  // HEIC has no writer of ours: libheif's x265 encoder, as heif-enc uses it.
  heif_context* ctx = heif_context_alloc();
  // The encoder, image and context made here are released in reverse order at the end, after the
  // file is written.
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
  heif_encoder_set_lossy_quality(encoder, 60);
  heif_image* image = nullptr;
  heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8);
  int stride = 0;
  // The stride can be wider than kWidth * 3, so each row is addressed by stride rather than by
  // width.
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const TRGB c = io.IEBitmap()->Pixel24(x, y);
      uint8_t* p = plane + size_t(y) * size_t(stride) + 3 * size_t(x);
      // The bytes are stored r, g, b, the order heif_chroma_interleaved_RGB lays out.
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  heif_context_encode_image(ctx, image, encoder, nullptr, nullptr);
  heif_context_write_to_file(ctx, path.c_str());
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(ctx);
  return path;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // istreambuf_iterator copies every byte unformatted, so no whitespace is skipped.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The front object is made inside the loop, so its setup, the file read and the pixel allocation
// are all timed.
void FrontDecode(benchmark::State& state, const char* ext) {
  const std::string& path = PhotoFile(ext);
  for (auto _ : state) {
    TImageIO io;
    const TResult loaded = io.LoadFromFile(path);
    if (!loaded) state.SkipWithError(loaded.Message().c_str());
    // Reading the first row's pointer keeps the decoded result live, so the decode is not
    // optimised away.
    benchmark::DoNotOptimize(io.IEBitmap()->Scanline(0));
  }
}

void BM_WebPDecodeFront(benchmark::State& state) { FrontDecode(state, "webp"); }
void BM_HeicDecodeFront(benchmark::State& state) { FrontDecode(state, "heic"); }

void BM_WebPDecodeLibwebp(benchmark::State& state) {
  const std::string& path = PhotoFile("webp");
  for (auto _ : state) {
    const std::vector<uint8_t> data = ReadAll(path);
    int w = 0, h = 0;
    // WebPDecodeRGB allocates its own buffer. WebPFree returns it in each iteration, so memory
    // does not build up across iterations.
    uint8_t* rgb = WebPDecodeRGB(data.data(), data.size(), &w, &h);
    benchmark::DoNotOptimize(rgb);
    WebPFree(rgb);
  }
}

void BM_HeicDecodeLibheif(benchmark::State& state) {
  const std::string& path = PhotoFile("heic");
  for (auto _ : state) {
    // The whole context is created and freed per iteration, so parsing the file is timed just as
    // on the front side.
    heif_context* ctx = heif_context_alloc();
    heif_context_read_from_file(ctx, path.c_str(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(ctx, &handle);
    heif_image* image = nullptr;
    heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    int stride = 0;
    benchmark::DoNotOptimize(heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(ctx);
  }
}

// UseRealTime reports wall-clock time, so any work a decoder does on other threads stays in the
// figure.
BENCHMARK(BM_WebPDecodeFront)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WebPDecodeLibwebp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeicDecodeFront)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeicDecodeLibheif)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace murolux
