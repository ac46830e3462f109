// The I/O front: dispatch by extension, the registry, failures and atomic saves.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/AutoAdjustDpi.h"
#include "io/FormatRegistry.h"
#include "io/TImageIO.h"
#include "layers/TLayerStack.h"
#include "tests/io/BitmapFiles.h"
#include "tests/io/TempDir.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;
using testing::ReadFileText;
using testing::TTempDir;
using testing::WriteFileText;

// Builds a 3 x 2 ie24RGB bitmap where the first channel grows by 40 per column and the second by
// 90 per row, so each pixel differs and a wrong row or column shows up.
TIEBitmap SmallRGB() {
  TIEBitmap b(3, 2, ie24RGB);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.SetPixel24(x, y, TRGB{uint8_t(x * 40), uint8_t(y * 90), 7});
  return TIEBitmap(b);
}

// The extensions a registry entry lists, as listed ("TIF;TIFF" gives TIF, TIFF).
std::vector<std::string> ListedExtensions(const TIEFileFormatInfo& f) {
  std::vector<std::string> extensions;
  // The added ';' lets the loop end the last item the same way as the others: "TIF;TIFF;" splits
  // at index 3 into TIF and at index 8 into TIFF. Empty items from ";;" are skipped.
  std::string list = f.Extensions + ";";
  for (size_t start = 0, semi; (semi = list.find(';', start)) != std::string::npos; start = semi + 1)
    if (semi != start) extensions.push_back(list.substr(start, semi - start));
  return extensions;
}

TEST(FormatRegistry, EveryCodeOnceAndNoExtensionTwice) {
  // The codes 15, 22, 23 and 29 are absent. The registry must hold exactly these 28 entries,
  // because its size is compared with this list below.
  const int32_t codes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                           16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 30, 31, 32};
  for (int32_t code : codes) EXPECT_NE(IEFileFormatByType(code), nullptr) << code;
  EXPECT_EQ(IEFileFormats().size(), std::size(codes));
  EXPECT_EQ(IEFileFormatByType(12)->FullName, "Portable Pixmap, GrayMap, BitMap");

  std::set<std::string> seen;
  for (const TIEFileFormatInfo& f : IEFileFormats())
    for (const std::string& ext : ListedExtensions(f)) {
      // insert().second is false when another entry already listed the same extension.
      EXPECT_TRUE(seen.insert(ext).second) << ext << " listed twice";
      // The lookup by the dotted extension must return this very entry, not just one with the same
      // type.
      EXPECT_EQ(IEFileFormatByExtension("." + ext), &f) << ext;
    }
  // The lookup takes the extension without a dot ("pam") and in any case (".Tiff"). An empty
  // extension finds nothing.
  EXPECT_EQ(IEFileFormatByExtension("pam")->FileType, 12);
  EXPECT_EQ(IEFileFormatByExtension(".Tiff")->FileType, 1);
  EXPECT_EQ(IEFileFormatByExtension(""), nullptr);
}

// A format claims a writer only where its codec writes: a save by any of its
// extensions succeeds exactly then, and otherwise leaves no file behind.
TEST(FormatRegistry, EveryExtensionSavesExactlyWhereTheFormatClaimsAWriter) {
  TTempDir dir;
  std::set<int32_t> writers;
  for (const TIEFileFormatInfo& f : IEFileFormats()) {
    // Collects the formats that claim a writer, so the set can be compared with the fixed list of
    // writers at the end.
    if (f.CanWrite()) writers.insert(f.FileType);
    for (const std::string& ext : ListedExtensions(f)) {
      TIEBitmap source = SmallRGB();
      TImageIO io(&source);
      const std::string name = dir.File("out." + ext);
      const TResult saved = io.SaveToFile(name);
      EXPECT_EQ(saved.Failed(), !f.CanWrite()) << ext << ": " << saved.Message();
      // A save that fails must leave no file under that name.
      EXPECT_EQ(std::filesystem::exists(name), f.CanWrite()) << ext;
    }
  }
  using namespace ioFileType;
  EXPECT_EQ(writers, (std::set<int32_t>{TIFF, GIF, JPEG, PCX, BMP, PNG, TGA, PXM, WEBP, AVIF}));
}

