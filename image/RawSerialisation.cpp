// The raw serialisation of a bitmap ("TIEBITMAPRAW"), used by the clipboard and
// by layer streams. All integers are little-endian; rows go top row first with
// their padding. Loading treats the data as untrusted: everything is read and
// checked into a scratch bitmap, which replaces this one only when complete.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux {

namespace {

// Twelve bytes with no terminating zero, so sizeof gives exactly the length that is written and
// compared.
constexpr char kMagic[12] = {'T', 'I', 'E', 'B', 'I', 'T', 'M', 'A', 'P', 'R', 'A', 'W'};
// Fixed header bytes around the palette, the has-alpha flag included.
constexpr int64_t kFixedBytes = 76;
// No pixel format indexes more entries than this; PaletteUsed is bounded alike.
constexpr int kMaxPaletteLength = 65536;
constexpr int kIe8pPaletteLength = 256;

// Row length of the alpha rows in the stream: an ie8g channel of the image's
// width with the default alignment, whatever the channel's own alignment.
int64_t AlphaRowLen(int width) { return CheckedRowLen(width, 8, 32).value_or(0); }

// ---- writing ----

struct BufferSink {
  // Write cursor. The buffer must hold at least CalcRAWSize() bytes, because Put never checks for
  // room.
  uint8_t* p;
  void Put(const void* data, size_t n) {
    std::memcpy(p, data, n);
    p += n;
  }
};

struct StreamSink {
  std::ostream& s;
  // Write errors are not reported here; they show only in the stream's state.
  void Put(const void* data, size_t n) { s.write(static_cast<const char*>(data), std::streamsize(n)); }
};

template <typename Sink>
void PutU8(Sink& sink, uint8_t v) {
  sink.Put(&v, 1);
}

template <typename Sink>
void PutLE(Sink& sink, uint64_t v, int bytes) {
  uint8_t b[8];
  // Low byte first: 0x01020304 in four bytes gives 04 03 02 01.
  for (int i = 0; i < bytes; ++i) b[i] = uint8_t(v >> (8 * i));
  sink.Put(b, size_t(bytes));
}

template <typename Sink>
void PutI32(Sink& sink, int32_t v) {
  // A negative value goes out as its two's-complement bit pattern.
  PutLE(sink, uint32_t(v), 4);
}

template <typename Sink>
void PutF64(Sink& sink, double v) {
  // The IEEE bit pattern of the double, written as eight little-endian bytes.
  PutLE(sink, std::bit_cast<uint64_t>(v), 8);
}

// The field order here must match ReadHeader and ReadImage exactly. The byte count must equal
// CalcRAWSize, which SaveRAWToBuffer uses to size its buffer.
template <typename Sink>
void WriteRaw(const TIEBitmap& bmp, Sink& sink) {
  const bool empty = bmp.IsEmpty();
  const int width = empty ? 0 : bmp.Width();
  const int height = empty ? 0 : bmp.Height();
  sink.Put(kMagic, sizeof kMagic);
  PutI32(sink, 0);  // version
  // The palette goes out even for an empty image, three bytes per entry.
  const int n = bmp.PaletteLength();
  PutI32(sink, n);
  if (n > 0) sink.Put(bmp.PaletteBuffer(), size_t(n) * sizeof(TRGB));
  PutI32(sink, width);
  PutI32(sink, height);
  PutU8(sink, uint8_t(bmp.PixelFormat()));
  PutU8(sink, bmp.Full() ? 1 : 0);
  PutI32(sink, bmp.PaletteUsed());
  PutF64(sink, bmp.BlackValue());
  PutF64(sink, bmp.WhiteValue());
  for (int i = 0; i < 4; ++i) PutI32(sink, bmp.ChannelOffset(i));
  PutU8(sink, bmp.EnableChannelOffset() ? 1 : 0);
  PutI32(sink, bmp.Contrast());
  PutI32(sink, bmp.BitAlignment());
  // Each row is written whole, padding included, so a loader with the same width, format and
  // alignment gets the same row length back.
  for (int y = 0; y < height; ++y) sink.Put(bmp.Scanline(y), size_t(bmp.RowLen()));
  const TIEBitmap* alpha = empty ? nullptr : bmp.AlphaChannelIfAny();
  PutU8(sink, alpha ? 1 : 0);
  if (!alpha) return;
  // Alpha rows are always written at the 32-bit aligned ie8g length, cut or zero-padded. Width 10
  // gives 12 bytes, so an alpha row of 10 bytes is followed by 2 zeros. Rows past the alpha's own
  // height are all zeros.
  const size_t rowLen = size_t(AlphaRowLen(width));
  const size_t have = std::min(rowLen, size_t(alpha->RowLen()));
  const std::vector<uint8_t> zeros(rowLen, 0);
  for (int y = 0; y < height; ++y) {
    if (y < alpha->Height()) {
      sink.Put(alpha->Scanline(y), have);
      sink.Put(zeros.data(), rowLen - have);
    } else {
      sink.Put(zeros.data(), rowLen);
    }
  }
  PutU8(sink, alpha->Full() ? 1 : 0);
}

// ---- reading ----

struct BufferSource {
  const uint8_t* p;
  // Bytes still unread. Get refuses any read larger than this and consumes nothing.
  size_t left;
  bool Get(void* dst, size_t n) {
    if (n > left) return false;
    std::memcpy(dst, p, n);
    p += n;
    left -= n;
    return true;
  }
  // Always known for a buffer, so Affordable can check every size claim.
  std::optional<uint64_t> Remaining() const { return left; }
};

struct StreamSource {
  std::istream& s;
  bool Get(void* dst, size_t n) {
    s.read(static_cast<char*>(dst), std::streamsize(n));
    // A short read at the end of the stream fails the whole load.
    return s.gcount() == std::streamsize(n);
  }
  // Known for seekable streams, so a short stream is refused before allocating.
  std::optional<uint64_t> Remaining() {
    const std::istream::pos_type here = s.tellg();
    // tellg gives -1 on a stream that cannot report its position; the size is then unknown.
    if (here == std::istream::pos_type(-1)) return std::nullopt;
    s.seekg(0, std::ios::end);
    const std::istream::pos_type end = s.tellg();
    // The read position is restored, so the next Get continues where reading stood.
    s.seekg(here);
    if (end == std::istream::pos_type(-1) || !s) return std::nullopt;
    return uint64_t(end - here);
  }
};

template <typename Source>
bool GetU8(Source& src, uint8_t& v) {
  return src.Get(&v, 1);
}

template <typename Source>
bool GetBool(Source& src, bool& v) {
  uint8_t b;
  // Only 0 and 1 are accepted, so a corrupt flag byte fails the load.
  if (!GetU8(src, b) || b > 1) return false;
  v = b == 1;
  return true;
}

template <typename Source>
bool GetLE(Source& src, uint64_t& v, int bytes) {
  uint8_t b[8];
  if (!src.Get(b, size_t(bytes))) return false;
  v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(b[i]) << (8 * i);
  return true;
}

template <typename Source>
bool GetI32(Source& src, int32_t& v) {
  uint64_t u;
  if (!GetLE(src, u, 4)) return false;
  // Reinterprets the unsigned 32 bits as a signed value, the inverse of PutI32.
  v = int32_t(uint32_t(u));
  return true;
}

template <typename Source>
bool GetF64(Source& src, double& v) {
  uint64_t u;
  if (!GetLE(src, u, 8)) return false;
  v = std::bit_cast<double>(u);
  // NaN and infinities are refused, so black and white values are always finite numbers.
  return std::isfinite(v);
}

template <typename Source>
bool Affordable(Source& src, uint64_t bytes) {
  const std::optional<uint64_t> left = src.Remaining();
  // With an unknown remainder the read goes ahead and fails on the first short Get instead.
  return !left || bytes <= *left;
}

// Everything of the stream but the pixels, checked.
struct RawHeader {
  std::vector<TRGB> palette;
  int32_t width = 0, height = 0;
  TIEPixelFormat format = TIEPixelFormat::ienull;
  bool full = false;
  int32_t paletteUsed = 0;
  double blackValue = 0, whiteValue = 0;
  int32_t channelOffset[4] = {0, 0, 0, 0};
  bool enableChannelOffset = false;
  int32_t contrast = 0;
  int32_t bitAlignment = 32;
  int64_t rowLen = 0;  // 0 for an empty image
};

template <typename Source>
bool ReadHeader(Source& src, RawHeader& h) {
  char magic[sizeof kMagic];
  if (!src.Get(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return false;
  int32_t version, n;
  // Any non-negative version is accepted; the layout read below does not depend on it.
  if (!GetI32(src, version) || version < 0) return false;
  if (!GetI32(src, n) || n < 0 || n > kMaxPaletteLength) return false;
  // Checked before resizing, so a claimed 65536-entry palette allocates nothing when the stream is
  // too short to hold it.
  if (!Affordable(src, uint64_t(n) * sizeof(TRGB))) return false;
  h.palette.resize(size_t(n));
  if (n > 0 && !src.Get(h.palette.data(), size_t(n) * sizeof(TRGB))) return false;
  uint8_t format;
  if (!GetI32(src, h.width) || !GetI32(src, h.height) || !GetU8(src, format) || format >= kPixelFormatCount ||
      !GetBool(src, h.full))
    return false;
  h.format = TIEPixelFormat(format);
  if (!GetI32(src, h.paletteUsed) || h.paletteUsed < 0 || h.paletteUsed > kMaxPaletteLength) return false;
  if (!GetF64(src, h.blackValue) || !GetF64(src, h.whiteValue)) return false;
  for (int32_t& offset : h.channelOffset)
    if (!GetI32(src, offset)) return false;
  if (!GetBool(src, h.enableChannelOffset) || !GetI32(src, h.contrast) || !GetI32(src, h.bitAlignment))
    return false;
  if (h.bitAlignment != 8 && h.bitAlignment != 16 && h.bitAlignment != 32) return false;
  // Width and height both zero describe an empty image. A single zero with the other non-zero
  // fails ImageSizeAllowed below.
  if (h.width == 0 && h.height == 0) return true;  // an empty image: no rows
  if (h.format == TIEPixelFormat::ienull || !ImageSizeAllowed(h.width, h.height)) return false;
  const std::optional<int64_t> rowLen = CheckedRowLen(h.width, BitsPerPixelOf(h.format), h.bitAlignment);
  const std::optional<int64_t> pixelBytes = rowLen ? CheckedMul(*rowLen, h.height) : std::nullopt;
  // The extra byte is the has-alpha flag after the rows. Width 10 in ie24RGB at 32-bit alignment
  // gives 32-byte rows, so height 5 needs 161 bytes.
  if (!pixelBytes || !Affordable(src, uint64_t(*pixelBytes) + 1)) return false;
  h.rowLen = *rowLen;
  return true;
}

// Reads the rows and the alpha channel into scratch, which takes target's store
// preferences. False when anything is missing or cannot be allocated.
template <typename Source>
bool ReadImage(Source& src, const RawHeader& h, const TIEBitmap& target, TIEBitmap& scratch) {
  // Preferences go in before Allocate, because location and alignment decide where the store lives
  // and how long each row is.
  scratch.SetLocation(target.Location());
  scratch.SetMinFileSize(target.MinFileSize());
  scratch.SetMemoryAllocator(target.MemoryAllocator());
  scratch.SetDefaultDitherMethod(target.DefaultDitherMethod());
  scratch.SetOrigin(target.Origin());
  scratch.SetBitAlignment(h.bitAlignment);
  const bool empty = h.rowLen == 0;
  if (empty) {
    scratch.SetPixelFormat(h.format);  // an empty image keeps its format number
  } else {
    // The row-length check catches a store that could not keep the stream's layout. An example is
    // an ie16g image under the platform-bitmap location, which AllocateStore turns into ie8g.
    if (!scratch.Allocate(h.width, h.height, h.format) || scratch.RowLen() != h.rowLen) return false;
    for (int y = 0; y < h.height; ++y)
      if (!src.Get(scratch.Scanline(y), size_t(h.rowLen))) return false;
  }
  bool hasAlpha;
  if (!GetBool(src, hasAlpha)) return false;
  if (hasAlpha) {
    // An empty image or an alpha channel itself has no alpha channel.
    if (empty || target.IsAlpha()) return false;
    const int64_t rowLen = AlphaRowLen(h.width);
    if (!Affordable(src, uint64_t(rowLen) * uint64_t(h.height) + 1)) return false;
    // AlphaChannel creates an opaque ie8g channel of scratch's size on demand; its rows are then
    // overwritten from the stream.
    TIEBitmap* alpha = scratch.AlphaChannel();
    // The alpha's own alignment may give longer rows than the stream's. Each stream row is then
    // read into the start of a longer row.
    if (!alpha || alpha->Width() != h.width || alpha->Height() != h.height || alpha->RowLen() < rowLen)
      return false;
    for (int y = 0; y < h.height; ++y)
      if (!src.Get(alpha->Scanline(y), size_t(rowLen))) return false;
    bool alphaFull;
    if (!GetBool(src, alphaFull)) return false;
    alpha->SetFull(alphaFull);
  }
  // Renderers index an ie8p palette with any byte: never fewer than 256 entries.
  std::vector<TRGB> palette = h.palette;
  if (h.format == TIEPixelFormat::ie8p && palette.size() < kIe8pPaletteLength) palette.resize(kIe8pPaletteLength);
  scratch.SetPaletteEntries(palette.data(), int(palette.size()));
  return true;
}

// Target is touched only after the header and every row have been read and allocated into scratch.
// A failure at any point leaves target as it was.
template <typename Source>
bool LoadRaw(Source& src, TIEBitmap& target) {
  RawHeader h;
  if (!ReadHeader(src, h)) return false;
  TIEBitmap scratch;
  if (!ReadImage(src, h, target, scratch)) return false;
  // SwitchTo moves the store, palette and alpha but not these scalar properties, so they are set
  // on target afterwards.
  scratch.SwitchTo(target);
  target.SetFull(h.full);
  target.SetPaletteUsed(h.paletteUsed);
  target.SetBlackValue(h.blackValue);
  target.SetWhiteValue(h.whiteValue);
  for (int i = 0; i < 4; ++i) target.SetChannelOffset(i, h.channelOffset[i]);
  target.SetEnableChannelOffset(h.enableChannelOffset);
  target.SetContrast(h.contrast);
  return true;
}

}  // namespace

// Must match WriteRaw byte for byte: 76 fixed bytes, plus 3 per palette entry, plus the rows. An
// alpha channel adds its rows at AlphaRowLen plus its full flag.
int64_t TIEBitmap::CalcRAWSize() const {
  int64_t size = kFixedBytes + 3 * int64_t(PaletteLength());
  if (IsEmpty()) return size;
  size += int64_t(fRowLen) * fHeight;
  if (fAlphaChannel) size += AlphaRowLen(fWidth) * fHeight + 1;
  return size;
}

// The buffer is sized first and then filled through a cursor that never checks room, which relies
// on CalcRAWSize being exact.
std::vector<uint8_t> TIEBitmap::SaveRAWToBuffer() const {
  std::vector<uint8_t> buffer(static_cast<size_t>(CalcRAWSize()));
  BufferSink sink{buffer.data()};
  WriteRaw(*this, sink);
  return buffer;
}

void TIEBitmap::SaveRAWToStream(std::ostream& Stream) const {
  StreamSink sink{Stream};
  WriteRaw(*this, sink);
}

bool TIEBitmap::LoadRAWFromBuffer(const uint8_t* Buffer, size_t Size) {
  // A null buffer fails at once; a zero size fails on the magic read.
  if (!Buffer) return false;
  BufferSource src{Buffer, Size};
  return LoadRaw(src, *this);
}

bool TIEBitmap::LoadRAWFromStream(std::istream& Stream) {
  // The stream's read position ends wherever reading stopped, on failure too.
  StreamSource src{Stream};
  return LoadRaw(src, *this);
}

}  // namespace murolux
