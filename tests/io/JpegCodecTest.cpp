// Reading and writing pixels through the JPEG codec: colour spaces, row
// order, scaling, writer settings, damaged and truncated input.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "io/TImageIO.h"
#include "io/jpeg/JpegCodec.h"
#include "io/jpeg/JpegReader.h"
#include "io/jpeg/JpegWriter.h"
#include "JpegPngTestSupport.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;

// Writes through WriteJpeg into a string stream and copies the bytes out; a save that aborts is
// reported as a test failure, but whatever bytes were written are still returned, so callers may
// get a short or empty vector.
std::vector<uint8_t> Encode(TIEBitmap& bmp, TIOParamsVals& params) {
  std::ostringstream out;
  TTestProgress p;
  WriteJpeg(out, bmp, params, p.rec);
  EXPECT_FALSE(p.aborting) << p.reason;
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Offset of the first marker with this code, or npos.
size_t FindMarker(const std::vector<uint8_t>& f, uint8_t code) {
  // Starts at 2 to step over the start-of-image pair at offset 0, and stops one short of the end
  // so f[i + 1] stays in range; segment lengths are not followed, so the first matching byte pair
  // anywhere in the file is returned.
  for (size_t i = 2; i + 1 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == code) return i;
  return std::string::npos;
}

// One colour space to write, the pixel format a native load must give for it, and whether the
// decoded colour is grey and is checked against luminance instead of the source colours.
struct ColorSpaceCase {
  TIOJPEGColorspace space;
  TIEPixelFormat nativeFormat;
  bool gray;
};

class JpegColorSpaceTest : public ::testing::TestWithParam<ColorSpaceCase> {};

// Every colour space round-trips with the channels in place (B, G, R rows),
// reports itself on load, and loads natively into its own pixel format.
TEST_P(JpegColorSpaceTest, RoundTripKeepsColoursAndReportsSpace) {
  const ColorSpaceCase c = GetParam();
  TIEBitmap src;
  FillGradient(src, 64, 48);
  TIOParamsVals wp;
  wp.JPEG_ColorSpace = c.space;
  wp.JPEG_Quality = 95;
  std::vector<uint8_t> file = Encode(src, wp);

  TIEBitmap back;
  TIOParamsVals rp;
  TTestProgress p;
  // ReadJpeg returns the number of rows read, so 48 means the whole 64 x 48 image came through.
  EXPECT_EQ(ReadJpeg(file.data(), file.size(), back, rp, p.rec), 48);
  ASSERT_FALSE(p.aborting) << p.reason;
  EXPECT_EQ(rp.JPEG_ColorSpace, c.space);
  // Without IsNativePixelFormat every colour space, grey and CMYK included, comes back as 24-bit
  // RGB.
  ASSERT_EQ(back.PixelFormat(), TIEPixelFormat::ie24RGB);
  // A grey file has lost its colour, so it can only be compared channel by channel with the
  // source's luminance; the other spaces must match the source itself.
  if (c.gray) {
    for (int x : {0, 32, 63}) {
      const TRGB px = back.Pixel24(x, 20);
      EXPECT_EQ(px.r, px.g);
      EXPECT_EQ(px.g, px.b);
      const TRGB o = src.Pixel24(x, 20);  // the library's luminance weights
      // For example a source pixel of r 255, g 0, b 0 must come back as a grey of about 76 (0.299
      // x 255), within 4.
      EXPECT_NEAR(px.g, 0.299 * o.r + 0.587 * o.g + 0.114 * o.b, 4);
    }
  } else {
    // Quality 95 is lossy, so the average per-channel difference only has to stay under 4.
    EXPECT_LT(MeanAbsDiff(src, back), 4.0);
    EXPECT_GT(back.Pixel24(63, 0).r, 200);  // red stays in the red byte
    EXPECT_LT(back.Pixel24(63, 0).b, 50);
  }

  // A second read of the same bytes with IsNativePixelFormat set: grey must load as 8-bit grey,
  // and both CMYK and YCbCrK as CMYK.
  TIEBitmap native;
  TIOParamsVals np;
  np.IsNativePixelFormat = true;
  TTestProgress p2;
  ReadJpeg(file.data(), file.size(), native, np, p2.rec);
  EXPECT_EQ(native.PixelFormat(), c.nativeFormat);
}

// Only the grey case sets the gray flag; CMYK and YCbCrK both load natively as CMYK because both
// files carry four channels.
INSTANTIATE_TEST_SUITE_P(
    Spaces, JpegColorSpaceTest,
    ::testing::Values(ColorSpaceCase{TIOJPEGColorspace::ioJPEG_YCbCr, TIEPixelFormat::ie24RGB, false},
                      ColorSpaceCase{TIOJPEGColorspace::ioJPEG_RGB, TIEPixelFormat::ie24RGB, false},
                      ColorSpaceCase{TIOJPEGColorspace::ioJPEG_GRAYLEV, TIEPixelFormat::ie8g, true},
                      ColorSpaceCase{TIOJPEGColorspace::ioJPEG_CMYK, TIEPixelFormat::ieCMYK, false},
                      ColorSpaceCase{TIOJPEGColorspace::ioJPEG_YCbCrK, TIEPixelFormat::ieCMYK, false}));

TEST(JpegCodecTest, CmykFileHoldsComplementInksWithAdobeMarker) {
  TIEBitmap src;
  // The fill is overwritten by the loop below; every one of the 16 x 16 pixels is set to r 255
  // (TRGB takes b, g, r in that order).
  src.Allocate(16, 16, TIEPixelFormat::ie24RGB);
  src.Fill(0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) src.SetPixel24(x, y, TRGB{0, 0, 255});  // pure red
  TIOParamsVals wp;
  wp.JPEG_ColorSpace = TIOJPEGColorspace::ioJPEG_CMYK;
  wp.JPEG_Quality = 100;
  std::vector<uint8_t> file = Encode(src, wp);
  // 0xEE is APP14, the segment that carries the Adobe marker.
  EXPECT_NE(FindMarker(file, 0xEE), std::string::npos);
  TIEBitmap back;
  TIOParamsVals rp;
  rp.IsNativePixelFormat = true;
  TTestProgress p;
  ReadJpeg(file.data(), file.size(), back, rp, p.rec);
  ASSERT_EQ(back.PixelFormat(), TIEPixelFormat::ieCMYK);
  const TCMYK ink = back.PixelCMYK(8, 8);  // red: no cyan ink (255), full magenta and yellow (0)
  EXPECT_NEAR(ink.c, 255, 3);
  EXPECT_NEAR(ink.m, 0, 3);
  EXPECT_NEAR(ink.y, 0, 3);
  // Inks are stored inverted, so black 255 means no black ink at all.
  EXPECT_NEAR(ink.k, 255, 3);
}

TEST(JpegCodecTest, DefaultSaveIsBaselineYCbCr420WithJfif300Dpi) {
  TIEBitmap src;
  FillGradient(src, 32, 32);
  TIOParamsVals wp;
  std::vector<uint8_t> file = Encode(src, wp);
  // 0xC0 is the baseline frame header; a progressive save would carry 0xC2 instead and this lookup
  // would fail.
  const size_t sof = FindMarker(file, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // In the frame header the component count sits at offset 9, after marker (2), length (2),
  // precision (1), height (2) and width (2); each component then takes 3 bytes of id, sampling and
  // table, so sampling is at 11 for the first and 14 for the second.
  EXPECT_EQ(file[sof + 9], 3);      // components
  EXPECT_EQ(file[sof + 11], 0x22);  // luminance sampled 2 x 2
  EXPECT_EQ(file[sof + 14], 0x11);
  // The JFIF APP0 segment must come straight after the start marker; offset 13 is then its density
  // unit and 14 to 17 the big-endian X and Y densities.
  ASSERT_EQ(FindMarker(file, 0xE0), 2u);
  EXPECT_EQ(file[13], 1);  // dots per inch
  EXPECT_EQ(file[14] << 8 | file[15], 300);
  EXPECT_EQ(file[16] << 8 | file[17], 300);
}

TEST(JpegCodecTest, WriterSettingsReachTheFile) {
  TIEBitmap src;
  FillGradient(src, 40, 24);
  struct Case {
    TIOJPEGCromaSubsampling sampling;
    bool progressive;
    uint8_t sofCode;
    uint8_t lumaSampling;
  };
  // MEDIUM must give a luma sampling of 0x21 (two across, one down) in a baseline frame, NONE a
  // sampling of 0x11 in a progressive (0xC2) frame.
  for (const Case c : {Case{TIOJPEGCromaSubsampling::ioJPEG_MEDIUM, false, 0xC0, 0x21},
                       Case{TIOJPEGCromaSubsampling::ioJPEG_NONE, true, 0xC2, 0x11}}) {
    TIOParamsVals wp;
    wp.JPEG_CromaSubsampling = c.sampling;
    wp.JPEG_Progressive = c.progressive;
    // Optimal Huffman tables and smoothing are switched on so that they are exercised together
    // with the checked settings; the file must still load without an abort.
    wp.JPEG_OptimalHuffman = true;
    wp.JPEG_Smooth = 30;
    std::vector<uint8_t> file = Encode(src, wp);
    const size_t sof = FindMarker(file, c.sofCode);
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ(file[sof + 11], c.lumaSampling);
    TIEBitmap back;
    TIOParamsVals rp;
    TTestProgress p;
    ReadJpeg(file.data(), file.size(), back, rp, p.rec);
    EXPECT_EQ(rp.JPEG_Progressive, c.progressive);
    EXPECT_FALSE(p.aborting);
  }
  TIOParamsVals low, high;
  low.JPEG_Quality = 10;
  high.JPEG_Quality = 95;
  // At quality 10 the same image must compress to fewer bytes than at quality 95.
  EXPECT_LT(Encode(src, low).size(), Encode(src, high).size());
}

TEST(JpegCodecTest, ScaleSettingsPickTheDenominator) {
  TIEBitmap src;
  // 1000 x 800 divides evenly by 1, 2, 4 and 8, so each denominator gives exact sizes.
  FillGradient(src, 1000, 800);
  TIOParamsVals wp;
  std::vector<uint8_t> file = Encode(src, wp);
  struct Case {
    TIOJPEGScale scale;
    int reqW, reqH;
    int denom, w, h;
  };
  // The rule: the largest denominator whose size still covers the request.
  for (const Case c :
       {Case{TIOJPEGScale::ioJPEG_FULLSIZE, 0, 0, 1, 1000, 800},
        Case{TIOJPEGScale::ioJPEG_HALF, 0, 0, 2, 500, 400}, Case{TIOJPEGScale::ioJPEG_QUARTER, 0, 0, 4, 250, 200},
        Case{TIOJPEGScale::ioJPEG_EIGHTH, 0, 0, 8, 125, 100},
        Case{TIOJPEGScale::ioJPEG_AUTOCALC, 100, 100, 8, 125, 100},
        Case{TIOJPEGScale::ioJPEG_AUTOCALC, 200, 100, 4, 250, 200},
        Case{TIOJPEGScale::ioJPEG_AUTOCALC, 900, 10, 1, 1000, 800},
        Case{TIOJPEGScale::ioJPEG_AUTOCALC, 0, 0, 1, 1000, 800}}) {
    // Traced: a 100 x 100 request is covered by 125 x 100 at 8; 200 x 100 is not (125 < 200), so 4
    // gives 250 x 200; 900 x 10 needs full size because 500 < 900; a 0 x 0 request stays at 1.
    TIEBitmap back;
    TIOParamsVals rp;
    rp.JPEG_Scale = c.scale;
    rp.Width = c.reqW;
    rp.Height = c.reqH;
    TTestProgress p;
    ReadJpeg(file.data(), file.size(), back, rp, p.rec);
    // JPEG_Scale_Used reports the denominator chosen, while OriginalWidth keeps the stored width
    // whatever the scale.
    EXPECT_EQ(rp.JPEG_Scale_Used, c.denom) << c.reqW << "x" << c.reqH;
    EXPECT_EQ(back.Width(), c.w);
    EXPECT_EQ(back.Height(), c.h);
    EXPECT_EQ(rp.OriginalWidth, 1000);
  }
}

TEST(JpegCodecTest, StartMarkerIsSearchedWithin150Bytes) {
  TIEBitmap src;
  FillGradient(src, 8, 8);
  TIOParamsVals wp;
  const std::vector<uint8_t> file = Encode(src, wp);
  for (const auto& [junk, loads] : {std::pair{100, true}, std::pair{200, false}}) {
    // Spaces are put before the file; 100 of them lie within the 150-byte search range, 200 lie
    // beyond it, so only the first file may load.
    std::vector<uint8_t> data(size_t(junk), 0x20);
    data.insert(data.end(), file.begin(), file.end());
    TIEBitmap back;
    TIOParamsVals rp;
    TTestProgress p;
    ReadJpeg(data.data(), data.size(), back, rp, p.rec);
    EXPECT_EQ(p.aborting, !loads) << junk;
    EXPECT_EQ(back.Width(), loads ? 8 : 0);
  }
}

// Every cut of a baseline and a progressive file ends promptly with the abort
// flag, a reason and a warning, never a crash or an endless loop.
TEST(JpegCodecTest, TruncatedFilesFailCleanly) {
  TIEBitmap src;
  FillGradient(src, 96, 64);
  for (bool progressive : {false, true}) {
    TIOParamsVals wp;
    wp.JPEG_Progressive = progressive;
    const std::vector<uint8_t> file = Encode(src, wp);
    // Cuts step by 37 bytes from an empty input, and every cut leaves at least the last three
    // bytes off, so no input is complete.
    for (size_t cut = 0; cut + 2 < file.size(); cut += 37) {
      std::vector<uint8_t> data(file.begin(), file.begin() + ptrdiff_t(cut));
      TIEBitmap back;
      TIOParamsVals rp;
      TTestProgress p;
      const auto t0 = std::chrono::steady_clock::now();
      const int rows = ReadJpeg(data.data(), data.size(), back, rp, p.rec);
      // The two-second bound is what catches a reader that loops on missing data instead of
      // stopping.
      EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
      EXPECT_TRUE(p.aborting) << cut;
      EXPECT_FALSE(p.reason.empty());
      EXPECT_LT(rows, 64);
      // Short cuts can end in the headers before anything is counted as a warning, so a positive
      // warning total is only required past 400 bytes.
      if (cut > 400) {
        EXPECT_GT(rp.JPEG_WarningTot, 0) << cut;
      }
    }
    // Without only its end marker a baseline file has every row before the
    // data runs out; a progressive one runs out before the first row.
    const std::vector<uint8_t> noEnd(file.begin(), file.end() - 2);
    TIEBitmap back;
    TIOParamsVals rp;
    TTestProgress p;
    // A baseline read returns all 64 rows with no abort and an empty reason; a progressive read
    // returns 1 and aborts as truncated.
    EXPECT_EQ(ReadJpeg(noEnd.data(), noEnd.size(), back, rp, p.rec), progressive ? 1 : 64);
    EXPECT_EQ(p.aborting, progressive);
    EXPECT_EQ(p.reason, progressive ? "truncated JPEG file" : "");
  }
}

// Library errors anywhere in the stream come back as a failure with the
// library's message; flipping bytes never crashes.
TEST(JpegCodecTest, DamagedDataFailsWithTheLibraryMessage) {
  TIEBitmap src;
  FillGradient(src, 64, 64);
  TIOParamsVals wp;
  const std::vector<uint8_t> file = Encode(src, wp);
  std::vector<uint8_t> badHeader = file;
  const size_t sof = FindMarker(badHeader, 0xC0);
  // Guards the write below: the component count is at sof + 9, as in the default-save test.
  ASSERT_LT(sof + 9, badHeader.size());
  badHeader[sof + 9] = 0;  // no components
  TIEBitmap back;
  TIOParamsVals rp;
  TTestProgress p;
  ReadJpeg(badHeader.data(), badHeader.size(), back, rp, p.rec);
  EXPECT_TRUE(p.aborting);
  EXPECT_NE(p.reason.find("damaged JPEG header:"), std::string::npos) << p.reason;
  // Offset 20 is the first byte after the start marker (2 bytes) and the 18-byte JFIF segment, so
  // the flips start in the tables; every 13th byte from there is XORed with 0xA5, and each damaged
  // file must either load or fail with a reason.
  for (size_t at = 20; at < file.size(); at += 13) {
    std::vector<uint8_t> data = file;
    data[at] ^= 0xA5;
    TIEBitmap b;
    TIOParamsVals q;
    TTestProgress p2;
    ReadJpeg(data.data(), data.size(), b, q, p2.rec);
    EXPECT_TRUE(!p2.aborting || !p2.reason.empty());
  }
}

TEST(JpegCodecTest, OutputThatRefusesBytesAbortsTheSave) {
  TIEBitmap src;
  FillGradient(src, 300, 300);
  std::ostringstream out;
  // With badbit already set the stream takes no bytes, so the writer's first output must turn into
  // an abort whose reason mentions the refusal.
  out.setstate(std::ios::badbit);
  TIOParamsVals wp;
  TTestProgress p;
  WriteJpeg(out, src, wp, p.rec);
  EXPECT_TRUE(p.aborting);
  EXPECT_NE(p.reason.find("refused"), std::string::npos) << p.reason;
}

TEST(JpegCodecTest, FrontDispatchesAnyCaseOfTheExtension) {
  TIEBitmap src;
  FillGradient(src, 20, 10);
  // The upper-case extension is the point: saving and loading must both pick the JPEG codec from
  // ".JPG".
  const std::string path = ::testing::TempDir() + "/front_jpeg_test.JPG";
  TImageIO io;
  io.IEBitmap()->Assign(src);
  ASSERT_TRUE(testing::Succeeded(io.SaveToFile(path)));
  TImageIO reader;
  EXPECT_TRUE(testing::Succeeded(reader.LoadFromFile(path)));
  // FileType 3 is the value the JPEG codec reports, also expected after a failed load in the
  // conformance test.
  EXPECT_EQ(reader.Params().FileType, 3);
  EXPECT_EQ(reader.IEBitmap()->Width(), 20);
  // No resolution was set, so this is the 300 dpi the writer puts into the JFIF header by default.
  EXPECT_EQ(reader.Params().DpiX(), 300);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace murolux
