// The BMP codec on files made here: round trips through every pixel format
// and option the writer has, the fields it reads and writes, the run-length
// coder's exact output, and damaged or hostile headers and codes.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "JpegPngTestSupport.h"
#include "io/TImageIO.h"
#include "io/bmp/BmpCodec.h"
#include "io/bmp/BmpFormat.h"
#include "io/bmp/BmpRle.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;

// A file with a 40-byte header (or headerSize bytes, zero-filled), the masks,
// a palette of 4-byte entries and the given pixel bytes.
std::vector<uint8_t> MakeBmp(int32_t w, int32_t h, int bits, uint32_t compression,
                             const std::vector<TRGB>& palette, const std::vector<uint8_t>& pixels,
                             const std::vector<uint32_t>& masks = {}, uint32_t headerSize = 40) {
  // Pixel data follows the 14-byte file header, the info header, and the masks and palette at 4
  // bytes each; with 40 bytes of header, no masks and 2 colours, the offset is 14 + 40 + 8 = 62.
  const size_t offset = 14 + headerSize + 4 * masks.size() + 4 * palette.size();
  std::vector<uint8_t> f(offset, 0);
  f[0] = 'B';
  f[1] = 'M';
  // Offsets 2 and 10 hold the file size and the pixel offset. From 14 come the info header's size,
  // width, height, planes, bit count and compression, and at 46 the colours used, all
  // little-endian; other header bytes stay zero.
  PutLE32(&f[2], uint32_t(offset + pixels.size()));
  PutLE32(&f[10], uint32_t(offset));
  PutLE32(&f[14], headerSize);
  PutLE32(&f[18], uint32_t(w));
  PutLE32(&f[22], uint32_t(h));
  PutLE16(&f[26], 1);
  PutLE16(&f[28], uint32_t(bits));
  PutLE32(&f[30], compression);
  PutLE32(&f[46], uint32_t(palette.size()));
  size_t p = 14 + headerSize;
  for (uint32_t m : masks) PutLE32(&f[p], m), p += 4;
  // Each palette entry is blue, green, red and a zero fourth byte.
  for (TRGB c : palette) f[p] = c.b, f[p + 1] = c.g, f[p + 2] = c.r, p += 4;
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

// One decode: whether it ran without abort, the reason when it did not, and the bitmap and
// parameters the reader filled.
struct TRead {
  bool ok = false;
  std::string reason;
  TIEBitmap bitmap;
  TIOParamsVals params;
};

// Success is read from the progress record's aborting flag, not from a return value.
void Read(const std::vector<uint8_t>& file, TRead& r, bool native = false, bool alpha = false) {
  r.params.IsNativePixelFormat = native;
  r.params.BMP_HandleTransparency = alpha;
  TTestProgress p;
  IEReadBMP(file.data(), file.size(), r.bitmap, r.params, p.rec);
  r.ok = !p.aborting;
  r.reason = p.reason;
}

// Writes into a string stream and returns its bytes; when reason is given, it receives the abort
// reason, or an empty string when the writer did not abort.
std::vector<uint8_t> Write(TIEBitmap& bitmap, TIOParamsVals& params, std::string* reason = nullptr) {
  std::ostringstream out;
  TTestProgress p;
  IEWriteBMP(out, bitmap, params, p.rec);
  if (reason != nullptr) *reason = p.aborting ? p.reason : "";
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// TRGB lists blue, green, red.
const TRGB kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0}, kWhite{255, 255, 255};

// A 13 x 7 picture (odd width, so rows need padding) of n colours in stripes and blocks.
void FillFewColours(TIEBitmap& bmp, int n) {
  bmp.Allocate(13, 7, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      // Index i is (x / 3 + 2y) mod n: stripes 3 pixels wide, shifted each row. The second
      // channel, 255 - 11i, alone keeps up to 16 colours apart.
      const int i = (x / 3 + y * 2) % n;
      bmp.SetPixel24(x, y, TRGB{uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 90 % 256)});
    }
}

// Compares through PixelRGB, so bitmaps of different pixel formats match when their colours do.
bool SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelRGB(x, y) == b.PixelRGB(x, y))) return false;
  return true;
}