TEST(FormatRegistry, ExtractExtension) {
  // The extension comes back lower-cased with its dot. A dot in a directory name does not count, a
  // trailing dot gives ".", and a hidden file's whole name counts as its extension.
  const std::pair<const char*, const char*> cases[] = {
      {"photo.JPG", ".jpg"},     {"/a/b.c/photo", ""}, {"noext", ""},
      {"dir/x.tar.PPM", ".ppm"}, {"ends.", "."},       {"/abs/.hidden", ".hidden"},
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(IEExtractExtension(name), ext) << name;
}

TEST(ImageIO, DispatchByExtensionIgnoresCase) {
  TTempDir dir;
  for (const char* name : {"a.ppm", "b.PPM", "c.Pam", "d.pgm", "e.PXM"}) {
    TIEBitmap source = SmallRGB();
    TImageIO saver(&source);
    ASSERT_TRUE(testing::Succeeded(saver.SaveToFile(dir.File(name)))) << name;
    // Each of these names maps to the same PXM code 12, whatever its case.
    EXPECT_EQ(saver.Params().FileType, 12);

    TImageIO loader;
    ASSERT_TRUE(testing::Succeeded(loader.LoadFromFile(dir.File(name)))) << name;
    EXPECT_EQ(loader.Params().FileType, 12);
    EXPECT_EQ(loader.Params().FileName, dir.File(name));
    EXPECT_EQ(loader.IEBitmap()->Pixel24(2, 1), source.Pixel24(2, 1));
  }
}

TEST(ImageIO, UnknownOrUnbuiltFormatFailsAndLeavesTheTarget) {
  TTempDir dir;
  TIEBitmap target = SmallRGB();
  TImageIO io(&target);
  int finished = 0;
  io.SetOnFinishWork([&](void*) { ++finished; });

  // Content of no known format (a file of a known one opens by its content).
  for (const char* name : {"x.xyz", "x.wmf", "x"}) {
    // The same non-image content goes under each name, so only the content decides; the PPM-like
    // "P9" header is not a valid one.
    WriteFileText(dir.File(name), "P9\n1 1\n255\nabc");
    const TResult loaded = io.LoadFromFile(dir.File(name));
    EXPECT_TRUE(loaded.Failed()) << name;
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the text.
    EXPECT_EQ(loaded.Message().rfind("format not supported", 0), 0u) << loaded.Message();
    EXPECT_EQ(target.Width(), 3) << name;
  }
  EXPECT_EQ(io.LoadFromFile("HTTP://example.com/a.ppm").Message(), "loading from a URL is not supported");
  // Three failed loads plus the refused URL give 4: the finish step runs even when a load fails.
  EXPECT_EQ(finished, 4);

  // Saves: nothing is written, and no finish step runs.
  for (const char* name : {"y.xyz", "y.wmf", "y.j2k"}) {
    const TResult saved = io.SaveToFile(dir.File(name));
    EXPECT_TRUE(saved.Failed()) << name;
    EXPECT_EQ(saved.Message().rfind("format not supported", 0), 0u) << saved.Message();
  }
  // Still 4, because failed saves do not run the finish step.
  EXPECT_EQ(finished, 4);
  EXPECT_EQ(dir.EntryCount(), 3);  // only the files written above

  // A save with an empty file name reports success.
  EXPECT_TRUE(testing::Succeeded(io.SaveToFile("")));
}

TEST(ImageIO, FailedLoadStillNamesTheFormatTried) {
  TTempDir dir;
  // A 2 x 2 P6 file needs 2 * 2 * 3 = 12 bytes of pixels, but "short" gives only 5, which is the
  // count in the message.
  WriteFileText(dir.File("bad.ppm"), "P6\n2 2\n255\nshort");
  TImageIO io;
  std::vector<int> progress;
  io.SetOnProgress([&](void*, int per) { progress.push_back(per); });
  const TResult bad = io.LoadFromFile(dir.File("bad.ppm"));
  EXPECT_TRUE(bad.Failed());
  EXPECT_EQ(bad.Message(), "truncated pixel data: 12 bytes expected, 5 found");
  // The format code and the default 300 dpi are still set even though reading the pixels failed.
  EXPECT_EQ(io.Params().FileType, 12);
  EXPECT_EQ(io.Params().DpiX(), 300);
  ASSERT_FALSE(progress.empty());
  // The progress handler still gets a final 100 on a failed load.
  EXPECT_EQ(progress.back(), 100);

  const TResult missing = io.LoadFromFile(dir.File("missing.ppm"));
  EXPECT_TRUE(missing.Failed());
  // A missing file reports the system's error text.
  EXPECT_EQ(missing.Message(), "No such file or directory");
}

TEST(ImageIO, ProgressRisesToOneHundred) {
  TTempDir dir;
  // 300 rows make the reader report several steps of progress.
  TIEBitmap big(7, 300, ie8g);
  ASSERT_TRUE(testing::WriteBitmap(big, dir.File("p.pgm")));
  TImageIO io;
  std::vector<int> seen;
  io.SetOnProgress([&](void*, int per) { seen.push_back(per); });
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(dir.File("p.pgm"))));
  ASSERT_GE(seen.size(), 3u);
  // Each step must rise strictly, except the last one, which only has to be 100.
  for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
  EXPECT_EQ(seen.back(), 100);
}

