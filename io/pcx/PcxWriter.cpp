#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/WriterConversions.h"
#include "io/pcx/PcxCodec.h"
#include "io/pcx/PcxFormat.h"
#include "proc/TIEQuantizer.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;
using pcx::THeader;

// The depth written for the parameters: 1 bit, 16 colours, 256 colours or 24
// bits; any other depth is raised to the next one the format holds.
int DepthFor(const TIOParamsVals& params) {
  if (params.BitsPerSample == 1) return 1;
  const int depth = params.BitsPerSample * std::clamp(params.SamplesPerPixel, 1, 3);
  if (depth > 1 && depth <= 4) return 4;
  if (depth > 4 && depth <= 8) return 8;
  return 24;
}

// What is written and from which pixels.
struct TPcxPlan {
  int Depth = 24;
  TWriterSource Source;      // ie1g for depth 1, else ie24RGB
  std::vector<TRGB> Colors;  // the quantizer's palette (depths 4 and 8)
  std::unique_ptr<TIEQuantizer> Quantizer;
};

bool MakePlan(TPcxPlan& plan, TIEBitmap& bitmap, const TIOParamsVals& params) {
  plan.Depth = DepthFor(params);
  plan.Source = WriterSource(bitmap, plan.Depth == 1 ? ie1g : ie24RGB);
  if (plan.Source.Bitmap == nullptr) return false;
  if (plan.Depth == 4 || plan.Depth == 8) {
    plan.Colors.assign(plan.Depth == 4 ? 16 : 256, TRGB{});
    plan.Quantizer =
        std::make_unique<TIEQuantizer>(*plan.Source.Bitmap, plan.Colors.data(), int(plan.Colors.size()));
  }
  return true;
}

// The plane lines of row y, each padded with zeros to bytes per line.
void BuildRow(const TPcxPlan& plan, int y, size_t bpl, uint8_t* line) {
  const TIEBitmap& src = *plan.Source.Bitmap;
  const int w = src.Width();
  const uint8_t* row = src.Scanline(y);
  const TRGB* rgb = reinterpret_cast<const TRGB*>(row);
  auto index = [&](int x) { return uint8_t(std::max(0, plan.Quantizer->PaletteIndexOf(rgb[x]))); };
  switch (plan.Depth) {
    case 1:
      std::copy_n(row, (w + 7) / 8, line);
      break;
    case 4:
      for (int x = 0; x < w; x += 2) line[x / 2] = uint8_t((index(x) << 4) | (x + 1 < w ? index(x + 1) : 0));
      break;
    case 8:
      for (int x = 0; x < w; ++x) line[x] = index(x);
      break;
    default: {
      uint8_t* r = line;
      uint8_t* g = line + bpl;
      uint8_t* b = line + 2 * bpl;
      for (int x = 0; x < w; ++x) {
        r[x] = rgb[x].r;
        g[x] = rgb[x].g;
        b[x] = rgb[x].b;
      }
      break;
    }
  }
}

// Run-length encodes the n data bytes of one plane line into out, which has
// room for 2 n + 1 bytes, and returns the end; an odd n gets a literal 0, so
// the line expands to its even bytes per line.
uint8_t* EncodePlaneLine(const uint8_t* data, size_t n, uint8_t* out) {
  size_t i = 0;
  while (i < n) {
    const uint8_t v = data[i];
    size_t run = 1;
    while (i + run < n && run < size_t(pcx::kMaxRun) && data[i + run] == v) ++run;
    if (run > 1 || v >= pcx::kRunFlag) *out++ = uint8_t(pcx::kRunFlag + run);
    *out++ = v;
    i += run;
  }
  if (n % 2 != 0) *out++ = 0;
  return out;
}

}  // namespace

void IEWritePCX(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  if (bitmap.IsEmpty()) {
    progress.Fail("the image is empty");
    return;
  }
  TPcxPlan plan;
  if (!MakePlan(plan, bitmap, params)) {
    progress.Fail("cannot convert the image for PCX");
    return;
  }
  const int w = bitmap.Width(), h = bitmap.Height();
  const int depth = plan.Depth;
  const int64_t dataBytes = depth == 1 ? (int64_t(w) + 7) / 8 : depth == 4 ? (int64_t(w) + 1) / 2 : w;
  const int64_t bpl = dataBytes + dataBytes % 2;
  if (w > 65536 || h > 65536 || bpl > 65535) {
    progress.Fail("a PCX file cannot hold an image of " + std::to_string(w) + " x " + std::to_string(h));
    return;
  }

  THeader header;
  header.Version = uint8_t(params.PCX_Version);
  header.Encoding = params.PCX_Compression == TIOPCXCompression::ioPCX_UNCOMPRESSED ? 0 : 1;
  header.BitsPerPixel = depth == 24 ? 8 : uint8_t(depth);
  header.XMax = uint16_t(w - 1);
  header.YMax = uint16_t(h - 1);
  header.DpiX = uint16_t(std::clamp(params.DpiX(), 0, 65535));
  header.DpiY = uint16_t(std::clamp(params.DpiY(), 0, 65535));
  header.Planes = depth == 24 ? 3 : 1;
  header.BytesPerLine = uint16_t(bpl);
  header.PaletteInfo = depth == 24 ? 0 : 1;
  if (depth == 1) {
    header.Palette[0] = plan.Source.Color0;
    header.Palette[1] = plan.Source.Color1;
  } else if (depth == 4) {
    std::copy_n(plan.Colors.begin(), 16, header.Palette.begin());
  }
  const auto headerBytes = pcx::EncodeHeader(header);
  if (!out.write(reinterpret_cast<const char*>(headerBytes.data()), std::streamsize(headerBytes.size()))) return;

  const bool rle = header.Encoding == 1;
  std::vector<uint8_t> line(size_t(bpl) * header.Planes, 0);
  std::vector<uint8_t> encoded(size_t(header.Planes) * (2 * size_t(dataBytes) + 1));
  progress.Start(h);
  for (int y = 0; y < h; ++y) {
    progress.Progress(y);
    if (progress.IsAborting()) return;
    BuildRow(plan, y, size_t(bpl), line.data());
    const uint8_t* bytes = line.data();
    size_t count = line.size();
    if (rle) {
      uint8_t* end = encoded.data();
      for (int p = 0; p < header.Planes; ++p)
        end = EncodePlaneLine(line.data() + size_t(p) * bpl, size_t(dataBytes), end);
      bytes = encoded.data();
      count = size_t(end - encoded.data());
    }
    // A failed write is reported by the front from the stream's state.
    if (!out.write(reinterpret_cast<const char*>(bytes), std::streamsize(count))) return;
  }
  if (depth == 8) {
    std::array<uint8_t, 1 + pcx::kPaletteSize> trailer{};
    trailer[0] = pcx::kPaletteMarker;
    for (size_t i = 0; i < 256; ++i) {
      trailer[1 + 3 * i] = plan.Colors[i].r;
      trailer[2 + 3 * i] = plan.Colors[i].g;
      trailer[3 + 3 * i] = plan.Colors[i].b;
    }
    out.write(reinterpret_cast<const char*>(trailer.data()), std::streamsize(trailer.size()));
  }
}

}  // namespace murolux
