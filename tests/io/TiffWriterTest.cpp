// The TIFF writer: every pixel format and compression reads back the same in
// both byte orders, in our reader and (where libtiff's tools are installed) in
// libtiff; the strip layout, the parameters written back and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "JpegPngTestSupport.h"
#include "TempDir.h"
#include "image/GccFalsePositive.h"
#include "io/tiff/TiffCodec.h"
#include "io/tiff/TiffDirectory.h"
#include "io/tiff/TiffCompress.h"
#include "io/tiff/TiffFileWriter.h"
#include "io/tiff/TiffWriter.h"

namespace murolux {
namespace {

using namespace murolux::testing;
using enum TIEPixelFormat;
using enum TIOTIFFCompression;

// Writes the bitmap through IEWriteTIFF into an in-memory stream and hands back its bytes, so each
// test can reread or parse the file without touching the disk; a refused write leaves the result
// empty.
std::vector<uint8_t> Save(TIEBitmap& bitmap, TIOParamsVals& params, TTestProgress& progress) {
  std::stringstream out;
  IEWriteTIFF(out, bitmap, params, progress.rec);
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A test image of the format: values vary along both axes.
void Fill(TIEBitmap& bmp, TIEPixelFormat format, int w, int h) {
  bmp.Allocate(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The value wraps modulo 256: for example x = 30, y = 5 gives 210 + 65 = 275, stored as 19,
      // so neighbouring pixels differ along both axes.
      const uint8_t v = uint8_t(x * 7 + y * 13);
      switch (format) {
        case ie1g:
          // Bilevel pixels are set on every third diagonal, which gives runs of one and two pixels
          // for the run-length and fax coders.
          bmp.SetPixelBit(x, y, (x + y) % 3 == 0);
          break;
        case ie8g:
        case ie8p:
          bmp.SetPixel8(x, y, v);
          break;
        case ie16g:
          // The largest value here is 255 * 251 + 36 = 64041 for the 37-pixel width, so the sample
          // uses most of the 16-bit range without wrapping.
          bmp.SetPixel16(x, y, uint16_t(v * 251 + x));
          break;
        case ie48RGB:
          // The green and blue channels wrap modulo 65536 on wide images; only variation matters,
          // not the exact values.
          bmp.SetPixel48(x, y, TRGB48{uint16_t(v * 255), uint16_t(x * 999), uint16_t(y * 777)});
          break;
        case ieCMYK:
          bmp.SetPixelCMYK(x, y, TCMYK{v, uint8_t(x), uint8_t(y), uint8_t(255 - v)});
          break;
        default:
          bmp.SetPixel24(x, y, TRGB{v, uint8_t(x * 3), uint8_t(y * 5)});
          break;
      }
    }
  if (format == ie8p)
    for (int i = 0; i < 256; ++i) bmp.SetPalette(i, TRGB{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
}

::testing::AssertionResult SameImage(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.PixelFormat() != b.PixelFormat() || a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "format or size differ";
  // Whole bytes, then the bits of a last partial byte (padding excluded).
  const int bits = a.Width() * a.BitCount();
  // The mask keeps the high bits that hold pixels in a row's last partial byte: 37 one-bit pixels
  // give bits % 8 = 5, and 0xFF00 >> 5 = 0x7F8 truncates to 0xF8, the top five bits. When bits % 8
  // is 0 the mask is never used.
  const uint8_t mask = uint8_t(0xFF00 >> (bits % 8));
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Scanline(y), a.Scanline(y) + bits / 8, b.Scanline(y)) ||
        (bits % 8 != 0 && (a.Scanline(y)[bits / 8] & mask) != (b.Scanline(y)[bits / 8] & mask)))
      return ::testing::AssertionFailure() << "row " << y << " differs";
  // Alpha must match in presence first; only then are the 8-bit alpha rows compared, one byte per
  // pixel over the width.
  if (a.HasAlphaChannel() != b.HasAlphaChannel()) return ::testing::AssertionFailure() << "alpha differs";
  if (a.HasAlphaChannel()) {
    const TIEBitmap& p = *a.AlphaChannelIfAny();
    const TIEBitmap& q = *b.AlphaChannelIfAny();
    for (int y = 0; y < a.Height(); ++y)
      if (!std::equal(p.Scanline(y), p.Scanline(y) + a.Width(), q.Scanline(y)))
        return ::testing::AssertionFailure() << "alpha row " << y << " differs";
  }
  return ::testing::AssertionSuccess();
}

// The general-purpose codings tried on every pixel format; the fax codings apply only to bilevel
// images and are listed separately.
const TIOTIFFCompression kCompressions[] = {ioTIFF_UNCOMPRESSED, ioTIFF_LZW,  ioTIFF_PACKBITS,
                                            ioTIFF_ZIP,          ioTIFF_LZMA, ioTIFF_ZSTD};

TEST(TiffWriter, EveryFormatAndCompressionReadsBack) {
  const struct {
    TIEPixelFormat format;
    bool alpha;
  } cases[] = {{ie24RGB, false}, {ie24RGB, true},  {ie8g, false},  {ie16g, false},
               {ie8p, false},    {ie48RGB, false}, {ieCMYK, false}};
  // Each format and alpha case is crossed with every coding, both byte orders and both classic and
  // BigTIFF headers: 7 * 6 * 2 * 2 = 168 round trips.
  for (const auto& c : cases)
    for (TIOTIFFCompression compression : kCompressions)
      for (TIOByteOrder order : {TIOByteOrder::ioLittleEndian, TIOByteOrder::ioBigEndian})
        for (bool bigTiff : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << "format " << int(c.format) << " alpha " << c.alpha << " compression " << int(compression)
                       << " big-endian " << (order == TIOByteOrder::ioBigEndian) << " BigTIFF " << bigTiff);
          TIEBitmap bmp;
          // 37 x 29 is deliberately not a multiple of 8 or of any strip size, so partial bytes and
          // a short last strip are exercised.
          Fill(bmp, c.format, 37, 29);
          if (c.alpha)
            for (int y = 0; y < 29; ++y)
              for (int x = 0; x < 37; ++x) bmp.AlphaChannel()->SetPixel8(x, y, uint8_t(x * 6));
          TIOParamsVals params;
          params.TIFF_Compression = compression;
          params.TIFF_ByteOrder = order;
          params.TIFF_BigTIFF = bigTiff;
          TTestProgress progress;
          const std::vector<uint8_t> file = Save(bmp, params, progress);
          ASSERT_FALSE(progress.aborting) << progress.reason;

          TIEBitmap back;
          TIOParamsVals readParams;
          // Native reading asks for the bitmap in the format it was stored in, which SameImage
          // needs because it fails on any pixel format difference.
          readParams.IsNativePixelFormat = true;
          TTestProgress readProgress;
          IEReadTIFF(file.data(), file.size(), back, readParams, readProgress.rec);
          ASSERT_FALSE(readProgress.aborting) << readProgress.reason;
          EXPECT_TRUE(SameImage(bmp, back));
          // The reader reports the header kind and the coding it found, so both the pixels and the
          // parameters are checked against what was asked.
          EXPECT_EQ(readParams.TIFF_BigTIFF, bigTiff);
          EXPECT_EQ(readParams.TIFF_Compression, compression);
          if (c.format == ie8p) {
            for (int i = 0; i < 256; ++i) ASSERT_EQ(back.Palette(i), bmp.Palette(i));
          }
        }
  // Bilevel when asked for 1 bit and 1 sample, also with the fax codings
  // in both bit orders; rows wider than the longest run code included.
  TIEBitmap bits;
  Fill(bits, ie1g, 2700, 9);
  // Row 4 is one run across all 2700 pixels, and row 5 is three set pixels followed by a run of
  // 2697, so both colours produce runs longer than any single run code.
  for (int x = 0; x < 2700; ++x) bits.SetPixelBit(x, 4, true);
  for (int x = 0; x < 2700; ++x) bits.SetPixelBit(x, 5, x < 3);
  for (TIOTIFFCompression compression : {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_PACKBITS, ioTIFF_ZIP,
                                         ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D, ioTIFF_G4FAX})
    for (int fillOrder : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "compression " << int(compression) << " fill order " << fillOrder);
      TIOParamsVals params;
      params.BitsPerSample = 1;
      params.SamplesPerPixel = 1;
      params.TIFF_Compression = compression;
      params.TIFF_FillOrder = fillOrder;
      TTestProgress progress, readProgress;
      const std::vector<uint8_t> file = Save(bits, params, progress);
      TIEBitmap back;
      TIOParamsVals readParams;
      IEReadTIFF(file.data(), file.size(), back, readParams, readProgress.rec);
      ASSERT_FALSE(readProgress.aborting) << readProgress.reason;
      EXPECT_TRUE(SameImage(bits, back));
    }
}

TEST(TiffWriter, OneSampleOfFewBitsWritesAPaletteOrGray) {
  TIEBitmap colour;
  Fill(colour, ie24RGB, 20, 20);
  TIOParamsVals params;
  params.SamplesPerPixel = 1;
  params.BitsPerSample = 4;
  TTestProgress progress;
  const std::vector<uint8_t> file = Save(colour, params, progress);
  ASSERT_FALSE(progress.aborting) << progress.reason;
  // Save updates the caller's parameters: four bits in one sample of a colour image is written as
  // a palette image.
  EXPECT_EQ(params.TIFF_PhotometInterpret, TIOTIFFPhotometInterpret::ioTIFF_RGBPALETTE);
  EXPECT_EQ(params.BitsPerSample, 4);
  TIEBitmap back;
  TIOParamsVals readParams;
  TTestProgress readProgress;
  IEReadTIFF(file.data(), file.size(), back, readParams, readProgress.rec);
  ASSERT_FALSE(readProgress.aborting) << readProgress.reason;
  EXPECT_EQ(readParams.BitsPerSample, 4);
  // Four bits per index give 2^4 = 16 colour map entries.
  EXPECT_EQ(readParams.ColorMapCount(), 16);
  // Quantising a colour image to 16 colours cannot be exact, so only the mean difference is
  // bounded.
  EXPECT_LT(MeanAbsDiff(colour, back), 24.0);

  TIEBitmap gray;
  Fill(gray, ie24RGB, 20, 20);
  // Equal R, G and B make every pixel gray, so the writer picks BlackIsZero gray instead of a
  // palette.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) gray.SetPixel24(x, y, TRGB{uint8_t(x * 12), uint8_t(x * 12), uint8_t(x * 12)});
  TIOParamsVals grayParams;
  grayParams.SamplesPerPixel = 1;
  grayParams.BitsPerSample = 8;
  const std::vector<uint8_t> grayFile = Save(gray, grayParams, progress);
  EXPECT_EQ(grayParams.TIFF_PhotometInterpret, TIOTIFFPhotometInterpret::ioTIFF_BLACKISZERO);
  TIEBitmap grayBack;
  TIOParamsVals grayRead;
  IEReadTIFF(grayFile.data(), grayFile.size(), grayBack, grayRead, readProgress.rec);
  ASSERT_FALSE(readProgress.aborting);
  // Without native reading the gray file comes back as 24-bit RGB, the format it was saved from,
  // which is why an exact comparison holds.
  EXPECT_TRUE(SameImage(gray, grayBack));
}

// Images of a megabyte and more decode their strips on every core, most of
// them straight into the bitmap's rows: each layout and compression of that
// path reads back exactly.
TEST(TiffWriter, LargeImagesReadBackExactly) {
  const struct {
    TIEPixelFormat format;
    int width, height;
  } cases[] = {{ie24RGB, 700, 620}, {ie8g, 1500, 800}, {ieCMYK, 600, 500}, {ie1g, 4000, 2200}};
  for (const auto& c : cases) {
    TIEBitmap bmp;
    Fill(bmp, c.format, c.width, c.height);
    for (TIOTIFFCompression compression :
         {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_PACKBITS, ioTIFF_ZIP, ioTIFF_G4FAX}) {
      // Group 4 only codes bilevel images, so the other formats skip it.
      if (compression == ioTIFF_G4FAX && c.format != ie1g) continue;
      SCOPED_TRACE(::testing::Message() << "format " << int(c.format) << " compression " << int(compression));
      TIOParamsVals params;
      params.TIFF_Compression = compression;
      // One bit in one sample is what makes the writer store a bilevel image instead of 8-bit
      // gray.
      if (c.format == ie1g) params.BitsPerSample = params.SamplesPerPixel = 1;
      TTestProgress progress, readProgress;
      const std::vector<uint8_t> file = Save(bmp, params, progress);
      ASSERT_FALSE(progress.aborting) << progress.reason;
      TIEBitmap back;
      TIOParamsVals readParams;
      readParams.IsNativePixelFormat = true;
      IEReadTIFF(file.data(), file.size(), back, readParams, readProgress.rec);
      ASSERT_FALSE(readProgress.aborting) << readProgress.reason;
      EXPECT_TRUE(SameImage(bmp, back));
    }
  }
}

// A damaged strip in the middle fails the read as an in-order decode
// would: the strips before it are there, the rows from it on stay empty,
// whichever core got to the later strips first.
TEST(TiffWriter, DamagedMiddleStripLeavesLaterRowsEmpty) {
  TIEBitmap bmp;
  Fill(bmp, ie24RGB, 700, 620);  // 249 rows per strip: three strips
  TIOParamsVals params;
  params.TIFF_Compression = ioTIFF_LZW;
  TTestProgress progress;
  std::vector<uint8_t> file = Save(bmp, params, progress);
  ASSERT_FALSE(progress.aborting);
  tiff::TTiffHeader header;
  ASSERT_TRUE(tiff::ReadTiffHeader(file.data(), file.size(), header));
  tiff::TTiffBytes bytes(file.data(), file.size(), header.Intel);
  tiff::TTiffDirectory dir(bytes);
  ASSERT_TRUE(dir.Load(header.FirstIFD));
  // Tag 273 holds the strip offsets; three entries confirm the split the damage below relies on.
  ASSERT_EQ(dir.Count(273), 3u);
  // Clear, then the undefined code 300.
  const size_t strip1 = size_t(dir.Integer(273, 0, 1));
  file[strip1] = 0x80, file[strip1 + 1] = 0x4B, file[strip1 + 2] = 0x00;

  TIEBitmap back;
  TIOParamsVals readParams;
  TTestProgress readProgress;
  IEReadTIFF(file.data(), file.size(), back, readParams, readProgress.rec);
  EXPECT_TRUE(readProgress.aborting);
  EXPECT_NE(readProgress.reason.find("LZW"), std::string::npos) << readProgress.reason;
  // The bitmap keeps its full height even though decoding failed, so rows can be inspected one by
  // one.
  ASSERT_EQ(back.Height(), 620);
  for (int y = 0; y < 620; ++y) {
    const TRGB* row = back.Pixel24Ptr(0, y);
    const bool empty = std::all_of(row, row + 700, [](TRGB p) { return p.r == 0 && p.g == 0 && p.b == 0; });
    const bool same = std::equal(row, row + 700, bmp.Pixel24Ptr(0, y),
                                 [](TRGB p, TRGB q) { return p.r == q.r && p.g == q.g && p.b == q.b; });
    // Rows before the damaged strip must match the source exactly; every row from it on must stay
    // black, even where a later strip was decoded correctly.
    ASSERT_TRUE(y < 249 ? same : empty) << "row " << y;
  }
}

TEST(TiffWriter, StripsCoverTheRowsExactly) {
  // 900-byte rows: 582 rows per strip, so 2000 rows need 4 strips.
  TIEBitmap bmp;
  Fill(bmp, ie24RGB, 300, 2000);
  TIOParamsVals params;
  TTestProgress progress;
  const std::vector<uint8_t> file = Save(bmp, params, progress);
  ASSERT_FALSE(progress.aborting);
  tiff::TTiffHeader header;
  ASSERT_TRUE(tiff::ReadTiffHeader(file.data(), file.size(), header));
  tiff::TTiffBytes bytes(file.data(), file.size(), header.Intel);
  tiff::TTiffDirectory dir(bytes);
  ASSERT_TRUE(dir.Load(header.FirstIFD));
  // Tag 278 is RowsPerStrip; 582 rows of 900 bytes make 523800 bytes, and three full strips cover
  // 1746 of the 2000 rows.
  const int64_t rowsPerStrip = dir.Integer(278, 0);
  EXPECT_EQ(rowsPerStrip, 582);
  EXPECT_EQ(dir.Count(273), 4u);
  EXPECT_EQ(dir.Count(279), 4u);
  // Tag 279 holds the strip byte counts: the last strip has 2000 - 1746 = 254 rows, 254 * 900 =
  // 228600 bytes, matching the raw size, so this also expects default parameters to store strips
  // uncompressed.
  EXPECT_EQ(dir.Integer(279, 0, 3), int64_t(2000 - 3 * 582) * 900);
}

TEST(TiffWriter, RefusesWhatItCannotWrite) {
  TIEBitmap bits;
  Fill(bits, ie1g, 16, 16);
  // These codings are refused for writing; the refusal must come before any byte reaches the
  // stream.
  for (TIOTIFFCompression compression : {ioTIFF_JPEG, ioTIFF_OLDJPEG, ioTIFF_WEBP}) {
    TIOParamsVals params;
    params.BitsPerSample = 1;
    params.SamplesPerPixel = 1;
    params.TIFF_Compression = compression;
    TTestProgress progress;
    const std::vector<uint8_t> file = Save(bits, params, progress);
    EXPECT_TRUE(progress.aborting);
    EXPECT_NE(progress.reason.find("not supported"), std::string::npos) << progress.reason;
    EXPECT_TRUE(file.empty());
  }
  // A fax coding asked for a colour image stores it uncompressed.
  TIEBitmap colour;
  Fill(colour, ie24RGB, 8, 8);
  TIOParamsVals params;
  params.TIFF_Compression = ioTIFF_G3FAX1D;
  TTestProgress progress;
  Save(colour, params, progress);
  EXPECT_FALSE(progress.aborting) << progress.reason;
  // The substitution is reported back through the parameters.
  EXPECT_EQ(params.TIFF_Compression, ioTIFF_UNCOMPRESSED);
}

// Pixels that no coding can shrink code to more bytes than they hold, and
// never to more than the bound the choice of BigTIFF relies on.
TEST(TiffWriter, StripsOfNoiseStayWithinTheirCodedSizeBound) {
  // A fixed seed makes the noise, and so the coded sizes, the same on every run.
  std::mt19937 random(7);
  TIEBitmap noise, dots;
  noise.Allocate(301, 1900, ie24RGB);  // several strips
  for (int y = 0; y < noise.Height(); ++y)
    for (int x = 0; x < noise.Width(); ++x)
      noise.SetPixel24(x, y, TRGB{uint8_t(random()), uint8_t(random()), uint8_t(random())});
  dots.Allocate(1001, 60, ie1g);
  for (int y = 0; y < dots.Height(); ++y)
    for (int x = 0; x < dots.Width(); ++x) dots.SetPixelBit(x, y, (random() & 1) != 0);
  const struct {
    TIEBitmap* image;
    TIOTIFFCompression compression;
  } cases[] = {{&noise, ioTIFF_LZW},    {&noise, ioTIFF_PACKBITS}, {&noise, ioTIFF_ZIP},
               {&noise, ioTIFF_LZMA},   {&noise, ioTIFF_ZSTD},     {&dots, ioTIFF_CCITT1D},
               {&dots, ioTIFF_G3FAX1D}, {&dots, ioTIFF_G3FAX2D},   {&dots, ioTIFF_G4FAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.compression));
    TIOParamsVals params;
    params.TIFF_Compression = c.compression;
    if (c.image == &dots) params.BitsPerSample = params.SamplesPerPixel = 1;
    TTestProgress progress;
    const std::vector<uint8_t> file = Save(*c.image, params, progress);
    ASSERT_FALSE(progress.aborting) << progress.reason;
    tiff::TTiffHeader header;
    ASSERT_TRUE(tiff::ReadTiffHeader(file.data(), file.size(), header));
    const tiff::TTiffBytes bytes(file.data(), file.size(), header.Intel);
    tiff::TTiffDirectory dir(bytes);
    ASSERT_TRUE(dir.Load(header.FirstIFD));
    // Bilevel rows of 1001 pixels round up to 126 bytes; RGB rows are 301 * 3 = 903 bytes.
    const uint64_t rowBytes = c.image == &dots ? (1001 + 7) / 8 : 301 * 3;
    const int height = c.image->Height();
    const int rowsPerStrip = int(dir.Integer(278, 0));
    ASSERT_GT(rowsPerStrip, 0);
    for (uint32_t i = 0; i < dir.Count(279); ++i) {
      // Every strip but the last holds rowsPerStrip rows; the last holds what remains, found with
      // min.
      const uint64_t rows = uint64_t(std::min(rowsPerStrip, height - int(i) * rowsPerStrip));
      const uint64_t coded = uint64_t(dir.Integer(279, 0, i));
      // Random data cannot be compressed, so each strip must code to more bytes than its raw rows
      // hold.
      EXPECT_GT(coded, rowBytes * rows) << "strip " << i;
      // Tag 259 gives the compression used, which the bound is computed from.
      EXPECT_LE(coded, tiff::CodedSizeBound(uint32_t(dir.Integer(259)), rowBytes, rows)) << "strip " << i;
    }
  }
}

