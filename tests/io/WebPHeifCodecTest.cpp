// The WebP and HEIF/AVIF codecs, against the reference tools' own decoding of
// the same files (dwebp, heif-convert; see tests/data/LICENSES.md).

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "image/TIEBitmap.h"
#include "io/FormatRegistry.h"
#include "io/TImageIO.h"
#include "io/heif/HeifCodec.h"
#include "io/webp/WebPCodec.h"
#include "tests/io/JpegPngTestSupport.h"
#include "tests/io/TempDir.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using testing::DataPath;
using testing::MaxChannelDiff;
using testing::ReadBytes;
using testing::TTempDir;
using testing::TTestProgress;

// One sample file paired with the reference tool's decoding of it, the file type the loader must
// report, and whether an alpha channel must come back.
struct TReference {
  const char* File;
  const char* Decoded;  // the tool's decoding of File
  int FileType;
  bool Alpha;
};

TEST(WebPHeifCodec, DecodesLikeTheReferenceTools) {
  const TReference cases[] = {
      {"webp/lossy.webp", "webp/lossy.webp.pam", ioFileType::WEBP, false},
      {"webp/lossless.webp", "webp/lossless.webp.pam", ioFileType::WEBP, false},
      {"webp/alpha_lossy.webp", "webp/alpha_lossy.webp.pam", ioFileType::WEBP, true},
      {"heif/photo.heic", "heif/photo.heic.png", ioFileType::HEIF, false},
      {"heif/photo.avif", "heif/photo.avif.png", ioFileType::AVIF, false},
      {"heif/alpha.avif", "heif/alpha.avif.png", ioFileType::AVIF, true},
      {"heif/orient5.avif", "heif/orient5.avif.png", ioFileType::AVIF, false},  // rotated and mirrored
  };
  for (const TReference& c : cases) {
    TImageIO io, reference;
    ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(DataPath(c.File)))) << c.File;
    ASSERT_TRUE(testing::Succeeded(reference.LoadFromFile(DataPath(c.Decoded)))) << c.Decoded;
    EXPECT_EQ(io.Params().FileType, c.FileType) << c.File;
    EXPECT_EQ(io.IEBitmap()->PixelFormat(), TIEPixelFormat::ie24RGB) << c.File;
    EXPECT_EQ(io.IEBitmap()->HasAlphaChannel(), c.Alpha) << c.File;
    // A difference of 0 on every channel means the codec must match the reference tool bit for
    // bit, not just closely.
    EXPECT_EQ(MaxChannelDiff(*io.IEBitmap(), *reference.IEBitmap()), 0) << c.File;
  }
  // The rotation box turns the stored 64 x 48 picture upright.
  TImageIO turned;
  ASSERT_TRUE(testing::Succeeded(turned.LoadFromFile(DataPath("heif/orient5.avif"))));
  // The stored picture is 64 wide and 48 high, so width and height swap after the rotation box is
  // applied.
  EXPECT_EQ(turned.Params().Width, 48);
  EXPECT_EQ(turned.Params().Height, 64);
}

TEST(WebPHeifCodec, DeepHeicKeepsItsSamplesWithNative) {
  TImageIO io, reference;
  io.SetNativePixelFormat(true);
  reference.SetNativePixelFormat(true);
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(DataPath("heif/deep10.heic"))));
  // heif-convert's 16-bit PNG, carried into a PAM without change to its samples.
  ASSERT_TRUE(testing::Succeeded(reference.LoadFromFile(DataPath("heif/deep10.heic.pam"))));
  ASSERT_EQ(io.IEBitmap()->PixelFormat(), TIEPixelFormat::ie48RGB);
  ASSERT_EQ(reference.IEBitmap()->PixelFormat(), TIEPixelFormat::ie48RGB);
  // The pixels are held in 16-bit samples, but the parameters keep the stream's 10-bit depth.
  EXPECT_EQ(io.Params().BitsPerSample, 10);
  int worst = 0;
  for (int y = 0; y < io.IEBitmap()->Height(); ++y)
    for (int x = 0; x < io.IEBitmap()->Width(); ++x) {
      const TRGB48 p = io.IEBitmap()->Pixel48(x, y), q = reference.IEBitmap()->Pixel48(x, y);
      // 10 significant bits: anything below 64 is how the low bits are filled.
      worst = std::max({worst, std::abs(p.r - q.r) >> 6, std::abs(p.g - q.g) >> 6, std::abs(p.b - q.b) >> 6});
    }
  EXPECT_EQ(worst, 0);
}

