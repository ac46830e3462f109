// CMYK and YCCK files as Adobe programs write them (inks stored inverted,
// 255 = no ink, flagged by an APP14 "Adobe" marker), made here with libjpeg
// itself so that the reader is checked against the library and not only
// against our own writer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "io/jpeg/JpegLibrary.h"
#include "io/jpeg/JpegReader.h"
#include "JpegPngTestSupport.h"

namespace murolux {
namespace {

using namespace murolux::testing;

constexpr int kSide = 32;  // four flat 16 x 16 quadrants

// Inverted inks per quadrant (top left, top right, bottom left, bottom right)
// and the colour each stands for by the arithmetic CMYK rule.
const TCMYK kInks[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}, {200, 100, 50, 200}};
const TRGB kColours[4] = {TRGB{.b = 0, .g = 0, .r = 255}, TRGB{.b = 255, .g = 0, .r = 0},
                          TRGB{.b = 128, .g = 128, .r = 128}, TRGB{.b = 39, .g = 78, .r = 156}};

int Quadrant(int x, int y, int side) { return (y >= side / 2 ? 2 : 0) + (x >= side / 2 ? 1 : 0); }

// A 32 x 32 file written by libjpeg from CMYK rows, in the file colour space given.
std::vector<uint8_t> EncodeWithLibjpeg(J_COLOR_SPACE fileSpace, bool progressive) {
  jpeg_compress_struct cinfo{};
  TJpegErrorManager err;
  cinfo.err = JpegInitErrorManager(err);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  std::vector<uint8_t> row(kSide * 4);
  bool ok = JpegGuard(err, [&] {
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = cinfo.image_height = kSide;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, fileSpace);  // both spaces write the Adobe marker
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
  });
  for (int y = 0; ok && y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) std::memcpy(&row[size_t(x) * 4], &kInks[Quadrant(x, y, kSide)], 4);
    JSAMPROW r = row.data();
    ok = JpegGuard(err, [&] { jpeg_write_scanlines(&cinfo, &r, 1); });
  }
  if (ok) ok = JpegGuard(err, [&] { jpeg_finish_compress(&cinfo); });
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> file;
  if (ok) file.assign(out, out + outSize);
  std::free(out);
  EXPECT_TRUE(ok) << err.message;
  return file;
}

// The Adobe marker's transform byte (0: none, 2: YCCK), or -1 without one.
int AdobeTransform(const std::vector<uint8_t>& f) {
  for (size_t i = 2; i + 16 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == 0xEE && std::memcmp(&f[i + 4], "Adobe", 5) == 0) return f[i + 15];
  return -1;
}

struct AdobeCase {
  J_COLOR_SPACE fileSpace;
  TIOJPEGColorspace reported;
  int transform;
  bool progressive;
};

class JpegAdobeCmykTest : public ::testing::TestWithParam<AdobeCase> {};

// Natively the inks come through as stored; otherwise each pixel is the
// colour of its inks, at full size and through a scaled decode.
TEST_P(JpegAdobeCmykTest, InvertedInksReadAsStoredAndAsTheirColours) {
  const AdobeCase c = GetParam();
  const std::vector<uint8_t> file = EncodeWithLibjpeg(c.fileSpace, c.progressive);
  ASSERT_EQ(AdobeTransform(file), c.transform);

  TIEBitmap native;
  TIOParamsVals np;
  np.IsNativePixelFormat = true;
  TTestProgress p;
  EXPECT_EQ(ReadJpeg(file.data(), file.size(), native, np, p.rec), kSide);
  ASSERT_FALSE(p.aborting) << p.reason;
  EXPECT_EQ(np.JPEG_ColorSpace, c.reported);
  EXPECT_EQ(np.SamplesPerPixel, 4);
  EXPECT_EQ(np.JPEG_Progressive, c.progressive);
  ASSERT_EQ(native.PixelFormat(), TIEPixelFormat::ieCMYK);
  for (int q = 0; q < 4; ++q) {
    const int x = (q & 1) * 16 + 8, y = (q >> 1) * 16 + 8;
    const TCMYK got = native.PixelCMYK(x, y), want = kInks[q];
    EXPECT_NEAR(got.c, want.c, 3) << q;
    EXPECT_NEAR(got.m, want.m, 3) << q;
    EXPECT_NEAR(got.y, want.y, 3) << q;
    EXPECT_NEAR(got.k, want.k, 3) << q;
  }

  for (const auto& [scale, side] :
       {std::pair{TIOJPEGScale::ioJPEG_FULLSIZE, kSide}, std::pair{TIOJPEGScale::ioJPEG_HALF, kSide / 2}}) {
    TIEBitmap rgb;
    TIOParamsVals rp;
    rp.JPEG_Scale = scale;
    TTestProgress p2;
    ReadJpeg(file.data(), file.size(), rgb, rp, p2.rec);
    ASSERT_FALSE(p2.aborting) << p2.reason;
    ASSERT_EQ(rgb.PixelFormat(), TIEPixelFormat::ie24RGB);
    ASSERT_EQ(rgb.Width(), side);
    for (int q = 0; q < 4; ++q) {
      const int x = (q & 1) * side / 2 + side / 4, y = (q >> 1) * side / 2 + side / 4;
      const TRGB got = rgb.Pixel24(x, y), want = kColours[q];
      EXPECT_NEAR(got.r, want.r, 4) << q << " at " << side;
      EXPECT_NEAR(got.g, want.g, 4) << q << " at " << side;
      EXPECT_NEAR(got.b, want.b, 4) << q << " at " << side;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, JpegAdobeCmykTest,
                         ::testing::Values(AdobeCase{JCS_CMYK, TIOJPEGColorspace::ioJPEG_CMYK, 0, false},
                                           AdobeCase{JCS_CMYK, TIOJPEGColorspace::ioJPEG_CMYK, 0, true},
                                           AdobeCase{JCS_YCCK, TIOJPEGColorspace::ioJPEG_YCbCrK, 2, false},
                                           AdobeCase{JCS_YCCK, TIOJPEGColorspace::ioJPEG_YCbCrK, 2, true}));

}  // namespace
}  // namespace murolux
