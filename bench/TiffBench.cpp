// Reading and writing the 24-megapixel photo as TIFF, uncompressed, LZW
// (with predictor), Deflate and PackBits, and a large Group 4 page, through
// our codec and through libtiff with the same layout in the same run. Reading starts from a file
// and ends in fresh pixels in the bitmap's BGR order on both sides (libtiff's
// strips swapped as they arrive, while they are in the cache); writing ends in
// memory on both sides. CPU time is that of the whole process, so that work on
// other threads counts too.

#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchPhoto.h"
#include "io/TIOParamsVals.h"
#include "io/TImageIO.h"

namespace murolux {
namespace {

// Name labels the result, Ours selects our writer's scheme, and Tag is libtiff's compression value
// for the same scheme.
struct TScheme {
  const char* Name;
  TIOTIFFCompression Ours;
  uint16_t Tag;
};

// The benchmark argument (DenseRange 0 to 3) indexes this array, so adding a scheme means widening
// those ranges.
const TScheme kSchemes[] = {{"none", TIOTIFFCompression::ioTIFF_UNCOMPRESSED, COMPRESSION_NONE},
                            {"lzw", TIOTIFFCompression::ioTIFF_LZW, COMPRESSION_LZW},
                            {"deflate", TIOTIFFCompression::ioTIFF_ZIP, COMPRESSION_ADOBE_DEFLATE},
                            {"packbits", TIOTIFFCompression::ioTIFF_PACKBITS, COMPRESSION_PACKBITS}};

std::string SaveOurs(TImageIO& io, const TScheme& scheme) {
  io.Params().TIFF_Compression = scheme.Ours;
  std::ostringstream out;
  RequireWritten(io.SaveToStreamTIFF(out));
  // An rvalue str() moves the buffer out of the stream instead of copying it.
  return std::move(out).str();
}

// Our file of each scheme, saved once in the temporary folder.
const std::string& FilePath(int scheme) {
  // The lambda runs once, on the first call, and writes all four files together; later calls only
  // index into paths. TMPDIR falls back to /tmp.
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> p;
    TImageIO io;
    io.IEBitmap()->Assign(BenchPhoto());
    for (const TScheme& s : kSchemes) {
      p.push_back(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/murolux_tiff_bench_" +
                  s.Name + ".tif");
      const std::string data = SaveOurs(io, s);
      // The temporary ofstream is destroyed at the end of the statement, which flushes and closes
      // the file before any reader opens it.
      std::ofstream(p.back(), std::ios::binary).write(data.data(), std::streamsize(data.size()));
    }
    return p;
  }();
  return paths[size_t(scheme)];
}

void BM_TiffReadOurs(benchmark::State& state) {
  const std::string& path = FilePath(int(state.range(0)));
  for (auto _ : state) {
    TImageIO io;
    const TResult loaded = io.LoadFromFileTIFF(path);
    if (!loaded) state.SkipWithError(loaded.Message().c_str());
  }
  state.SetLabel(kSchemes[state.range(0)].Name);
}

void BM_TiffReadLibtiff(benchmark::State& state) {
  const std::string& path = FilePath(int(state.range(0)));
  // Passing nullptr as the warning handler silences libtiff's warnings during the reads.
  TIFFSetWarningHandler(nullptr);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // Every strip is read with stripSize as the limit. The return value n gives the bytes actually
    // decoded, which can be fewer for a last, shorter strip.
    const tmsize_t stripSize = TIFFStripSize(tif);
    const uint32_t strips = TIFFNumberOfStrips(tif);
    // A zeroed full-size buffer is allocated per iteration, matching the fresh pixels the front
    // produces.
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(size_t(kBenchPhotoWidth) * kBenchPhotoHeight * 3, 1));
    tmsize_t at = 0;
    for (uint32_t s = 0; s < strips; ++s) {
      const tmsize_t n = TIFFReadEncodedStrip(tif, s, pixels + at, stripSize);
      if (n < 0) state.SkipWithError("libtiff read error");
      // R and B are swapped in each 3-byte pixel right after its strip lands. The test p + 3 <=
      // end stops at the last whole pixel.
      for (uint8_t *p = pixels + at, *end = p + n; p + 3 <= end; p += 3) std::swap(p[0], p[2]);
      // at advances by the decoded byte count, so consecutive strips land back to back.
      at += n;
    }
    TIFFClose(tif);
    benchmark::DoNotOptimize(pixels[0]);
    std::free(pixels);
  }
  state.SetLabel(kSchemes[state.range(0)].Name);
}