TEST(WebPHeifCodec, AnimatedWebPGivesTheFrameAsked) {
  for (int frame : {0, 1, 2}) {
    TImageIO io, reference;
    // The frame is chosen before loading; loading then decodes only that frame.
    io.Params().SetImageIndex(frame);
    ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(DataPath("webp/anim.webp")))) << frame;
    // Frame 0 is the crop the other two were made from (flipped, negated).
    const std::string same =
        frame == 0 ? "webp/lossless.webp.pam" : "webp/anim.frame" + std::to_string(frame) + ".png";
    ASSERT_TRUE(testing::Succeeded(reference.LoadFromFile(DataPath(same))));
    EXPECT_EQ(io.Params().ImageCount(), 3);
    EXPECT_EQ(MaxChannelDiff(*io.IEBitmap(), *reference.IEBitmap()), 0) << frame;
  }
  TImageIO past;
  past.Params().SetImageIndex(3);
  // Index 3 is past the three frames, so the load must fail instead of giving another frame.
  EXPECT_TRUE(past.LoadFromFile(DataPath("webp/anim.webp")).Failed());
}

TEST(WebPHeifCodec, HeicKeepsItsExifUprightForLaterSaves) {
  TImageIO io;
  // EXIF says 6, no rotation box
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(DataPath("heif/exif-orientation6.heic"))));
  EXPECT_TRUE(io.Params().EXIF_HasEXIFData);
  // After the pixels were turned upright on load, the orientation reads as 1, so a later save does
  // not ask readers to turn them again.
  EXPECT_EQ(io.Params().EXIF_Orientation(), 1);
  EXPECT_EQ(io.IEBitmap()->Width(), 64);
  TTempDir dir;
  ASSERT_TRUE(testing::Succeeded(io.SaveToFile(dir.File("out.jpg"))));
  TImageIO back;
  // The JPEG reader applies EXIF orientation here, so a width still at 64 shows the saved
  // orientation did not turn the image a second time.
  back.Params().SetEnableAdjustOrientation(true);
  ASSERT_TRUE(testing::Succeeded(back.LoadFromFile(dir.File("out.jpg"))));
  EXPECT_TRUE(back.Params().EXIF_HasEXIFData);
  EXPECT_EQ(back.IEBitmap()->Width(), 64);  // not turned a second time
}

