// Embedded colour profiles: converted to sRGB on load as ImageMagick converts
// them (fixtures and references made with ImageMagick 6.9 and libheif; see
// tests/data/LICENSES.md), or kept with the pixels and carried into the save.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <string>

#include "image/TIEBitmap.h"
#include "io/ColorProfile.h"
#include "io/TImageIO.h"
#include "tests/io/JpegPngTestSupport.h"
#include "tests/io/TempDir.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using testing::DataPath;
using testing::MaxChannelDiff;
using testing::ReadBytes;
using testing::TTempDir;

TEST(ColorProfile, DisplayP3ShowsAsImageMagickConvertsIt) {
  struct TCase {
    const char* File;
    const char* Reference;  // ImageMagick's conversion to sRGB
  } cases[] = {
      {"icc/p3.jpg", "icc/p3.jpg.srgb.png"},        // ICC profile in APP2
      {"icc/p3.png", "icc/p3.png.srgb.png"},        // iCCP chunk
      {"icc/p3-nclx.avif", "icc/p3.png.srgb.png"},  // the same pixels, P3 named by an nclx box
  };
  for (const TCase& c : cases) {
    TImageIO io, reference, kept;
    ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(DataPath(c.File)))) << c.File;
    ASSERT_TRUE(testing::Succeeded(reference.LoadFromFile(DataPath(c.Reference))));
    kept.Params().KeepInputICCProfile = true;
    ASSERT_TRUE(testing::Succeeded(kept.LoadFromFile(DataPath(c.File))));
    EXPECT_LE(MaxChannelDiff(*io.IEBitmap(), *reference.IEBitmap()), 1) << c.File;
    EXPECT_TRUE(io.Params().InputICCProfile.empty()) << c.File;  // it no longer describes the pixels
    const std::vector<std::string>& filled = io.Params().FilledFields();
    EXPECT_EQ(std::count(filled.begin(), filled.end(), "InputICCProfile"), 0) << c.File;
    EXPECT_FALSE(io.Params().InputICCDescription.empty()) << c.File;
    // Kept: the pixels as stored, far from the converted ones in this saturated photo.
    EXPECT_FALSE(kept.Params().InputICCProfile.empty()) << c.File;
    EXPECT_GT(MaxChannelDiff(*kept.IEBitmap(), *io.IEBitmap()), 10) << c.File;
  }
}

TEST(ColorProfile, KeptProfileTravelsIntoEveryFormatThatHoldsOne) {
  const std::vector<uint8_t> p3 = ReadBytes(DataPath("icc/DisplayP3.icc"));
  TImageIO source;
  source.Params().KeepInputICCProfile = true;
  ASSERT_TRUE(testing::Succeeded(source.LoadFromFile(DataPath("icc/p3.png"))));
  ASSERT_EQ(source.Params().InputICCProfile, p3);
  TTempDir dir;
  for (const char* name : {"out.jpg", "out.png", "out.webp", "out.avif"}) {
    ASSERT_TRUE(testing::Succeeded(source.SaveToFile(dir.File(name)))) << name;
    TImageIO back;
    back.Params().KeepInputICCProfile = true;
    ASSERT_TRUE(testing::Succeeded(back.LoadFromFile(dir.File(name)))) << name;
    EXPECT_EQ(back.Params().InputICCProfile, p3) << name;
  }
}

TEST(ColorProfile, ConvertedJpegIsSavedWithoutItsOldProfile) {
  TImageIO io;
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(DataPath("icc/p3.jpg"))));
  TTempDir dir;
  ASSERT_TRUE(testing::Succeeded(io.SaveToFile(dir.File("out.jpg"))));
  TImageIO back;
  back.Params().KeepInputICCProfile = true;
  ASSERT_TRUE(testing::Succeeded(back.LoadFromFile(dir.File("out.jpg"))));
  EXPECT_TRUE(back.Params().InputICCProfile.empty());
  EXPECT_LT(testing::MeanAbsDiff(*back.IEBitmap(), *io.IEBitmap()), 3.0);  // sRGB stays sRGB
}

TEST(ColorProfile, UnsuitableOrDamagedProfileLeavesThePixels) {
  TIEBitmap gray(4, 2, TIEPixelFormat::ie8g), rgb(4, 2, TIEPixelFormat::ie24RGB);
  gray.Fill(100);
  rgb.SetPixel24(3, 1, TRGB{.b = 10, .g = 100, .r = 200});
  const std::vector<uint8_t> p3 = ReadBytes(DataPath("icc/DisplayP3.icc"));
  EXPECT_FALSE(IEConvertToSRGB(gray, p3));  // an RGB profile on gray pixels
  EXPECT_EQ(gray.Pixel8(3, 1), 100);
  std::vector<uint8_t> damaged(p3.begin(), p3.begin() + 100);
  const TResult converted = IEConvertToSRGB(rgb, damaged);
  EXPECT_FALSE(converted);
  EXPECT_EQ(rgb.Pixel24(3, 1).g, 100);
  EXPECT_FALSE(converted.Message().empty());
}

// A gray profile on RGB pixels (as a CMYK one on a CMYK JPEG the reader turned
// into RGB) describes nothing here: it must not reach a writer, where PNG
// would refuse it and WebP would mislabel the colours.
TEST(ColorProfile, ProfileThatCannotDescribeThePixelsIsDropped) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(gray, nullptr, &size);
  std::vector<uint8_t> grayProfile(size);
  cmsSaveProfileToMem(gray, grayProfile.data(), &size);
  cmsCloseProfile(gray);
  cmsFreeToneCurve(curve);

  for (bool keep : {false, true}) {
    TImageIO io;
    io.IEBitmap()->Allocate(4, 2, TIEPixelFormat::ie24RGB);
    io.IEBitmap()->SetPixel24(1, 1, TRGB{.b = 10, .g = 100, .r = 200});
    io.Params().KeepInputICCProfile = keep;
    io.Params().InputICCProfile = grayProfile;
    IEApplyInputProfile(*io.IEBitmap(), io.Params());
    EXPECT_TRUE(io.Params().InputICCProfile.empty()) << keep;
    EXPECT_EQ(io.IEBitmap()->Pixel24(1, 1).g, 100) << keep;
    TTempDir dir;
    EXPECT_TRUE(testing::Succeeded(io.SaveToFile(dir.File("out.png"))));
  }
}

}  // namespace
}  // namespace murolux