void BM_TiffWriteOurs(benchmark::State& state) {
  TImageIO io;
  io.IEBitmap()->Assign(BenchPhoto());
  const TScheme& scheme = kSchemes[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(SaveOurs(io, scheme).size());
  state.SetLabel(scheme.Name);
}

// libtiff writing into memory through its client callbacks.
struct TMemoryFile {
  // pos is the current offset. It can exceed data.size() after a seek, until the next write fills
  // the gap.
  std::string data;
  toff_t pos = 0;
};

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<TMemoryFile*>(h);
  // A write past the end grows the string with zero bytes first; for example, pos 10, n 4, size 8
  // resizes to 14.
  if (f->data.size() < f->pos + size_t(n)) f->data.resize(f->pos + size_t(n));
  std::memcpy(f->data.data() + f->pos, buf, size_t(n));
  f->pos += toff_t(n);
  return n;
}
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<TMemoryFile*>(h);
  // A read is clamped to the bytes left after pos, and a pos beyond the end reads 0 bytes.
  const size_t take = std::min(size_t(n), f->data.size() - std::min<size_t>(f->pos, f->data.size()));
  std::memcpy(buf, f->data.data() + f->pos, take);
  f->pos += take;
  return tmsize_t(take);
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<TMemoryFile*>(h);
  // SEEK_SET is absolute and SEEK_CUR is relative to pos. Any other whence counts from the end of
  // data.
  f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : f->data.size() + off;
  return f->pos;
}
// There is nothing to release: the caller owns the TMemoryFile, which must outlive the TIFF handle
// until TIFFClose.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<TMemoryFile*>(h)->data.size(); }

