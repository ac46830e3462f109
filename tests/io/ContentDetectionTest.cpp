// Choosing the format by content when the extension is missing, unknown or
// names a format the file's first bytes do not match.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/TIEBitmap.h"
#include "io/FormatRegistry.h"
#include "io/TImageIO.h"
#include "tests/io/JpegPngTestSupport.h"
#include "tests/io/TempDir.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using testing::DataPath;
using testing::TTempDir;

TEST(ContentDetection, ExtensionDecidesOnlyWhereTheContentFits) {
  struct TCase {
    const char* Source;
    const char* Name;  // the name it is given
    // The format the load must settle on, whatever the name says.
    int32_t FileType;
    // True when the first bytes chose the format rather than the name; "hopper.JPG" and
    // "coffee.pnm" fit their content, so they stay false.
    bool ByContent;
    // The format the name alone points to; 0 where the name has no extension ("download") or one
    // no format claims ("photo.tmp"). For JPEG bytes named photo.png this is PNG while FileType is
    // JPEG.
    int32_t ExtensionType;
  } cases[] = {
      {"jpeg/hopper.jpg", "photo.png", ioFileType::JPEG, true, ioFileType::PNG},
      {"pngsuite/basn2c08.png", "download", ioFileType::PNG, true, 0},
      {"webp/lossy.webp", "photo.jpg", ioFileType::WEBP, true, ioFileType::JPEG},
      {"heif/photo.heic", "photo.tmp", ioFileType::HEIF, true, 0},
      {"heif/photo.avif", "photo.heic", ioFileType::AVIF, true, ioFileType::HEIF},
      {"photos/coffee.ppm", "coffee.pnm", ioFileType::PXM, false, ioFileType::PXM},
      {"jpeg/hopper.jpg", "hopper.JPG", ioFileType::JPEG, false, ioFileType::JPEG},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    // Each fixture is copied under the case's name, so the bytes are unchanged and only the name
    // differs.
    std::filesystem::copy_file(DataPath(c.Source), dir.File(c.Name),
                               std::filesystem::copy_options::overwrite_existing);
    TImageIO io;
    EXPECT_TRUE(testing::Succeeded(io.LoadFromFile(dir.File(c.Name)))) << c.Name;
    EXPECT_FALSE(io.IEBitmap()->IsEmpty()) << c.Name;
    EXPECT_EQ(io.Params().FileType, c.FileType) << c.Name;
    EXPECT_EQ(io.FoundByContent(), c.ByContent) << c.Name;
    EXPECT_EQ(io.ExtensionFileType(), c.ExtensionType) << c.Name;

    // The automatic load must reach the same format as LoadFromFile for every case.
    TImageIO automatic;
    EXPECT_TRUE(testing::Succeeded(automatic.LoadFromFileAuto(dir.File(c.Name))));
    EXPECT_EQ(automatic.Params().FileType, c.FileType) << c.Name;
  }
}

TEST(ContentDetection, UnknownContentFails) {
  TTempDir dir;
  // The same text is written once with an extension and once without, so both paths to failure are
  // checked.
  testing::WriteFileText(dir.File("notes.png"), "just some text, no picture\n");
  testing::WriteFileText(dir.File("notes"), "just some text, no picture\n");
  TImageIO io;
  EXPECT_TRUE(io.LoadFromFile(dir.File("notes.png")).Failed());
  EXPECT_EQ(io.Params().FileType, ioFileType::PNG);  // the format tried
  // With no extension, no format is tried from the name, so the failure must say no format
  // recognised the content.
  const TResult unnamed = io.LoadFromFile(dir.File("notes"));
  EXPECT_TRUE(unnamed.Failed());
  EXPECT_NE(unnamed.Message().find("no known format"), std::string::npos) << unnamed.Message();
}

}  // namespace
}  // namespace murolux
