#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/WriterConversions.h"
#include "io/tga/TgaCodec.h"
#include "io/tga/TgaExtension.h"
#include "io/tga/TgaFormat.h"
#include "proc/TIEQuantizer.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;
using tga::THeader;

// The identification length is one byte, and the text is written with its zero.
constexpr size_t kMaxIdText = 254;

// What is written and from which pixels.
struct TTgaPlan {
  int Depth = 24;                    // 1, 4 (16 colours), 8, 24 or 32
  TWriterSource Source;              // ie1g for depth 1, else ie24RGB
  const TIEBitmap* Alpha = nullptr;  // depth 32
  std::unique_ptr<TIEQuantizer> Quantizer;
  std::vector<TRGB> Colors;  // the colour map (depths 4 and 8)
  bool Gray = false;         // depth 8 written as gray levels
  bool Compressed = false;
};

int DepthFor(const TIOParamsVals& params, bool alpha) {
  if (params.SamplesPerPixel == 1 &&
      (params.BitsPerSample == 1 || params.BitsPerSample == 4 || params.BitsPerSample == 8))
    return params.BitsPerSample;
  return alpha ? 32 : 24;
}

bool MakePlan(TTgaPlan& plan, TIEBitmap& bitmap, TIOParamsVals& params) {
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  if (alpha != nullptr && (alpha->Width() != bitmap.Width() || alpha->Height() != bitmap.Height()))
    alpha = nullptr;
  plan.Depth = DepthFor(params, alpha != nullptr);
  plan.Source = WriterSource(bitmap, plan.Depth == 1 ? ie1g : ie24RGB);
  if (plan.Source.Bitmap == nullptr) return false;
  if (plan.Depth == 1 || plan.Depth == 32) params.TGA_Compressed = false;
  if (plan.Depth == 32) plan.Alpha = alpha;
  if (plan.Depth == 4 || plan.Depth == 8) {
    plan.Colors.assign(plan.Depth == 4 ? 16 : 256, TRGB{});
    plan.Quantizer =
        std::make_unique<TIEQuantizer>(*plan.Source.Bitmap, plan.Colors.data(), int(plan.Colors.size()));
    params.ColorMap = plan.Colors;
    plan.Gray = plan.Depth == 8 && params.TGA_GrayLevel;
  }
  plan.Compressed = params.TGA_Compressed;
  return true;
}

THeader HeaderFor(const TTgaPlan& plan, const TIEBitmap& bitmap, const TIOParamsVals& params, size_t idLength) {
  THeader h;
  h.IdLength = uint8_t(idLength);
  h.XOrigin = uint16_t(params.TGA_XPos);
  h.YOrigin = uint16_t(params.TGA_YPos);
  h.Width = uint16_t(bitmap.Width());
  h.Height = uint16_t(bitmap.Height());
  h.Descriptor = tga::kTopToBottom;
  switch (plan.Depth) {
    case 1:
      h.ImageType = tga::kGray;
      h.Depth = 1;
      break;
    case 4:
    case 8:
      // 16 colours go out as 8-bit indices: other programs read no 4-bit TGA.
      h.Depth = 8;
      if (plan.Gray) {
        h.ImageType = tga::kGray;
      } else {
        h.ImageType = tga::kColorMapped;
        h.ColorMapType = 1;
        h.MapLength = uint16_t(plan.Colors.size());
        h.MapEntryBits = 24;
      }
      break;
    case 24:
      h.ImageType = tga::kTrueColor;
      h.Depth = 24;
      break;
    default:
      h.ImageType = tga::kTrueColor;
      h.Depth = 32;
      h.Descriptor |= 8;  // alpha bits
      break;
  }
  if (plan.Compressed) h.ImageType |= tga::kCompressedType;
  return h;
}

// Row y in the file's pixel layout; points into the source where it can.
const uint8_t* BuildRow(const TTgaPlan& plan, int y, std::vector<uint8_t>& buffer) {
  const TIEBitmap& src = *plan.Source.Bitmap;
  const uint8_t* row = src.Scanline(y);
  const int w = src.Width();
  const TRGB* rgb = reinterpret_cast<const TRGB*>(row);
  switch (plan.Depth) {
    case 1:
    case 24:
      return row;
    case 4:
    case 8:
      for (int x = 0; x < w; ++x) {
        const int index = std::max(0, plan.Quantizer->PaletteIndexOf(rgb[x]));
        buffer[size_t(x)] = uint8_t(plan.Gray ? GrayOf(plan.Colors[size_t(index)]) : index);
      }
      return buffer.data();
    default: {
      const uint8_t* a = plan.Alpha->Scanline(y);
      uint8_t* out = buffer.data();
      for (int x = 0; x < w; ++x, out += 4) {
        out[0] = rgb[x].b;
        out[1] = rgb[x].g;
        out[2] = rgb[x].r;
        out[3] = a[x];
      }
      return buffer.data();
    }
  }
}