// A stream that keeps nothing, to reach the 4 GiB limit without the bytes.
struct TNullBuf : std::streambuf {
  // Every write reports all bytes taken while keeping none, and every seek answers 0.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return 0; }
};

// A classic file cannot pass 4 GiB; a BigTIFF one goes on.
TEST(TiffWriter, OnlyBigTiffFilesPassFourGib) {
  for (bool bigTiff : {false, true}) {
    SCOPED_TRACE(bigTiff ? "BigTIFF" : "classic");
    TNullBuf buf;
    std::ostream out(&buf);
    tiff::TTiffFileWriter writer(out, true, bigTiff);
    static const uint8_t chunk[1 << 16] = {};
    uint64_t written = writer.Position();
    // Stops at the last whole chunk that still ends at or below byte 0xFFFFFFFF; the next write
    // would cross it.
    while (written + sizeof chunk <= 0xFFFFFFFFull) {
      ASSERT_TRUE(writer.Write(chunk, sizeof chunk));
      written += sizeof chunk;
    }
    // The crossing write must fail for a classic file and succeed for BigTIFF.
    EXPECT_EQ(writer.Write(chunk, sizeof chunk), bigTiff);
    if (!bigTiff) {
      EXPECT_NE(writer.Error().find("4 GiB"), std::string::npos) << writer.Error();
    }
  }
}