TEST(ImageIO, CancelFromTheProgressHandlerStopsTheLoadOrTheSave) {
  TTempDir dir;
  TIEBitmap big(7, 300, ie8g);
  ASSERT_TRUE(testing::WriteBitmap(big, dir.File("p.pgm")));
  WriteFileText(dir.File("keep.pgm"), "precious");
  TImageIO loader, saver(&big);
  // Cancelling only in the middle, never at 0 or 100, means the operation is already running when
  // it is stopped.
  loader.SetOnProgress([&](void*, int per) {
    if (per > 0 && per < 100) loader.Cancel();
  });
  saver.SetOnProgress([&](void*, int per) {
    if (per > 0 && per < 100) saver.Cancel();
  });

  const TResult loaded = loader.LoadFromFile(dir.File("p.pgm"));
  EXPECT_TRUE(loaded.Cancelled());
  EXPECT_EQ(loaded.Message(), "");  // no failure to tell the user about
  const TResult saved = saver.SaveToFile(dir.File("keep.pgm"));
  EXPECT_TRUE(saved.Cancelled());
  // The cancelled save must not touch the existing file.
  EXPECT_EQ(ReadFileText(dir.File("keep.pgm")), "precious");
  EXPECT_EQ(dir.EntryCount(), 2);  // no temporary file left

  // A cancel holds for the call it stopped only.
  loader.SetOnProgress({});
  EXPECT_TRUE(testing::Succeeded(loader.LoadFromFile(dir.File("p.pgm"))));
}

TEST(ImageIO, FailedSaveLeavesTheExistingFileAndNoTemporary) {
  TTempDir dir;
  const std::string target = dir.File("keep.ppm");
  WriteFileText(target, "precious");
  TIEBitmap empty;  // the writer refuses it after the temporary file exists
  TImageIO io(&empty);
  EXPECT_TRUE(io.SaveToFile(target).Failed());
  EXPECT_EQ(ReadFileText(target), "precious");
  // Only keep.ppm remains, so no temporary file is left behind.
  EXPECT_EQ(dir.EntryCount(), 1);

  const TResult nowhere = io.SaveToFile(dir.File("no/such/folder/x.ppm"));
  EXPECT_TRUE(nowhere.Failed());
  // A save into a folder that does not exist reports the system's error text.
  EXPECT_EQ(nowhere.Message(), "No such file or directory");
}