// A libtiff writer into file with the tags every benchmark image shares.
TIFF* OpenLibtiffWriter(TMemoryFile& file, int width, int height, int bits, int samples, int photometric,
                        int compression) {
  // The "w" mode writes a new file. &file is the handle that libtiff passes to each callback.
  TIFF* tif = TIFFClientOpen("bench", "w", &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, nullptr, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  return tif;
}

void BM_TiffWriteLibtiff(benchmark::State& state) {
  const TScheme& scheme = kSchemes[state.range(0)];
  const TIEBitmap& photo = BenchPhoto();
  std::vector<uint8_t> row(size_t(kBenchPhotoWidth) * 3);
  for (auto _ : state) {
    TMemoryFile file;
    TIFF* tif = OpenLibtiffWriter(file, kBenchPhotoWidth, kBenchPhotoHeight, 8, 3, PHOTOMETRIC_RGB, scheme.Tag);
    // Samples are contiguous, as the row buffer packs them. The strip height rounds down; for
    // example, a row of 18,000 bytes gives 524288 / 18000 = 29 rows.
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The same layout as ours: 512 KiB strips (one strip for Deflate), predictor with LZW.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 scheme.Tag == COMPRESSION_ADOBE_DEFLATE ? kBenchPhotoHeight : 524288 / (kBenchPhotoWidth * 3));
    if (scheme.Tag == COMPRESSION_LZW) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    for (int y = 0; y < kBenchPhotoHeight; ++y) {
      const TRGB* px = reinterpret_cast<const TRGB*>(photo.Scanline(y));
      for (int x = 0; x < kBenchPhotoWidth; ++x) {
        // Each pixel is copied field by field into r, g, b order, which PHOTOMETRIC_RGB expects,
        // whatever order TRGB keeps in memory.
        row[size_t(x) * 3] = px[x].r;
        row[size_t(x) * 3 + 1] = px[x].g;
        row[size_t(x) * 3 + 2] = px[x].b;
      }
      // Rows are written in increasing y. The sample argument 0 is the only plane in contiguous
      // layout.
      TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // TIFFClose writes the last strip and the directory into file.data, so the size is read only
    // after it.
    TIFFClose(tif);
    benchmark::DoNotOptimize(file.data.size());
  }
  state.SetLabel(scheme.Name);
}

// A 600 dpi A4 fax page: dark shapes of the photo on white, as Group 4,
// read into bits with 1 for white on both sides.
constexpr int kPageWidth = 4960, kPageHeight = 7016;

const TIEBitmap& FaxPage() {
  // The page is built on the first call and held through a static pointer, so the returned
  // reference stays valid for the whole run.
  static TIEBitmap* page = [] {
    auto* bmp = new TIEBitmap(kPageWidth, kPageHeight, TIEPixelFormat::ie1g);
    const TIEBitmap& photo = BenchPhoto();
    // Nearest-neighbour sampling maps each page pixel to a photo pixel. A blue channel over 60
    // sets the bit to 1, which means white, so dark shapes stay black.
    for (int y = 0; y < kPageHeight; ++y)
      for (int x = 0; x < kPageWidth; ++x)
        bmp->SetPixelBit(
            x, y, photo.Pixel24(x * kBenchPhotoWidth / kPageWidth, y * kBenchPhotoHeight / kPageHeight).b > 60);
    return bmp;
  }();
  return *page;
}

std::string SaveFaxOurs(TImageIO& io) {
  // Group 4 takes one bit per sample and one sample per pixel, set here before each save.
  io.Params().BitsPerSample = 1;
  io.Params().SamplesPerPixel = 1;
  io.Params().TIFF_Compression = TIOTIFFCompression::ioTIFF_G4FAX;
  std::ostringstream out;
  RequireWritten(io.SaveToStreamTIFF(out));
  return std::move(out).str();
}

// The file is written once, on the first call, like FilePath, and the same path is returned
// afterwards.
const std::string& FaxPath() {
  static const std::string path = [] {
    const std::string p =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/murolux_tiff_bench_g4.tif";
    TImageIO io;
    io.IEBitmap()->Assign(FaxPage());
    const std::string data = SaveFaxOurs(io);
    std::ofstream(p, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    return p;
  }();
  return path;
}

void BM_TiffG4ReadOurs(benchmark::State& state) {
  const std::string& path = FaxPath();
  for (auto _ : state) {
    TImageIO io;
    const TResult loaded = io.LoadFromFileTIFF(path);
    if (!loaded) state.SkipWithError(loaded.Message().c_str());
  }
}

void BM_TiffG4ReadLibtiff(benchmark::State& state) {
  const std::string& path = FaxPath();
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    const tmsize_t stripSize = TIFFStripSize(tif);
    const uint32_t strips = TIFFNumberOfStrips(tif);
    // (4960 + 7) / 8 = 620 bytes per row, times 7016 rows, gives 4,349,920 bytes.
    uint8_t* bits = static_cast<uint8_t*>(std::calloc(size_t(kPageWidth + 7) / 8 * kPageHeight, 1));
    tmsize_t at = 0;
    for (uint32_t s = 0; s < strips; ++s) {
      const tmsize_t n = TIFFReadEncodedStrip(tif, s, bits + at, stripSize);
      if (n < 0) state.SkipWithError("libtiff read error");
      // Stored white-is-zero; the bitmap keeps 1 for white.
      for (tmsize_t i = 0; i < n; ++i) bits[at + i] = uint8_t(~bits[at + i]);
      at += n;
    }
    TIFFClose(tif);
    benchmark::DoNotOptimize(bits[0]);
    std::free(bits);
  }
}

// The page is copied into the front once, as the libtiff side reads it in place.
void BM_TiffG4WriteOurs(benchmark::State& state) {
  TImageIO io;
  io.IEBitmap()->Assign(FaxPage());
  for (auto _ : state) benchmark::DoNotOptimize(SaveFaxOurs(io).size());
}

void BM_TiffG4WriteLibtiff(benchmark::State& state) {
  const TIEBitmap& page = FaxPage();
  // (4960 + 7) / 8 = 620 bytes. The last byte holds the row's final 0 padding bits.
  const size_t rowBytes = (size_t(kPageWidth) + 7) / 8;
  std::vector<uint8_t> row(rowBytes);
  for (auto _ : state) {
    TMemoryFile file;
    TIFF* tif =
        OpenLibtiffWriter(file, kPageWidth, kPageHeight, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    // 524288 / 620 = 845 rows per strip, about half a megabyte like the RGB strips.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 524288 / int(rowBytes));
    for (int y = 0; y < kPageHeight; ++y) {
      const uint8_t* src = page.Scanline(y);
      // PHOTOMETRIC_MINISWHITE stores 0 as white, so each byte is inverted from the bitmap's
      // 1-for-white.
      for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~src[i]);  // ie1g keeps 1 for white
      TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    benchmark::DoNotOptimize(file.data.size());
  }
}

// DenseRange(0, 3) runs each scheme once. MeasureProcessCPUTime counts CPU time across all threads
// of the process.
BENCHMARK(BM_TiffReadOurs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TiffReadLibtiff)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TiffWriteOurs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TiffWriteLibtiff)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TiffG4ReadOurs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TiffG4ReadLibtiff)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TiffG4WriteOurs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TiffG4WriteLibtiff)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace murolux
