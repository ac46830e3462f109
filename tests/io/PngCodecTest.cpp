// Reading and writing through the PNG codec: the kinds of file written, what
// a load reports, and failures.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include <png.h>
#include <zlib.h>

#include "io/png/PngReader.h"
#include "io/png/PngWriter.h"
#include "JpegPngTestSupport.h"

namespace murolux {
namespace {

using namespace murolux::testing;

// Writes through WritePng into an in-memory stream and copies the stream's bytes out, so tests can
// read IHDR bytes and search for chunks. An aborted save is reported as a non-fatal failure, so
// the test goes on with whatever bytes were written.
std::vector<uint8_t> EncodePng(TIEBitmap& bmp, TIOParamsVals& params) {
  std::ostringstream out;
  TTestProgress p;
  WritePng(out, bmp, params, p.rec);
  EXPECT_FALSE(p.aborting) << p.reason;
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The caller's params object is filled by the load, so tests check the reported resolution,
// background, palette, texts and interlace in it afterwards.
void DecodePng(const std::vector<uint8_t>& file, TIEBitmap& bmp, TIOParamsVals& params) {
  TTestProgress p;
  ReadPng(file.data(), file.size(), bmp, params, p.rec);
  EXPECT_FALSE(p.aborting) << p.reason;
}

// IHDR fields of a written file: bit depth, colour type, interlace.
struct THeader {
  int depth, colorType, interlace;
};
// IHDR must be the first chunk. After the 8-byte signature and the 4-byte length and 4-byte type,
// its data starts at byte 16: width 16..19, height 20..23, then bit depth 24, colour type 25 and
// interlace 28. The file must be at least 29 bytes long.
THeader HeaderOf(const std::vector<uint8_t>& f) { return {f[24], f[25], f[28]}; }

// Matches the four type characters anywhere in the file, not only at a chunk boundary.
bool HasChunk(const std::vector<uint8_t>& f, const char* type) {
  return std::search(f.begin(), f.end(), type, type + 4) != f.end();
}

// A 6 x 4 image of three colours, the right column half transparent.
void ThreeColours(TIEBitmap& bmp, bool alpha) {
  // Columns 0-1 are red, 2-3 green and 4-5 blue (TRGB lists b, g, r). With alpha, column 5 gets
  // 128 and the other pixels are expected back at 255.
  bmp.Allocate(6, 4, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      bmp.SetPixel24(x, y,
                     x < 2   ? TRGB{.b = 0, .g = 0, .r = 200}
                     : x < 4 ? TRGB{.b = 10, .g = 220, .r = 30}
                             : TRGB{.b = 250, .g = 5, .r = 5});
  if (alpha)
    for (int y = 0; y < 4; ++y) bmp.SetAlphaPixel(5, y, 128);
}

// Nothing is set in wp, so the 8-bit RGB layout, the bKGD chunk and the 300 dpi read back all come
// from the writer's defaults.
TEST(PngCodecTest, DefaultSaveIsRgb8WithBackgroundAndResolution) {
  TIEBitmap src;
  FillGradient(src, 33, 17);
  TIOParamsVals wp;
  const std::vector<uint8_t> file = EncodePng(src, wp);
  const THeader h = HeaderOf(file);
  EXPECT_EQ(h.depth, 8);
  EXPECT_EQ(h.colorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(h.interlace, 0);
  EXPECT_TRUE(HasChunk(file, "bKGD"));
  TIEBitmap back;
  TIOParamsVals rp;
  DecodePng(file, back, rp);
  EXPECT_EQ(MeanAbsDiff(src, back), 0.0);
  EXPECT_FALSE(back.HasAlphaChannel());
  EXPECT_EQ(rp.DpiX(), 300);
  EXPECT_EQ(rp.DpiY(), 300);
}

// samples and bits are what the save asks for; fileDepth and fileColorType are what IHDR must then
// hold, which can differ from the request.
struct KindCase {
  const char* name;
  int samples, bits;
  bool alpha, interlaced;
  int fileDepth, fileColorType;
};

class PngWriteKindTest : public ::testing::TestWithParam<KindCase> {};

// Each kind of file round-trips the colours; transparency survives as alpha
// (palette files keep only fully opaque pixels' colours).
TEST_P(PngWriteKindTest, RoundTrip) {
  const KindCase c = GetParam();
  TIEBitmap src;
  ThreeColours(src, c.alpha);
  TIOParamsVals wp;
  wp.SamplesPerPixel = c.samples;
  wp.BitsPerSample = c.bits;
  wp.PNG_Interlaced = c.interlaced;
  const std::vector<uint8_t> file = EncodePng(src, wp);
  const THeader h = HeaderOf(file);
  EXPECT_EQ(h.depth, c.fileDepth);
  EXPECT_EQ(h.colorType, c.fileColorType);
  EXPECT_EQ(h.interlace, c.interlaced ? 1 : 0);
  TIEBitmap back;
  TIOParamsVals rp;
  DecodePng(file, back, rp);
  EXPECT_EQ(rp.PNG_Interlaced, c.interlaced);
  ASSERT_EQ(back.Width(), 6);
  EXPECT_EQ(back.HasAlphaChannel(), c.alpha);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // Only column 5 of an alpha image is half transparent.
      const bool clear = c.alpha && x == 5;
      // Colours of half-transparent pixels are compared only in RGBA files, because a palette file
      // does not keep them.
      if (!clear || c.fileColorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        EXPECT_EQ(back.PixelRGB(x, y), src.PixelRGB(x, y)) << x << "," << y;
      }
      if (c.alpha) {
        // Opaque pixels come back at 255. The 128 pixels survive in RGBA files but become 0 in
        // palette files, which keep only full transparency.
        EXPECT_EQ(back.AlphaChannel()->Pixel8(x, y), !clear                                      ? 255
                                                     : c.fileColorType == PNG_COLOR_TYPE_PALETTE ? 0
                                                                                                 : 128);
      }
    }
}

// "rgba" asks for 3 samples, yet alpha makes the file RGB_ALPHA; "odd_depth_to_8" asks for 4 bits
// and gets an 8-bit palette. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Kinds, PngWriteKindTest,
                         ::testing::Values(KindCase{"rgb", 3, 8, false, false, 8, PNG_COLOR_TYPE_RGB},
                                           KindCase{"rgba", 3, 8, true, true, 8, PNG_COLOR_TYPE_RGB_ALPHA},
                                           KindCase{"palette", 1, 8, false, true, 8, PNG_COLOR_TYPE_PALETTE},
                                           KindCase{"palette_trns", 1, 8, true, false, 8, PNG_COLOR_TYPE_PALETTE},
                                           KindCase{"odd_depth_to_8", 1, 4, false, false, 8,
                                                    PNG_COLOR_TYPE_PALETTE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixel (x, 0) is light when x % 3 == 0. The light colour (r250 g230 b0) is brighter than the dark
// one (r20 g10 b90), so it must come back as a set bit and the dark one as a clear bit.
TEST(PngCodecTest, TwoColourImageWritesOneBitWithTheDarkerAsBlack) {
  TIEBitmap src;
  src.Allocate(9, 3, TIEPixelFormat::ie24RGB);
  const TRGB light{.b = 0, .g = 230, .r = 250}, dark{.b = 90, .g = 10, .r = 20};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) src.SetPixel24(x, y, (x + y) % 3 == 0 ? light : dark);
  TIOParamsVals wp;
  wp.SamplesPerPixel = 1;
  wp.BitsPerSample = 1;
  const std::vector<uint8_t> file = EncodePng(src, wp);
  EXPECT_EQ(HeaderOf(file).depth, 1);
  EXPECT_EQ(HeaderOf(file).colorType, PNG_COLOR_TYPE_GRAY);
  TIEBitmap back;
  TIOParamsVals rp;
  DecodePng(file, back, rp);
  ASSERT_EQ(back.PixelFormat(), TIEPixelFormat::ie1g);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(back.PixelBit(x, 0), x % 3 == 0);
}

// The words include 0x0001 and 0xFFFF, so losing the low byte or clipping the top would show.
TEST(PngCodecTest, SixteenBitGrayKeepsAllSixteenBits) {
  TIEBitmap src;
  src.Allocate(5, 2, TIEPixelFormat::ie16g);
  const uint16_t words[5] = {0, 1, 0x1234, 0xABCD, 0xFFFF};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) src.SetPixel16(x, y, words[x]);
  TIOParamsVals wp;
  wp.SamplesPerPixel = 1;
  wp.BitsPerSample = 16;
  const std::vector<uint8_t> file = EncodePng(src, wp);
  EXPECT_EQ(HeaderOf(file).depth, 16);
  TIEBitmap back;
  TIOParamsVals rp;
  // Without IsNativePixelFormat the read may convert to another format; here the 16-bit gray
  // format must be kept.
  rp.IsNativePixelFormat = true;
  DecodePng(file, back, rp);
  ASSERT_EQ(back.PixelFormat(), TIEPixelFormat::ie16g);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(back.Pixel16(x, 1), words[x]);
}

// Palette images with transparency: entry 0 is the background, every index
// moves up by one together with its colour.
TEST(PngCodecTest, PaletteImageWithTransparencyShiftsIndicesWithTheirColours) {
  TIEBitmap src;
  // Pixels take indices 0, 1, 2, 0. Only pixel 3 is made transparent, which leaves one index-0
  // pixel opaque and one transparent.
  src.Allocate(4, 1, TIEPixelFormat::ie8p);
  const TRGB pal[3] = {{.b = 1, .g = 2, .r = 3}, {.b = 40, .g = 50, .r = 60}, {.b = 200, .g = 100, .r = 0}};
  src.SetPaletteEntries(pal, 3);
  src.SetPaletteUsed(3);
  for (int x = 0; x < 4; ++x) src.SetPixel8(x, 0, uint8_t(x % 3));
  src.SetAlphaPixel(3, 0, 0);
  TIOParamsVals wp;
  wp.SamplesPerPixel = 1;
  wp.BitsPerSample = 8;
  wp.PNG_Background = TRGB{.b = 9, .g = 9, .r = 9};
  const std::vector<uint8_t> file = EncodePng(src, wp);
  EXPECT_TRUE(HasChunk(file, "tRNS"));
  TIEBitmap back;
  TIOParamsVals rp;
  DecodePng(file, back, rp);
  // Each pixel keeps its colour even though every index moved up by one.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(back.PixelRGB(x, 0), pal[x]) << x;
  EXPECT_EQ(back.AlphaChannel()->Pixel8(3, 0), 0);
  EXPECT_EQ(back.AlphaChannel()->Pixel8(0, 0), 255);
  // Three colours plus the background entry at index 0 make four.
  ASSERT_EQ(rp.ColorMap.size(), 4u);
  EXPECT_EQ(rp.ColorMap[0], wp.PNG_Background);
}

// tp0n3p08.png is read with the native palette format. Entries 0..count-1 must come from the file,
// and every entry from count to 255 must be zero.
TEST(PngCodecTest, NativePaletteHasNoEntriesPastTheFilesCount) {
  const std::vector<uint8_t> file = ReadBytes(DataPath("pngsuite/tp0n3p08.png"));
  TIEBitmap bmp;
  TIOParamsVals rp;
  rp.IsNativePixelFormat = true;
  DecodePng(file, bmp, rp);
  ASSERT_EQ(bmp.PixelFormat(), TIEPixelFormat::ie8p);
  const int count = int(rp.ColorMap.size());
  ASSERT_LT(count, 256);
  // The last used entry matches the last colour reported in ColorMap.
  EXPECT_EQ(bmp.Palette(count - 1), rp.ColorMap.back());
  for (int i = count; i < 256; ++i) EXPECT_EQ(bmp.Palette(i), TRGB{}) << i;
}

// The background chunk is read at the file's own depth: palette entries,
// scaled low-depth gray, the high byte of 16-bit samples.
TEST(PngCodecTest, BackgroundChunkIsReadAsTheFileMeansIt) {
  struct Case {
    const char* file;
    TRGB expected;
  };
  // Positional TRGB initialisers run b, g, r, like the designated ones.
  for (const Case c : {Case{"bgwn6a08.png", {255, 255, 255}}, Case{"bgyn6a16.png", {.b = 0, .g = 255, .r = 255}},
                       Case{"bggn4a16.png", {171, 171, 171}}, Case{"tbbn3p08.png", {0, 0, 0}},
                       Case{"tbwn0g16.png", {255, 255, 255}}}) {
    const std::vector<uint8_t> file = ReadBytes(DataPath(std::string("pngsuite/") + c.file));
    TIEBitmap bmp;
    TIOParamsVals rp;
    // The preset 7,7,7 makes a background that was not read show up as a failure.
    rp.PNG_Background = TRGB{7, 7, 7};
    DecodePng(file, bmp, rp);
    EXPECT_EQ(rp.PNG_Background, c.expected) << c.file;
  }
  // A background written by the codec itself must come back exactly.
  TIEBitmap src;
  FillGradient(src, 4, 4);
  TIOParamsVals wp;
  wp.PNG_Background = TRGB{.b = 30, .g = 20, .r = 10};
  const std::vector<uint8_t> file = EncodePng(src, wp);
  TIEBitmap back;
  TIOParamsVals rp;
  DecodePng(file, back, rp);
  EXPECT_EQ(rp.PNG_Background, wp.PNG_Background);
}

// A palette file names its background by index; a colour missing from the
// palette is left out rather than written as an index past it.
TEST(PngCodecTest, PaletteBackgroundIsAnEntryOrAbsent) {
  TIEBitmap src;
  ThreeColours(src, false);
  // The first background is the green of columns 2-3, so it is a palette entry; 1,1,1 appears
  // nowhere in the image.
  for (const auto& [bg, present] :
       {std::pair{TRGB{.b = 10, .g = 220, .r = 30}, true}, std::pair{TRGB{.b = 1, .g = 1, .r = 1}, false}}) {
    TIOParamsVals wp;
    wp.SamplesPerPixel = 1;
    wp.BitsPerSample = 8;
    wp.PNG_Background = bg;
    const std::vector<uint8_t> file = EncodePng(src, wp);
    EXPECT_EQ(HasChunk(file, "bKGD"), present);
    TIEBitmap back;
    TIOParamsVals rp;
    // When bKGD is absent, the reader must leave this preset as it is.
    rp.PNG_Background = TRGB{7, 7, 7};
    DecodePng(file, back, rp);
    EXPECT_EQ(rp.PNG_Background, present ? bg : (TRGB{7, 7, 7}));
  }
}

TEST(PngCodecTest, ResolutionAndTextsRoundTrip) {
  TIEBitmap src;
  FillGradient(src, 4, 4);
  TIOParamsVals wp;
  wp.SetDpiX(72);
  wp.SetDpiY(150);
  // The blank key is dropped together with its value, so the keys and values read back stay
  // paired.
  wp.PNG_TextKeys = {"Title", "  ", "Author"};
  wp.PNG_TextValues = {"A poster", "dropped: blank key", "Someone"};
  const std::vector<uint8_t> file = EncodePng(src, wp);
  TIEBitmap back;
  TIOParamsVals rp;
  DecodePng(file, back, rp);
  EXPECT_EQ(rp.DpiX(), 72);
  EXPECT_EQ(rp.DpiY(), 150);
  EXPECT_EQ(rp.PNG_TextKeys, (std::vector<std::string>{"Title", "Author"}));
  EXPECT_EQ(rp.PNG_TextValues, (std::vector<std::string>{"A poster", "Someone"}));
}

TEST(PngCodecTest, FilterAndCompressionSettingsChangeTheFile) {
  TIEBitmap src;
  FillGradient(src, 64, 64);
  // Each encode starts from default params, so only the filter and the compression level differ
  // between files.
  auto encode = [&](TIOPNGFilter filter, int level) {
    TIOParamsVals wp;
    wp.PNG_Filter = filter;
    wp.PNG_Compression = level;
    return EncodePng(src, wp);
  };
  const auto none0 = encode(TIOPNGFilter::ioPNG_FILTER_NONE, 0);
  const auto none9 = encode(TIOPNGFilter::ioPNG_FILTER_NONE, 9);
  const auto sub9 = encode(TIOPNGFilter::ioPNG_FILTER_SUB, 9);
  const auto paeth9 = encode(TIOPNGFilter::ioPNG_FILTER_PAETH, 9);
  // With the same filter, level 0 gives the larger file.
  EXPECT_GT(none0.size(), none9.size());
  EXPECT_NE(none9, sub9);
  EXPECT_NE(sub9, paeth9);
  // none9 is left out because it is the same filter as none0 with a different level.
  for (const auto* f : {&none0, &sub9, &paeth9}) {
    TIEBitmap back;
    TIOParamsVals rp;
    DecodePng(*f, back, rp);
    EXPECT_EQ(MeanAbsDiff(src, back), 0.0);
  }
}

// A 1-bit palette file written by libpng, entry 0 transparent through tRNS.
std::vector<uint8_t> OneBitPaletteWithTransparency(int w, int h, bool interlaced) {
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Appends each block libpng produces to the vector reached through the io pointer; no flush
  // callback is given.
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep data, size_t n) {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + n);
      },
      nullptr);
  // 1 bit per pixel, so the palette has two entries.
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 1, PNG_COLOR_TYPE_PALETTE,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};  // red, blue
  png_set_PLTE(png, info, palette, 2);
  const png_byte alpha = 0;
  // One tRNS entry makes index 0 (red) fully transparent; index 1 (blue) has no entry and stays
  // opaque.
  png_set_tRNS(png, info, &alpha, 1, nullptr);
  png_write_info(png, info);
  // Returns 7 for Adam7 and 1 otherwise. Each pass gets the whole row, and libpng takes the pixels
  // that pass needs from it.
  const int passes = png_set_interlace_handling(png);
  // (w + 7) / 8 bytes per row, for example 2 bytes for w = 11.
  std::vector<png_byte> row(size_t(w + 7) / 8);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < h; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < w; ++x)
        if ((x + y) % 2 == 1) row[size_t(x) / 8] |= png_byte(0x80 >> (x % 8));  // blue checkerboard
      png_write_row(png, row.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

// Transparency of a 1-bit palette reaches the alpha channel like any other
// palette depth (the palette expansion brings tRNS along), through every
// interlace pass.
TEST(PngCodecTest, OneBitPaletteTransparencyBecomesAlpha) {
  for (bool interlaced : {false, true}) {
    const std::vector<uint8_t> file = OneBitPaletteWithTransparency(11, 9, interlaced);
    TIEBitmap back;
    TIOParamsVals rp;
    DecodePng(file, back, rp);
    // The 1-bit palette is expanded to 24-bit RGB with a separate alpha channel.
    ASSERT_EQ(back.PixelFormat(), TIEPixelFormat::ie24RGB);
    ASSERT_TRUE(back.HasAlphaChannel()) << interlaced;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 11; ++x) {
        const bool blue = (x + y) % 2 == 1;
        // Transparent pixels keep their red colour; only their alpha is 0.
        EXPECT_EQ(back.AlphaChannel()->Pixel8(x, y), blue ? 255 : 0) << x << "," << y;
        EXPECT_EQ(back.Pixel24(x, y), blue ? (TRGB{.b = 255, .g = 0, .r = 0}) : (TRGB{.b = 0, .g = 0, .r = 255}));
      }
  }
}