TEST(ImageIO, SuccessfulSaveReplacesTheFileAndKeepsItsMode) {
  TTempDir dir;
  const std::string target = dir.File("out.ppm");
  WriteFileText(target, "old");
  // Sets the mode before the rewrite, so the check below shows the replacement kept it.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  TIEBitmap source = SmallRGB();
  ASSERT_TRUE(testing::WriteBitmap(source, target));
  EXPECT_EQ(ReadFileText(target).substr(0, 3), "P6\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.EntryCount(), 1);
}

TEST(ImageIO, BitmapReadCopiesParamsInAndOut) {
  TTempDir dir;
  // With a maximum of 65535 each sample takes two bytes, most significant first, so 0x12 0x34
  // reads as 0x1234. The "# note" line becomes a PXM comment.
  WriteFileText(dir.File("g.pgm"), "P5\n# note\n1 1\n65535\n\x12\x34");
  TIEBitmap b;
  TIOParamsVals params;
  // Asks for the file's own pixel format, so the sample stays 16-bit grey and is not converted.
  params.IsNativePixelFormat = true;
  EXPECT_TRUE(testing::ReadBitmap(b, dir.File("g.pgm"), &params));
  EXPECT_EQ(b.PixelFormat(), ie16g);
  EXPECT_EQ(b.Pixel16(0, 0), 0x1234);
  EXPECT_EQ(params.PXM_Comments, std::vector<std::string>{"note"});
  EXPECT_EQ(params.BitsPerSample, 16);
  // A missing file makes ReadBitmap return false.
  EXPECT_FALSE(testing::ReadBitmap(b, dir.File("absent.pgm")));
}

TEST(ImageIO, AspectAdjustmentSquaresThePixels) {
  // 4 x 2 at 100 x 200 dpi: the height shrinks to 1 row at 100 dpi.
  TIEBitmap wide(4, 2, ie8g);
  // Marks one pixel and its alpha, so both can be traced through the resize.
  wide.SetPixel8(3, 0, 77);
  wide.AlphaChannel()->SetPixel8(3, 0, 5);
  TIOParamsVals p;
  p.Width = 4;
  p.Height = 2;
  p.SetDpiX(100);
  p.SetDpiY(200);
  IEAdjustAspect(wide, p, false);
  EXPECT_EQ(wide.Width(), 4);
  EXPECT_EQ(wide.Height(), 1);
  EXPECT_EQ(wide.PixelFormat(), ie8g);
  EXPECT_EQ(wide.Pixel8(3, 0), 77);
  ASSERT_TRUE(wide.HasAlphaChannel());
  EXPECT_EQ(wide.AlphaChannelIfAny()->Height(), 1);
  EXPECT_EQ(wide.AlphaChannelIfAny()->Pixel8(3, 0), 5);
  // The parameters are updated to the new height and resolution as well.
  EXPECT_EQ(p.Height, 1);
  EXPECT_EQ(p.DpiY(), 100);

  // 2 x 3 (not wider than high) at 300 x 150 dpi: the width shrinks to 1, filtered to ie24RGB.
  TIEBitmap tall(2, 3, ie1g);
  // On ie1g, 1 is white, which reads back as {255, 255, 255} after the filtered conversion to
  // ie24RGB.
  tall.Fill(1);
  p.Width = 2;
  p.Height = 3;
  p.SetDpiX(300);
  p.SetDpiY(150);
  IEAdjustAspect(tall, p, true);
  EXPECT_EQ(tall.Width(), 1);
  EXPECT_EQ(tall.Height(), 3);
  EXPECT_EQ(tall.PixelFormat(), ie24RGB);
  EXPECT_EQ(tall.Pixel24(0, 1), (TRGB{255, 255, 255}));
  EXPECT_EQ(p.DpiX(), 150);

  // Equal resolutions change nothing.
  IEAdjustAspect(tall, p, false);
  EXPECT_EQ(tall.Width(), 1);
}

TEST(ImageIO, SamplePhotoLoads) {
  TImageIO io;
  // MUROLUX_TEST_DATA gives the base folder of the test data.
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(std::string(MUROLUX_TEST_DATA) + "/photos/coffee.ppm")));
  EXPECT_EQ(io.IEBitmap()->Width(), 600);
  EXPECT_EQ(io.IEBitmap()->Height(), 400);
  EXPECT_EQ(io.IEBitmap()->PixelFormat(), ie24RGB);
}

TEST(ImageIODocument, DetachingOrDestroyingTheViewLeavesAFrontOfItsOwn) {
  TImageIO io;
  {
    TLayerStack view;
    // The same check as in the document tests, here with a TLayerStack attached through
    // SetAttachedLayerStack.
    io.SetAttachedLayerStack(&view);
    EXPECT_EQ(io.IEBitmap(), view.IEBitmap());
  }
  ASSERT_NE(io.IEBitmap(), nullptr);
  EXPECT_EQ(io.AttachedLayerStack(), nullptr);
  io.IEBitmap()->Allocate(2, 2, ie8g);  // the fallback bitmap is usable
  EXPECT_EQ(io.IEBitmap()->Width(), 2);

  TLayerStack other;
  io.SetAttachedLayerStack(&other);
  io.SetAttachedLayerStack(nullptr);
  ASSERT_NE(io.IEBitmap(), nullptr);
  EXPECT_NE(io.IEBitmap(), other.IEBitmap());
}

}  // namespace
}  // namespace murolux