// Run-length encodes one row of n units of Unit bytes into out and returns
// the end: runs of 2 to 128 equal units become run packets, the rest literal
// packets of at most 128 units that end where two equal neighbours begin a run.
template <size_t Unit>
uint8_t* EncodeRow(const uint8_t* in, size_t n, uint8_t* out) {
  auto same = [in](size_t a, size_t b) { return std::memcmp(in + a * Unit, in + b * Unit, Unit) == 0; };
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < size_t(tga::kMaxPacket) && same(i, i + run)) ++run;
    if (run > 1) {
      *out++ = uint8_t(tga::kRunPacket | (run - 1));
      std::memcpy(out, in + i * Unit, Unit);
      out += Unit;
      i += run;
      continue;
    }
    const size_t start = i;
    while (i < n && i - start < size_t(tga::kMaxPacket) && !(i + 1 < n && same(i, i + 1))) ++i;
    *out++ = uint8_t(i - start - 1);
    std::memcpy(out, in + start * Unit, (i - start) * Unit);
    out += (i - start) * Unit;
  }
  return out;
}

uint8_t* EncodeRow(const uint8_t* in, size_t n, size_t unit, uint8_t* out) {
  switch (unit) {
    case 1:
      return EncodeRow<1>(in, n, out);
    case 3:
      return EncodeRow<3>(in, n, out);
    default:
      return EncodeRow<4>(in, n, out);
  }
}

// The text up to kMaxIdText bytes, not cutting a UTF-8 sequence in two.
std::string IdText(const std::string& text) {
  if (text.size() <= kMaxIdText) return text;
  size_t n = kMaxIdText;
  while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

void IEWriteTGA(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  if (bitmap.IsEmpty()) {
    progress.Fail("the image is empty");
    return;
  }
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w > 65535 || h > 65535) {
    progress.Fail("a TGA file cannot hold an image of " + std::to_string(w) + " x " + std::to_string(h));
    return;
  }
  if (params.TGA_XPos < 0 || params.TGA_XPos > 65535 || params.TGA_YPos < 0 || params.TGA_YPos > 65535) {
    progress.Fail("TGA origin out of the range 0 to 65535");
    return;
  }
  TTgaPlan plan;
  if (!MakePlan(plan, bitmap, params)) {
    progress.Fail("cannot convert the image for TGA");
    return;
  }
  const std::string id = IdText(params.TGA_Descriptor);
  const THeader header = HeaderFor(plan, bitmap, params, id.size() + 1);
  const auto headerBytes = tga::EncodeHeader(header);
  std::vector<uint8_t> head;
  head.reserve(headerBytes.size() + id.size() + 1 + plan.Colors.size() * 3);
  head.assign(headerBytes.begin(), headerBytes.end());
  head.insert(head.end(), id.begin(), id.end());
  head.push_back(0);
  if (header.ColorMapType == 1)
    for (const TRGB& c : plan.Colors) head.insert(head.end(), {c.b, c.g, c.r});
  if (!out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()))) return;
  uint64_t written = head.size();

  const size_t unit = plan.Depth == 24 ? 3 : plan.Depth == 32 ? 4 : 1;
  const size_t rowUnits = plan.Depth == 1 ? (size_t(w) + 7) / 8 : size_t(w);
  std::vector<uint8_t> buffer(rowUnits * unit);
  // Worst case: a packet header for every unit (a literal of one, a run of two, ...).
  std::vector<uint8_t> encoded(rowUnits * (unit + 1));
  progress.Start(h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = BuildRow(plan, y, buffer);
    size_t count = rowUnits * unit;
    if (plan.Compressed) {
      count = size_t(EncodeRow(row, rowUnits, unit, encoded.data()) - encoded.data());
      row = encoded.data();
    }
    // A failed write is reported by the front from the stream's state.
    if (!out.write(reinterpret_cast<const char*>(row), std::streamsize(count))) return;
    written += count;
    progress.Progress(y + 1);
    if (progress.IsAborting()) return;
  }
  // The footer's 32-bit offset cannot reach an extension area beyond 4 GiB.
  const uint32_t extensionOffset = written <= UINT32_MAX ? uint32_t(written) : 0;
  const std::vector<uint8_t> tail = tga::EncodeExtensionAndFooter(params, extensionOffset, plan.Depth == 32);
  out.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
}

}  // namespace murolux
