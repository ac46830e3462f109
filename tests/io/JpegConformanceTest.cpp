// The JPEG files of the test data: the orientation samples load upright,
// damaged files fail cleanly, and every saved fuzzer input of both readers
// is handled without a crash.

#include <gtest/gtest.h>

#include <filesystem>

#include "io/TImageIO.h"
#include "io/bmp/BmpCodec.h"
#include "io/heif/HeifCodec.h"
#include "io/jpeg/JpegCodec.h"
#include "io/png/PngCodec.h"
#include "JpegPngTestSupport.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;
namespace fs = std::filesystem;

TEST(JpegConformanceTest, OrientationSamplesLoadUpright) {
  TImageIO upright;
  // The plain sample is the reference; the orientation samples 2 to 8 must match it once turned
  // upright.
  ASSERT_TRUE(testing::Succeeded(upright.LoadFromFile(DataPath("jpeg/hopper.jpg"))));
  const TIEBitmap& reference = *upright.IEBitmap();
  for (int n = 2; n <= 8; ++n) {
    const std::string path = DataPath("jpeg/hopper_orientation_" + std::to_string(n) + ".jpg");
    TImageIO io;
    io.Params().SetEnableAdjustOrientation(true);
    ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(path)));
    // Orientations 5 to 8 swap width and height as stored, so equal width shows the turn was made;
    // the tag is then reset to 1.
    ASSERT_EQ(io.IEBitmap()->Width(), reference.Width());
    EXPECT_LT(MeanAbsDiff(*io.IEBitmap(), reference), 8.0) << n;
    EXPECT_EQ(io.Params().EXIF_Orientation(), 1);

    // Loaded without adjustment, the same file keeps its tag n and its pixels stay far from the
    // reference.
    TImageIO stored;
    ASSERT_TRUE(testing::Succeeded(stored.LoadFromFile(path)));
    EXPECT_EQ(stored.Params().EXIF_Orientation(), n);
    EXPECT_GT(MeanAbsDiff(*stored.IEBitmap(), reference), 20.0) << n;
  }
}

TEST(JpegConformanceTest, PhotoLoadsAndDamagedFileFails) {
  TImageIO photo;
  EXPECT_TRUE(testing::Succeeded(photo.LoadFromFile(DataPath("jpeg/rocket.jpg"))));
  EXPECT_EQ(photo.IEBitmap()->Width(), 640);
  EXPECT_EQ(photo.IEBitmap()->Height(), 427);

  TImageIO truncated;
  const TResult loaded = truncated.LoadFromFile(DataPath("jpeg/truncated.jpg"));
  EXPECT_TRUE(loaded.Failed());
  EXPECT_FALSE(loaded.Message().empty());
  // The file type is still reported even though the load failed.
  EXPECT_EQ(truncated.Params().FileType, 3);
}

// Inputs the fuzzers once crashed or hung on: each must now load or fail
// with a reason.
TEST(JpegConformanceTest, SavedFuzzInputsAreHandled) {
  // Each reader is called through the same signature, so one loop feeds every saved input to its
  // own codec.
  struct Reader {
    const char* folder;
    void (*read)(const uint8_t*, size_t, TIEBitmap&, TIOParamsVals&, TProgressRec&);
  };
  for (const Reader r : {Reader{"jpeg", IEReadJPEG}, Reader{"png", IEReadPNG}, Reader{"bmp", IEReadBMP},
                         Reader{"heif", IEReadHEIF}}) {
    const fs::path dir = DataPath(std::string("fuzz-regressions/") + r.folder);
    // A folder with no saved inputs is skipped; a README in a folder is not an input.
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file() || e.path().filename() == "README.md") continue;
      const std::vector<uint8_t> data = ReadBytes(e.path().string());
      // Every input goes through both the converting and the native pixel path, with orientation
      // adjustment on.
      for (bool native : {false, true}) {
        TIEBitmap bmp;
        TIOParamsVals params;
        params.IsNativePixelFormat = native;
        params.SetEnableAdjustOrientation(true);
        TTestProgress p;
        r.read(data.data(), data.size(), bmp, params, p.rec);
        EXPECT_TRUE(!p.aborting || !p.reason.empty()) << e.path();
      }
    }
  }
}

}  // namespace
}  // namespace murolux
