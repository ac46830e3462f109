// Decoding and encoding the 24-megapixel benchmark image as TGA and PCX,
// uncompressed and run-length encoded, through the front; TGA also through
// stb_image and stb_image_write as the peer. Decoding starts from a file and
// ends in freshly allocated pixels on both sides; encoding ends in memory.
// ImageMagick, the PCX peer, is timed by bench/pcx_vs_imagemagick.sh.

#include <benchmark/benchmark.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchPhoto.h"
#include "io/TImageIO.h"

namespace murolux {
namespace {

enum TFormat { kTga, kPcx };

TResult Save(TImageIO& io, std::ostream& out, TFormat format, bool rle) {
  if (format == kTga) {
    io.Params().TGA_Compressed = rle;
    return io.SaveToStreamTGA(out);
  }
  io.Params().PCX_Compression = rle ? TIOPCXCompression::ioPCX_RLE : TIOPCXCompression::ioPCX_UNCOMPRESSED;
  return io.SaveToStreamPCX(out);
}

// The benchmark image saved once per format and compression in the temporary folder.
std::string FilePath(TFormat format, bool rle) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/murolux_pcxtga_bench" + (rle ? "_rle" : "_raw") +
                           (format == kTga ? ".tga" : ".pcx");
  static bool saved[2][2] = {};
  if (!saved[format][rle]) {
    TImageIO io;
    io.IEBitmap()->Assign(BenchPhoto());
    std::ofstream out(path, std::ios::binary);
    RequireWritten(Save(io, out, format, rle));
    saved[format][rle] = true;
  }
  return path;
}

void Decode(benchmark::State& state, TFormat format) {
  const std::string path = FilePath(format, state.range(0) != 0);
  for (auto _ : state) {
    TImageIO io;
    const TResult loaded = format == kTga ? io.LoadFromFileTGA(path) : io.LoadFromFilePCX(path);
    if (!loaded) state.SkipWithError(loaded.Message().c_str());
  }
}

void Encode(benchmark::State& state, TFormat format) {
  TImageIO io;
  io.IEBitmap()->Assign(BenchPhoto());
  for (auto _ : state) {
    std::ostringstream out;
    const TResult saved = Save(io, out, format, state.range(0) != 0);
    if (!saved) state.SkipWithError(saved.Message().c_str());
    benchmark::DoNotOptimize(out.tellp());
  }
}

void BM_TgaDecode(benchmark::State& state) { Decode(state, kTga); }
void BM_TgaEncode(benchmark::State& state) { Encode(state, kTga); }
void BM_PcxDecode(benchmark::State& state) { Decode(state, kPcx); }
void BM_PcxEncode(benchmark::State& state) { Encode(state, kPcx); }

void BM_TgaDecodeStb(benchmark::State& state) {
  const std::string path = FilePath(kTga, state.range(0) != 0);
  for (auto _ : state) {
    const std::vector<uint8_t> file = ReadBenchFile(path);
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 3);
    if (pixels == nullptr) state.SkipWithError(stbi_failure_reason());
    stbi_image_free(pixels);
  }
}

void BM_TgaEncodeStb(benchmark::State& state) {
  // stb takes one contiguous buffer: made once, outside the timing. Its bytes
  // are blue, green, red, which stb writes as if red came first: the same work.
  const TIEBitmap& photo = BenchPhoto();
  std::vector<uint8_t> pixels(size_t(photo.Width()) * photo.Height() * 3);
  for (int y = 0; y < photo.Height(); ++y)
    std::copy_n(photo.Scanline(y), size_t(photo.Width()) * 3, pixels.begin() + ptrdiff_t(y) * photo.Width() * 3);
  stbi_write_tga_with_rle = state.range(0) != 0 ? 1 : 0;
  for (auto _ : state) {
    std::string out;
    stbi_write_tga_to_func(
        [](void* context, void* data, int size) {
          static_cast<std::string*>(context)->append(static_cast<char*>(data), size_t(size));
        },
        &out, photo.Width(), photo.Height(), 3, pixels.data());
    benchmark::DoNotOptimize(out.size());
  }
}

// Argument 0: uncompressed, 1: run-length encoded.
BENCHMARK(BM_TgaDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaDecodeStb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaEncodeStb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murolux
