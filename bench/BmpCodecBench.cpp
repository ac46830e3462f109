// Decoding and encoding 6000 x 4000 BMP files through the front, beside
// stb_image and stb_image_write doing the same work. stb reads no RLE and
// writes only 24 bits, so the RLE8 figures stand beside stb decoding the same
// palette image stored uncompressed. Decoding starts from a file on both
// sides; encoding ends in memory on both sides.

#include <benchmark/benchmark.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"

namespace murolux {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// Soft colour fields with a little grain, as a scanned picture.
const TIEBitmap& Picture() {
  static TIEBitmap* picture = [] {
    auto* bmp = new TIEBitmap(kWidth, kHeight, TIEPixelFormat::ie24RGB);
    uint32_t seed = 777;
    for (int y = 0; y < kHeight; ++y) {
      TRGB* row = reinterpret_cast<TRGB*>(bmp->Scanline(y));
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int(seed >> 30);
        row[x] =
            TRGB{uint8_t((x / 24 + grain) & 255), uint8_t((y / 16 + grain) & 255), uint8_t(((x + y) / 40) & 255)};
      }
    }
    return bmp;
  }();
  return *picture;
}

// A posterised 8-bit palette image: flat areas of 16 colours, the kind RLE8 is for.
const TIEBitmap& Poster() {
  static TIEBitmap* poster = [] {
    auto* bmp = new TIEBitmap(kWidth, kHeight, TIEPixelFormat::ie8p);
    for (int i = 0; i < 16; ++i) bmp->SetPalette(i, TRGB{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5)});
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = bmp->Scanline(y);
      for (int x = 0; x < kWidth; ++x) row[x] = uint8_t(((x / 97) * 7 + (y / 61) * 3 + (x * y / 5000) % 3) & 15);
    }
    return bmp;
  }();
  return *poster;
}

enum class TKind { Rgb24, Rle8, Pal8 };

std::string Encode(TKind kind) {
  TImageIO io;
  io.IEBitmap()->Assign(kind == TKind::Rgb24 ? Picture() : Poster());
  if (kind != TKind::Rgb24) io.Params().SamplesPerPixel = 1;
  if (kind == TKind::Rle8) io.Params().BMP_Compression = TIOBMPCompression::ioBMP_RLE;
  std::ostringstream out;
  RequireWritten(io.SaveToStreamBMP(out));
  return out.str();
}

// Each file, saved once in the temporary folder.
const std::string& FilePath(TKind kind) {
  static const auto save = [](TKind k, const char* name) {
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + name;
    const std::string data = Encode(k);
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    return path;
  };
  static const std::string paths[] = {save(TKind::Rgb24, "/murolux_bench_rgb24.bmp"),
                                      save(TKind::Rle8, "/murolux_bench_rle8.bmp"),
                                      save(TKind::Pal8, "/murolux_bench_pal8.bmp")};
  return paths[int(kind)];
}

void DecodeFront(benchmark::State& state, TKind kind) {
  const std::string& path = FilePath(kind);
  for (auto _ : state) {
    TImageIO io;
    const TResult loaded = io.LoadFromFileBMP(path);
    if (!loaded) state.SkipWithError(loaded.Message().c_str());
  }
}

void DecodeStb(benchmark::State& state, TKind kind) {
  const std::string& path = FilePath(kind);
  for (auto _ : state) {
    const std::vector<uint8_t> file = ReadBenchFile(path);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 3);
    if (pixels == nullptr) state.SkipWithError(stbi_failure_reason());
    stbi_image_free(pixels);
  }
}

void EncodeFront(benchmark::State& state, TKind kind) {
  TImageIO io;
  io.IEBitmap()->Assign(kind == TKind::Rgb24 ? Picture() : Poster());
  if (kind != TKind::Rgb24) io.Params().SamplesPerPixel = 1;
  if (kind == TKind::Rle8) io.Params().BMP_Compression = TIOBMPCompression::ioBMP_RLE;
  for (auto _ : state) {
    std::ostringstream out;
    const TResult saved = io.SaveToStreamBMP(out);
    if (!saved) state.SkipWithError(saved.Message().c_str());
    benchmark::DoNotOptimize(out.tellp());
  }
}

void BM_BmpDecode24Front(benchmark::State& state) { DecodeFront(state, TKind::Rgb24); }
void BM_BmpDecode24Stb(benchmark::State& state) { DecodeStb(state, TKind::Rgb24); }
void BM_BmpDecodeRle8Front(benchmark::State& state) { DecodeFront(state, TKind::Rle8); }
void BM_BmpDecodePal8Front(benchmark::State& state) { DecodeFront(state, TKind::Pal8); }
void BM_BmpDecodePal8Stb(benchmark::State& state) { DecodeStb(state, TKind::Pal8); }
void BM_BmpEncode24Front(benchmark::State& state) { EncodeFront(state, TKind::Rgb24); }
void BM_BmpEncodeRle8Front(benchmark::State& state) { EncodeFront(state, TKind::Rle8); }

// stb_image_write's 24-bit BMP, from the same BGR rows (stb wants RGB, so the
// rows are swapped into a buffer first, as a caller of stb would).
void BM_BmpEncode24Stb(benchmark::State& state) {
  const TIEBitmap& picture = Picture();
  for (auto _ : state) {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* src = picture.Scanline(y);
      uint8_t* dst = &rgb[size_t(y) * kWidth * 3];
      for (int x = 0; x < kWidth * 3; x += 3) {
        dst[x] = src[x + 2];
        dst[x + 1] = src[x + 1];
        dst[x + 2] = src[x];
      }
    }
    std::string out;
    stbi_write_bmp_to_func(
        [](void* context, void* data, int size) {
          static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &out, kWidth, kHeight, 3, rgb.data());
    benchmark::DoNotOptimize(out.size());
  }
}

BENCHMARK(BM_BmpDecode24Front)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecode24Stb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecodeRle8Front)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecodePal8Front)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecodePal8Stb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpEncode24Front)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpEncode24Stb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpEncodeRle8Front)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murolux