// The file's size at its coding's worst decides: an image whose data could
// pass 4 GiB is written as BigTIFF, whatever it compresses to.
TEST(TiffWriter, ImagesThatCouldPassFourGibNeedBigTiff) {
  const struct {
    const char* what;
    uint32_t compression;
    uint64_t rowBytes;
    int height;
    bool big;
  } cases[] = {
      {"3 GiB of RGB, uncompressed", 1, 65536 * 3, 16384, false},
      {"3 GiB of RGB, LZW", 5, 65536 * 3, 16384, true},
      {"3 GiB of RGB, Deflate", 32946, 65536 * 3, 16384, false},
      {"4 GiB of RGBA, uncompressed", 1, 32768 * 4, 32768, true},
      {"a gigapixel of fax, Group 4", 4, 32768 / 8, 32768, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tiff::NeedsBigTiff(c.compression, c.rowBytes, c.height, 4096), c.big) << c.what;
}

bool Have(const char* tool) {
  // The shell's command -v exits with 0 only when the tool is on the path.
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// libtiff's own tools accept what we write and see the same pixels in
// every compression.
TEST(TiffWriter, LibtiffReadsOurFiles) {
  if (!Have("tiffinfo") || !Have("tiffcmp")) GTEST_SKIP() << "libtiff-tools not installed";
  TTempDir dir;
  // Writes the file and has tiffinfo read it without a complaint.
  const auto writeAndCheck = [&](const std::string& name, const std::vector<uint8_t>& file) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // tiffinfo -D also decodes the image data, and its stderr goes to err.txt, so any warning
    // about the strips fails the test, not only a non-zero exit.
    const std::string info = "tiffinfo -D '" + name + "' >/dev/null 2>" + dir.File("err.txt");
    EXPECT_EQ(std::system(info.c_str()), 0) << name;
    EXPECT_EQ(ReadFileText(dir.File("err.txt")), "") << name;
  };
  const auto expectSamePixels = [](const std::vector<std::string>& names) {
    for (size_t i = 1; i < names.size(); ++i) {
      // Each file is compared with the first one written, the uncompressed little-endian classic
      // file; tiffcmp exits with 0 when the pixels agree.
      const std::string cmp = "tiffcmp '" + names[0] + "' '" + names[i] + "' >/dev/null";
      EXPECT_EQ(std::system(cmp.c_str()), 0) << names[i];
    }
  };
  for (TIEPixelFormat format : {ie24RGB, ie8g, ie16g, ie8p, ie48RGB, ieCMYK}) {
    TIEBitmap bmp;
    Fill(bmp, format, 61, 47);
    std::vector<std::string> names;
    for (TIOTIFFCompression compression : kCompressions)
      for (TIOByteOrder order : {TIOByteOrder::ioLittleEndian, TIOByteOrder::ioBigEndian})
        for (bool bigTiff : {false, true}) {
          TIOParamsVals params;
          params.TIFF_Compression = compression;
          params.TIFF_ByteOrder = order;
          params.TIFF_BigTIFF = bigTiff;
          TTestProgress progress;
          const std::vector<uint8_t> file = Save(bmp, params, progress);
          ASSERT_FALSE(progress.aborting);
          std::ostringstream name;
          // The name carries format, coding, byte order and header kind, so each combination gets
          // its own file.
          name << "f" << int(format) << "c" << int(compression) << "o" << int(order) << "b" << bigTiff << ".tif";
          names.push_back(dir.File(name.str()));
          writeAndCheck(names.back(), file);
        }
    expectSamePixels(names);
  }
  // The fax codings of one page agree with each other in libtiff.
  TIEBitmap page;
  Fill(page, ie1g, 300, 40);
  std::vector<std::string> faxes;
  for (TIOTIFFCompression compression : {ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D, ioTIFF_G4FAX}) {
    TIOParamsVals params;
    params.BitsPerSample = 1;
    params.SamplesPerPixel = 1;
    params.TIFF_Compression = compression;
    TTestProgress progress;
    const std::vector<uint8_t> file = Save(page, params, progress);
    ASSERT_FALSE(progress.aborting) << progress.reason;
    faxes.push_back(dir.File("fax" + std::to_string(int(compression)) + ".tif"));
    writeAndCheck(faxes.back(), file);
  }
  expectSamePixels(faxes);
}

}  // namespace
}  // namespace murolux