enum class TSource { Gradient, Alpha, Palette16, Colours200, Colours16, Bits, TwoColours };

// Palette16 is an ie8p image of 16 colours. Colours200 has 200 distinct colours in 40 x 5, too
// many for a 4-bit palette but within 256.
void MakeSource(TSource kind, TIEBitmap& bmp) {
  switch (kind) {
    case TSource::Gradient:
      FillGradient(bmp, 13, 7);
      break;
    case TSource::Alpha:
      FillGradient(bmp, 13, 7);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) bmp.SetAlphaPixel(x, y, uint8_t(x * 19 + y));
      break;
    case TSource::Palette16:
      FillFewColours(bmp, 16);
      bmp.SetPixelFormat(TIEPixelFormat::ie8p);
      break;
    case TSource::Colours200:
      bmp.Allocate(40, 5, TIEPixelFormat::ie24RGB);
      for (int i = 0; i < 200; ++i) bmp.SetPixel24(i % 40, i / 40, TRGB{uint8_t(i), uint8_t(i / 3), 7});
      break;
    case TSource::Colours16:
      FillFewColours(bmp, 16);
      break;
    case TSource::Bits:
      bmp.Allocate(13, 7, TIEPixelFormat::ie1g);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) bmp.SetPixelBit(x, y, (x * y + x) % 3 == 0);
      break;
    case TSource::TwoColours:
      bmp.Allocate(13, 7, TIEPixelFormat::ie24RGB);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) bmp.SetPixel24(x, y, (x + y) % 4 == 0 ? kBlue : kRed);
      break;
  }
}

// One round trip: the writer options, and what the file must then hold (bit count, info header
// size and compression code).
struct TRoundTrip {
  const char* name;
  TSource source;
  int bitsPerSample, samplesPerPixel;
  TIOBMPVersion version;
  TIOBMPCompression compression;
  bool transparency;
  int fileBits;  // bit count the file must carry
  uint32_t headerSize;
  uint32_t fileCompression;
};

TEST(BmpCodecTest, EveryWrittenFormatReadsBackToTheSamePixels) {
  using enum TIOBMPVersion;
  using enum TIOBMPCompression;
  // Compression code 0 means none, 1 RLE8 and 2 RLE4. The OS/2 1.x header of 12 bytes has no
  // compression field, so its RLE case must come out uncompressed.
  const TRoundTrip cases[] = {
      {"24-bit", TSource::Gradient, 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED, false, 24, 40, 0},
      {"32-bit with alpha", TSource::Alpha, 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED, true, 32, 40, 0},
      {"32-bit, alpha not kept", TSource::Alpha, 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED, false, 32, 40, 0},
      {"8-bit palette image", TSource::Palette16, 8, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, false, 8, 40, 0},
      {"RLE8 palette image", TSource::Palette16, 8, 1, ioBMP_BM3, ioBMP_RLE, false, 8, 40, 1},
      {"RLE8 of 200 colours", TSource::Colours200, 8, 1, ioBMP_BM, ioBMP_RLE, false, 8, 40, 1},
      {"4-bit", TSource::Colours16, 4, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, false, 4, 40, 0},
      {"RLE4", TSource::Colours16, 4, 1, ioBMP_BM3, ioBMP_RLE, false, 4, 40, 2},
      {"4-bit palette image", TSource::Palette16, 4, 1, ioBMP_BM3, ioBMP_RLE, false, 4, 40, 2},
      {"1-bit bilevel", TSource::Bits, 1, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, false, 1, 40, 0},
      {"1-bit two colours", TSource::TwoColours, 1, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, false, 1, 40, 0},
      {"OS/2 1.x 8-bit, RLE not possible", TSource::Palette16, 8, 1, ioBMP_BMOS2V1, ioBMP_RLE, false, 8, 12, 0},
      {"OS/2 1.x 24-bit", TSource::Gradient, 8, 3, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED, false, 24, 12, 0},
      {"OS/2 2.x RLE8", TSource::Colours16, 8, 1, ioBMP_BMOS2V2, ioBMP_RLE, false, 8, 64, 1},
  };
  for (const TRoundTrip& c : cases) {
    TIEBitmap source;
    MakeSource(c.source, source);
    TIOParamsVals params;
    params.BitsPerSample = c.bitsPerSample;
    params.SamplesPerPixel = c.samplesPerPixel;
    params.BMP_Version = c.version;
    params.BMP_Compression = c.compression;
    params.BMP_HandleTransparency = c.transparency;
    std::string reason;
    const std::vector<uint8_t> file = Write(source, params, &reason);
    ASSERT_TRUE(reason.empty()) << c.name << ": " << reason;
    ASSERT_GT(file.size(), 26u) << c.name;
    EXPECT_EQ(GetLE32(&file[2]), file.size()) << c.name;
    EXPECT_EQ(GetLE32(&file[14]), c.headerSize) << c.name;
    // The bit count sits at offset 24 in the 12-byte header, whose width and height are 16 bits
    // each, and at 28 in longer headers.
    EXPECT_EQ(int(GetLE16(&file[c.headerSize == 12 ? 24 : 28])), c.fileBits) << c.name;
    if (c.headerSize != 12) {
      EXPECT_EQ(GetLE32(&file[30]), c.fileCompression) << c.name;
    }

    TRead back;
    // Transparency handling is on for every read, so alpha must appear only when the file carries
    // it; the 32-bit case written without transparency comes back without alpha.
    Read(file, back, false, true);
    ASSERT_TRUE(back.ok) << c.name << ": " << back.reason;
    EXPECT_TRUE(SamePixels(source, back.bitmap)) << c.name;
    // ioBMP_BM also writes the 40-byte header, which reads as ioBMP_BM3.
    EXPECT_EQ(back.params.BMP_Version, c.version == ioBMP_BM ? ioBMP_BM3 : c.version) << c.name;
    EXPECT_EQ(back.bitmap.HasAlphaChannel(), c.source == TSource::Alpha && c.transparency) << c.name;
    if (back.bitmap.HasAlphaChannel()) {
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
          ASSERT_EQ(back.bitmap.AlphaChannel()->Pixel8(x, y), source.AlphaChannel()->Pixel8(x, y)) << c.name;
    }
  }
}

