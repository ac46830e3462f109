// Decoding and encoding a 24-megapixel photo-like image as JPEG and PNG,
// through the front and by calling libjpeg and libpng directly with the same
// settings: the difference is what our layer costs. Decoding starts from a
// file on both sides and ends in freshly allocated pixels; encoding ends in
// memory on both sides.

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchPhoto.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"

namespace murolux {
namespace {

// Both sizes come from BenchPhoto, so the direct decoders' buffers of kWidth * kHeight * 3 =
// 72,000,000 bytes fit the encoded photo exactly.
constexpr int kWidth = kBenchPhotoWidth, kHeight = kBenchPhotoHeight;

// Both files are made by the front's own encoders, so the front and the direct decoders read
// identical bytes; RequireWritten ends the process if encoding fails.
std::string EncodeThroughFront(bool jpeg) {
  TImageIO io;
  io.IEBitmap()->Assign(BenchPhoto());
  std::ostringstream out;
  RequireWritten(jpeg ? io.SaveToStreamJpeg(out) : io.SaveToStreamPNG(out));
  return out.str();
}

// The encoded photo, saved once in the temporary folder.
const std::string& FilePath(bool jpeg) {
  static const auto save = [](bool j) {
    // The appended name begins with a slash, so a TMPDIR given without a trailing slash still
    // forms a valid path.
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             (j ? "/murolux_codec_bench.jpg" : "/murolux_codec_bench.png");
    const std::string data = EncodeThroughFront(j);
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    return path;
  };
  // Function-local statics: the first call to reach here writes both the JPEG and the PNG file,
  // whichever was asked for, and later calls only return the stored paths.
  static const std::string jpegPath = save(true);
  static const std::string pngPath = save(false);
  return jpeg ? jpegPath : pngPath;
}

// Output pixels as any caller of the library needs them: fresh memory.
std::unique_ptr<uint8_t, void (*)(void*)> NewPixels() {
  // calloc zeroes the whole buffer, and the deleter hands it back to free when the unique_ptr
  // leaves scope at the end of each iteration.
  return {static_cast<uint8_t*>(std::calloc(size_t(kWidth) * kHeight * 3, 1)), std::free};
}

void DecodeFront(benchmark::State& state, bool jpeg) {
  const std::string& path = FilePath(jpeg);
  for (auto _ : state) {
    // A fresh TImageIO per iteration makes the front allocate its pixels anew, as NewPixels does
    // for the direct side.
    TImageIO io;
    const TResult loaded = jpeg ? io.LoadFromFileJpeg(path) : io.LoadFromFilePNG(path);
    if (!loaded) state.SkipWithError(loaded.Message().c_str());
  }
}

void EncodeFront(benchmark::State& state, bool jpeg) {
  TImageIO io;
  // The bitmap is assigned once outside the loop, so only encoding into a fresh stream is timed;
  // DoNotOptimize on tellp keeps the output alive.
  io.IEBitmap()->Assign(BenchPhoto());
  for (auto _ : state) {
    std::ostringstream out;
    const TResult saved = jpeg ? io.SaveToStreamJpeg(out) : io.SaveToStreamPNG(out);
    if (!saved) state.SkipWithError(saved.Message().c_str());
    benchmark::DoNotOptimize(out.tellp());
  }
}

void BM_JpegDecodeFront(benchmark::State& state) { DecodeFront(state, true); }
void BM_JpegEncodeFront(benchmark::State& state) { EncodeFront(state, true); }
void BM_PngDecodeFront(benchmark::State& state) { DecodeFront(state, false); }
void BM_PngEncodeFront(benchmark::State& state) { EncodeFront(state, false); }

void BM_JpegDecodeDirect(benchmark::State& state) {
  for (auto _ : state) {
    // The file is reread on every iteration because the front also starts from a file.
    const std::vector<uint8_t> file = ReadBenchFile(FilePath(true));
    auto pixels = NewPixels();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg-turbo's extended colour space delivers blue-green-red bytes, the order the encode
    // side feeds from the bitmap rows, so no swap follows.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      // The row offset assumes the decoded width equals kWidth; output_scanline advances by one
      // per jpeg_read_scanlines call.
      JSAMPROW row = pixels.get() + size_t(cinfo.output_scanline) * kWidth * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
  }
}

void BM_JpegEncodeDirect(benchmark::State& state) {
  const TIEBitmap& photo = BenchPhoto();
  for (auto _ : state) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    // in_color_space must be set before jpeg_set_defaults, which picks its defaults from it.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < kHeight; ++y) {
      // JSAMPROW is non-const, so the const rows are cast; libjpeg only reads them.
      JSAMPROW row = const_cast<uint8_t*>(photo.Scanline(y));
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_finish_compress has set size to the final length of the buffer jpeg_mem_dest allocated,
    // which is then released with free.
    benchmark::DoNotOptimize(size);
    std::free(mem);
  }
}

// Read cursor for the libpng callback: pos advances by every n bytes requested, starting at the
// file's first byte.
struct TMemoryIn {
  const std::vector<uint8_t>* data;
  size_t pos;
};

void BM_PngDecodeDirect(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<uint8_t> file = ReadBenchFile(FilePath(false));
    auto pixels = NewPixels();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    TMemoryIn in{&file, 0};
    png_set_read_fn(png, &in, [](png_structp p, png_bytep out, size_t n) {
      auto* m = static_cast<TMemoryIn*>(png_get_io_ptr(p));
      std::memcpy(out, m->data->data() + m->pos, n);
      m->pos += n;
    });
    png_read_info(png, info);
    // png_set_bgr must precede png_read_update_info so the swap applies to the rows read
    // afterwards.
    png_set_bgr(png);
    png_read_update_info(png, info);
    // Rows are read one at a time at a fixed stride of kWidth * 3, which assumes a non-interlaced
    // 8-bit RGB file of the bench size.
    for (int y = 0; y < kHeight; ++y) png_read_row(png, pixels.get() + size_t(y) * kWidth * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
  }
}

void BM_PngEncodeDirect(benchmark::State& state) {
  const TIEBitmap& photo = BenchPhoto();
  for (auto _ : state) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The flush callback does nothing because output goes straight into the string.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
          static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // Fixed filter and compression level 5 pin the direct encoder's settings.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 5);
    png_write_info(png, info);
    // Set after png_write_info so rows given in blue-green-red order are swapped to RGB as they
    // are written.
    png_set_bgr(png);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, photo.Scanline(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(out.size());
  }
}

BENCHMARK(BM_JpegDecodeFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecodeDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodeFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodeDirect)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murolux