TEST(PngCodecTest, TruncatedAndOversizedFilesFailCleanly) {
  TIEBitmap src;
  FillGradient(src, 50, 40);
  TIOParamsVals wp;
  wp.PNG_Interlaced = true;
  // The file is interlaced, so the cuts also land inside interlace passes.
  const std::vector<uint8_t> file = EncodePng(src, wp);
  // Prefixes of 0, 29, 58, ... bytes, stopping before the last 12 bytes. Every prefix must abort
  // with a reason.
  for (size_t cut = 0; cut + 12 < file.size(); cut += 29) {
    std::vector<uint8_t> data(file.begin(), file.begin() + ptrdiff_t(cut));
    TIEBitmap back;
    TIOParamsVals rp;
    TTestProgress p;
    ReadPng(data.data(), data.size(), back, rp, p.rec);
    EXPECT_TRUE(p.aborting) << cut;
    EXPECT_FALSE(p.reason.empty()) << cut;
  }
  // A header claiming 200000 x 200000 pixels in a tiny file is refused at once.
  std::vector<uint8_t> huge = file;
  for (int i = 0; i < 2; ++i) {
    // Width (bytes 16..19) and height (20..23) are each set big-endian to 0x00030D40, which is
    // 200000.
    huge[16 + 4 * i] = 0x00, huge[17 + 4 * i] = 0x03, huge[18 + 4 * i] = 0x0D, huge[19 + 4 * i] = 0x40;
  }
  // The IHDR CRC covers the type and data, bytes 12..28 (17 bytes). It is recomputed so the file
  // is refused for its size, not for a CRC error.
  const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), &huge[12], 17));
  // The CRC is stored big-endian right after the data, at bytes 29..32.
  for (int i = 0; i < 4; ++i) huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
  TIEBitmap back;
  TIOParamsVals rp;
  TTestProgress p;
  const auto t0 = std::chrono::steady_clock::now();
  ReadPng(huge.data(), huge.size(), back, rp, p.rec);
  // The 500 ms limit shows the size is checked before any buffer for the image is allocated or
  // filled.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
  EXPECT_TRUE(p.aborting);
  EXPECT_NE(p.reason.find("size"), std::string::npos) << p.reason;
  EXPECT_TRUE(back.IsEmpty());
}

TEST(PngCodecTest, OutputThatRefusesBytesAbortsTheSave) {
  TIEBitmap src;
  FillGradient(src, 100, 100);
  std::ostringstream out;
  // With badbit set, the stream accepts no bytes, so the save must abort with a reason.
  out.setstate(std::ios::badbit);
  TIOParamsVals wp;
  TTestProgress p;
  WritePng(out, src, wp, p.rec);
  EXPECT_TRUE(p.aborting);
  EXPECT_FALSE(p.reason.empty());
}

}  // namespace
}  // namespace murolux