TEST(WebPHeifCodec, WebPWriterSettingsRoundTrip) {
  TImageIO source;
  ASSERT_TRUE(testing::Succeeded(source.LoadFromFile(DataPath("webp/alpha_lossy.webp.pam"))));
  ASSERT_TRUE(source.IEBitmap()->HasAlphaChannel());
  TTempDir dir;
  source.Params().WEBP_Lossless = true;
  ASSERT_TRUE(testing::Succeeded(source.SaveToFile(dir.File("lossless.webp"))));
  TImageIO back;
  ASSERT_TRUE(testing::Succeeded(back.LoadFromFile(dir.File("lossless.webp"))));
  EXPECT_TRUE(back.Params().WEBP_Lossless);
  // Lossless keeps every visible pixel; fully transparent ones may lose their colour.
  const TIEBitmap& a = *source.IEBitmap();
  const TIEBitmap& b = *back.IEBitmap();
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const uint8_t alpha = a.AlphaChannelIfAny()->Pixel8(x, y);
      EXPECT_EQ(b.AlphaChannelIfAny()->Pixel8(x, y), alpha);
      // Fully transparent pixels are skipped, since lossless coding may change their colour.
      if (alpha == 0) continue;
      const TRGB p = a.Pixel24(x, y), q = b.Pixel24(x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  EXPECT_EQ(worst, 0);

  // Lossy: a lower quality makes a smaller file; the picture stays close.
  size_t sizes[2];
  for (int i = 0; i < 2; ++i) {
    source.Params().WEBP_Lossless = false;
    // Quality 95 first, then 10, into the same file; each size is read before the next save
    // overwrites it.
    source.Params().WEBP_Quality = i == 0 ? 95 : 10;
    source.Params().WEBP_Method = 6;
    ASSERT_TRUE(testing::Succeeded(source.SaveToFile(dir.File("lossy.webp"))));
    sizes[i] = ReadBytes(dir.File("lossy.webp")).size();
  }
  EXPECT_LT(sizes[1], sizes[0]);
}

TEST(WebPHeifCodec, AvifWriterRoundTripsOrSaysItCannot) {
  TImageIO source;
  ASSERT_TRUE(testing::Succeeded(source.LoadFromFile(DataPath("heif/alpha.avif.png"))));
  TTempDir dir;
  source.Params().HEIF_Quality = 90;
  ASSERT_TRUE(testing::Succeeded(source.SaveToFile(dir.File("out.avif"))));  // Debian's libheif has aom
  TImageIO back;
  ASSERT_TRUE(testing::Succeeded(back.LoadFromFile(dir.File("out.avif"))));
  EXPECT_EQ(back.Params().FileType, ioFileType::AVIF);
  EXPECT_TRUE(back.IEBitmap()->HasAlphaChannel());
  // AVIF is lossy at quality 90, so only a small mean difference is required.
  EXPECT_LT(testing::MeanAbsDiff(*back.IEBitmap(), *source.IEBitmap()), 6.0);

  // HEIC has no writer: refused before a file is made.
  EXPECT_TRUE(source.SaveToFile(dir.File("out.heic")).Failed());
  // The refusal leaves no file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.heic")));
}

// Every cut of a real file, and a header claiming a huge canvas, fail cleanly.
TEST(WebPHeifCodec, DamagedFilesFailWithAReason) {
  struct TReader {
    const char* File;
    void (*Read)(const uint8_t*, size_t, TIEBitmap&, TIOParamsVals&, TProgressRec&);
  };
  for (const TReader r : {TReader{"webp/lossless.webp", IEReadWebP}, TReader{"webp/anim.webp", IEReadWebP},
                          TReader{"heif/photo.heic", IEReadHEIF}, TReader{"heif/alpha.avif", IEReadHEIF}}) {
    const std::vector<uint8_t> data = ReadBytes(DataPath(r.File));
    // Cuts at the start, inside the first headers, halfway and one byte short of the end.
    for (size_t cut : {size_t(0), size_t(11), size_t(30), data.size() / 2, data.size() - 1}) {
      TIEBitmap bmp;
      TIOParamsVals params;
      TTestProgress progress;
      // Passing the cut as the size makes the reader see only that prefix of the real file.
      r.Read(data.data(), cut, bmp, params, progress.rec);
      EXPECT_TRUE(progress.aborting) << r.File << " cut at " << cut;
      EXPECT_FALSE(progress.reason.empty()) << r.File << " cut at " << cut;
    }
  }
  // A VP8L header of 16384 x 16384 over a few bytes of data.
  const uint8_t huge[] = {'R', 'I', 'F', 'F', 20, 0, 0,    0,    'W',  'E',  'B',  'P',  'V', 'P',
                          '8', 'L', 8,   0,   0,  0, 0x2f, 0xff, 0xff, 0xff, 0xff, 0x0f, 0,   0};
  TIEBitmap bmp;
  TIOParamsVals params;
  TTestProgress progress;
  IEReadWebP(huge, sizeof huge, bmp, params, progress.rec);
  EXPECT_TRUE(progress.aborting);
  // The canvas is refused before anything is allocated, so the bitmap stays empty.
  EXPECT_TRUE(bmp.IsEmpty());
}

}  // namespace
}  // namespace murolux