// With IsNativePixelFormat set, an 8-bit palette file reads as ie8p with all 256 entries, and a
// 1-bit file as ie1g.
TEST(BmpCodecTest, NativeReadKeepsPaletteAndBilevelFormats) {
  TIEBitmap palette, bits;
  MakeSource(TSource::Palette16, palette);
  MakeSource(TSource::Bits, bits);
  TIOParamsVals p8, p1;
  // p8 sets only one sample per pixel and p1 only one bit per sample; the palette file reads back
  // as 8 bits, 1 sample.
  p8.SamplesPerPixel = 1;
  p1.BitsPerSample = 1;
  TRead r8, r1;
  Read(Write(palette, p8), r8, true);
  Read(Write(bits, p1), r1, true);
  ASSERT_TRUE(r8.ok && r1.ok);
  EXPECT_EQ(r8.bitmap.PixelFormat(), TIEPixelFormat::ie8p);
  EXPECT_EQ(r8.bitmap.PaletteUsed(), 256);
  EXPECT_EQ(r8.params.ColorMapCount(), 256);
  EXPECT_EQ(r8.params.BitsPerSample, 8);
  EXPECT_EQ(r8.params.SamplesPerPixel, 1);
  EXPECT_TRUE(SamePixels(palette, r8.bitmap));
  EXPECT_EQ(r1.bitmap.PixelFormat(), TIEPixelFormat::ie1g);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(r1.bitmap.PixelBit(x, y), bits.PixelBit(x, y));
}

TEST(BmpCodecTest, WrittenHeadersCarryTheFieldsOtherProgramsRead) {
  TIEBitmap rgb;
  FillGradient(rgb, 3, 2);
  TIOParamsVals params;  // defaults, 300 dpi
  const std::vector<uint8_t> file = Write(rgb, params);
  // Rows are padded to 4 bytes: 3 pixels of 3 bytes make 9, padded to 12, so two rows add 24 to
  // the 54-byte header, which is also the pixel offset. 300 dpi is 300 / 0.0254 = 11811 pixels per
  // metre, and reading turns it back into 300.
  ASSERT_EQ(file.size(), 54u + 2 * 12);  // 3 pixels of 24 bits: 12-byte rows
  EXPECT_EQ(GetLE32(&file[10]), 54u);
  EXPECT_EQ(GetLE32(&file[34]), 24u);        // image size
  EXPECT_EQ(GetLE32(&file[38]), 11811u);     // 300 dpi in pixels per metre
  EXPECT_EQ(GetLE32(&file[50]), 16777216u);  // important colours
  TRead back;
  Read(file, back);
  EXPECT_EQ(back.params.DpiX(), 300);

  TIEBitmap dot(1, 1, TIEPixelFormat::ie1g);
  TIOParamsVals bilevel;
  bilevel.BitsPerSample = 1;
  const std::vector<uint8_t> one = Write(dot, bilevel);
  // 14 + 40 header bytes, a 2-entry palette of 4 bytes each, and one row padded from 1 bit to 4
  // bytes.
  EXPECT_EQ(one.size(), 14u + 40 + 2 * 4 + 4);  // one 4-byte row
}

TEST(BmpCodecTest, RunLengthCoderWritesTheExpectedCodes) {
  struct TCase {
    std::vector<uint8_t> row;
    bool rle4;
    std::vector<uint8_t> codes;
  };
  // A run is a count then a value, and 0 then n starts n literal values padded to an even length,
  // as in 0, 3, 1, 2, 3, 0; each row ends 0, 0. Two lone pixels become two runs of 1. In RLE4 a
  // byte holds two pixels, high nibble first, so 1, 2, 3 packs to 0x12, 0x30, and a run alternates
  // its two nibbles, as 2, 0x45 shows. A 300-pixel run splits into 255 and 45.
  const TCase cases[] = {
      {std::vector<uint8_t>(10, 7), false, {10, 7, 0, 0}},
      {{1, 2, 3}, false, {0, 3, 1, 2, 3, 0, 0, 0}},
      {{4, 5}, false, {1, 4, 1, 5, 0, 0}},
      {{1, 2, 3}, true, {0, 3, 0x12, 0x30, 0, 0}},
      {{9, 9, 9, 4}, true, {3, 0x99, 1, 0x40, 0, 0}},
      {{4, 5}, true, {2, 0x45, 0, 0}},
      {std::vector<uint8_t>(300, 1), false, {255, 1, 45, 1, 0, 0}},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> out;
    bmp::EncodeRleRow(c.row.data(), int(c.row.size()), c.rle4, out);
    EXPECT_EQ(out, c.codes);
  }
}

TEST(BmpCodecTest, BitFieldsScaleEachChannelToItsFullRange) {
  // Masks 0xF800, 0x07E0, 0x001F give 5, 6 and 5 bits. 0x8410 holds red 16 of 31, green 32 of 63
  // and blue 16 of 31, which scale to 16 * 255 / 31 = 131.6 and 32 * 255 / 63 = 129.5, read as 132
  // and 130, so scaled values are rounded.
  const std::vector<uint8_t> pixels = {0xFF, 0xFF, 0x10, 0x84, 0, 0, 0, 0};  // 0xFFFF, 0x8410
  TRead r;
  Read(MakeBmp(2, 1, 16, 3, {}, pixels, {0xF800, 0x07E0, 0x001F}), r);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.bitmap.PixelRGB(0, 0), kWhite);
  EXPECT_EQ(r.bitmap.PixelRGB(1, 0), (TRGB{132, 130, 132}));
  EXPECT_EQ(r.params.BitsPerSample, 5);
  EXPECT_EQ(r.params.SamplesPerPixel, 3);
  EXPECT_EQ(r.params.BMP_Version, TIOBMPVersion::ioBMP_BM3);
}

TEST(BmpCodecTest, RunLengthImagesStopAtTheirLastRow) {
  // Two rows coded, then codes that would write a third.
  const std::vector<uint8_t> codes = {2, 1, 0, 0, 2, 0, 0, 0, 5, 1, 0, 1};
  TRead r;
  Read(MakeBmp(2, 2, 8, 1, {kRed, kGreen}, codes), r);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.bitmap.PixelRGB(0, 1), kGreen);  // first coded row is the bottom one
  EXPECT_EQ(r.bitmap.PixelRGB(1, 0), kRed);

  // A delta leaves pixels the codes never set: they show black.
  TRead skipped;
  // 0, 2, 2, 0 is a delta of 2 right and 0 down, skipping x 0 and 1; then 1 pixel of index 1, and
  // end of bitmap.
  Read(MakeBmp(3, 1, 8, 1, {kRed, kGreen}, {0, 2, 2, 0, 1, 1, 0, 1}), skipped);
  ASSERT_TRUE(skipped.ok) << skipped.reason;
  EXPECT_EQ(skipped.bitmap.PixelRGB(0, 0), (TRGB{0, 0, 0}));
  EXPECT_EQ(skipped.bitmap.PixelRGB(2, 0), kGreen);
}

TEST(BmpCodecTest, DamagedOrHostileFilesFailWithAReason) {
  const std::vector<TRGB> two = {kRed, kGreen};
  std::vector<uint8_t> goodFile = MakeBmp(4, 2, 8, 0, two, std::vector<uint8_t>(8, 1));
  std::vector<uint8_t> hugeHeight = MakeBmp(1, 0x7FFFFFFF, 24, 0, {}, {0, 0, 0, 0});
  std::vector<uint8_t> minHeight = MakeBmp(1, INT32_MIN, 24, 0, {}, {0, 0, 0, 0});
  std::vector<uint8_t> absurdPalette = MakeBmp(4, 2, 8, 0, two, std::vector<uint8_t>(8, 1));
  // 0x40000000 entries of 4 bytes each would make a 4 GiB palette.
  PutLE32(&absurdPalette[46], 0x40000000);
  struct TCase {
    const char* name;
    std::vector<uint8_t> file;
  };
  // A delta is 0, 2, dx, dy, and 0, n starts n literals. Each case must fail with a reason: a
  // delta 3 rows down or 5 right, literals or runs cut short, an RLE index of 2 or of nibble 3 in
  // a 2-entry table, masks that are zero, reach bit 20 of a 16-bit pixel or have a gap (0xF801),
  // and sizes the data cannot hold.
  const TCase cases[] = {
      {"RLE delta below the last row", MakeBmp(4, 2, 8, 1, two, {0, 2, 0, 3, 0, 1})},
      {"RLE delta past the right edge", MakeBmp(4, 2, 8, 1, two, {0, 2, 5, 0, 0, 1})},
      {"RLE literal past the data", MakeBmp(4, 2, 8, 1, two, {0, 5, 1, 1})},
      {"RLE escape cut short", MakeBmp(4, 2, 8, 1, two, {0, 2, 1})},
      {"RLE run cut short", MakeBmp(4, 2, 8, 1, two, {2})},
      {"RLE stored top-down", MakeBmp(4, -2, 8, 1, two, {0, 1})},
      {"RLE image far beyond its data", MakeBmp(30000, 30000, 8, 1, two, {0, 1})},
      {"palette index beyond the table", MakeBmp(4, 1, 8, 0, two, {0, 1, 2, 1})},
      {"RLE index beyond the table", MakeBmp(4, 1, 4, 2, two, {4, 0x23, 0, 1})},
      {"zero mask", MakeBmp(2, 1, 16, 3, {}, {0, 0, 0, 0}, {0xF800, 0, 0x1F})},
      {"mask wider than the pixel", MakeBmp(2, 1, 16, 3, {}, {0, 0, 0, 0}, {0x1F0000, 0x7E0, 0x1F})},
      {"mask in pieces", MakeBmp(2, 1, 16, 3, {}, {0, 0, 0, 0}, {0xF801, 0x7E0, 0x1E})},
      {"negative width", MakeBmp(-4, 2, 24, 0, {}, std::vector<uint8_t>(24, 0))},
      {"huge height", hugeHeight},
      {"height of -2^31", minHeight},
      {"palette larger than the file", absurdPalette},
      {"pixels cut short", std::vector<uint8_t>(goodFile.begin(), goodFile.end() - 5)},
      {"header cut short", std::vector<uint8_t>(goodFile.begin(), goodFile.begin() + 30)},
      {"file header only", std::vector<uint8_t>(goodFile.begin(), goodFile.begin() + 14)},
      {"embedded JPEG", MakeBmp(4, 2, 0, 4, {}, {0xFF, 0xD8})},
      {"64 bits per pixel", MakeBmp(1, 1, 64, 0, {}, std::vector<uint8_t>(8, 0))},
  };
  // goodFile, the base of the cut-short cases, is read first to show that it passes.
  TRead good;
  Read(goodFile, good);
  ASSERT_TRUE(good.ok) << good.reason;
  for (const TCase& c : cases) {
    TRead r;
    Read(c.file, r);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.reason.empty()) << c.name;
  }
}

TEST(BmpCodecTest, ResourceDataStartsAtTheBitmapHeader) {
  // Each row is 4 bytes: the bottom row is index 0, 1 (red, green) and the top row index 1
  // (green).
  const std::vector<uint8_t> file = MakeBmp(2, 2, 8, 0, {kRed, kGreen}, {0, 1, 0, 0, 1, 0, 0, 0});
  TRead resource;
  resource.params.IsResource = true;
  // With IsResource the data starts at the info header, so the 14-byte file header is dropped.
  Read(std::vector<uint8_t>(file.begin() + 14, file.end()), resource);
  ASSERT_TRUE(resource.ok) << resource.reason;
  EXPECT_EQ(resource.bitmap.PixelRGB(0, 1), kRed);  // bottom row first
  EXPECT_EQ(resource.bitmap.PixelRGB(1, 1), kGreen);
  EXPECT_EQ(resource.bitmap.PixelRGB(0, 0), kGreen);
}

TEST(BmpCodecTest, OS2CoreHeaderRefusesSizesItCannotHold) {
  // The 12-byte OS/2 1.x header holds the width in 16 bits, at most 65535, so a width of 70000
  // makes the writer abort with a reason and write no bytes.
  TIEBitmap wide(70000, 1, TIEPixelFormat::ie1g);
  TIOParamsVals params;
  params.BMP_Version = TIOBMPVersion::ioBMP_BMOS2V1;
  std::string reason;
  const std::vector<uint8_t> file = Write(wide, params, &reason);
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(file.empty());
}

// The front loads a file from the test data and reports its fields, including 72 dpi, a 12-entry
// palette and the names of the BMP fields it filled; with KeepInputICCProfile off, no profile is
// kept.
TEST(BmpCodecTest, FrontLoadsBmpFilesAndReportsTheirFields) {
  TImageIO io;
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(DataPath("bmp/bmpsuite/g/pal4rle.bmp"))));
  const TIOParamsVals& p = io.Params();
  EXPECT_EQ(p.FileType, 5);
  EXPECT_EQ(p.Width, 127);
  EXPECT_EQ(p.Height, 64);
  EXPECT_EQ(p.BitsPerSample, 4);
  EXPECT_EQ(p.DpiX(), 72);  // 2835 pixels per metre
  EXPECT_EQ(p.BMP_Compression, TIOBMPCompression::ioBMP_RLE);
  EXPECT_EQ(p.ColorMapCount(), 12);
  const auto& filled = p.FilledFields();
  EXPECT_NE(std::find(filled.begin(), filled.end(), "BMP_Version"), filled.end());
  EXPECT_NE(std::find(filled.begin(), filled.end(), "BMP_Compression"), filled.end());
  EXPECT_TRUE(p.InputICCProfile.empty());

  // A V5 file's embedded profile is kept as stored ("acsp" is every profile's
  // signature) when asked; by default the pixels are converted and it is dropped.
  io.Params().KeepInputICCProfile = true;
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(DataPath("bmp/bmpsuite/q/rgb24prof.bmp"))));
  // p refers to io.Params(), so after the second load it shows that file's fields.
  ASSERT_GT(p.InputICCProfile.size(), 40u);
  EXPECT_EQ(std::memcmp(p.InputICCProfile.data() + 36, "acsp", 4), 0);
}

}  // namespace
}  // namespace murolux
