// PCX and TGA through the command line: a copy into each format loads back
// with the same pixels, and info shows the fields the readers filled.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/RunMurolux.h"

namespace murolux {
namespace {

using testing::ReadFileText;
using testing::RunMurolux;
using testing::TRunResult;
using testing::TTempDir;
using testing::WriteFileText;

// The round trip PPM to TGA to PCX to PPM must return the original bytes, black and mid gray
// included, so neither format may change 8-bit RGB samples.
TEST(Cli, PcxAndTgaCopiesKeepThePixelsAndReportTheirFields) {
  TTempDir dir;
  const std::string ppm =
      std::string("P6\n3 2\n255\n") +
      std::string("\x01\x02\x03\xff\x00\x80\x10\x20\x30\x00\x00\x00\xfe\xfd\xfc\x7f\x7f\x7f", 18);
  WriteFileText(dir.File("in.ppm"), ppm);
  ASSERT_EQ(RunMurolux(dir, "copy in.ppm a.tga").ExitCode, 0);
  ASSERT_EQ(RunMurolux(dir, "copy a.tga b.pcx").ExitCode, 0);
  ASSERT_EQ(RunMurolux(dir, "copy b.pcx back.ppm").ExitCode, 0);
  EXPECT_EQ(ReadFileText(dir.File("back.ppm")), ppm);

  struct TCase {
    const char* File;
    std::vector<const char*> Members;
  } cases[] = {
      {"a.tga",
       {R"("format": "Targa Bitmap",)", R"("TGA_Compressed": true,)", R"("TGA_Gamma": 2.2,)",
        R"("TGA_GrayLevel": false)"}},
      {"b.pcx",
       {R"("format": "PaintBrush",)", R"("bits_per_sample": 8,)", R"("samples_per_pixel": 3,)",
        R"("PCX_Version": 5,)", R"("PCX_Compression": "ioPCX_RLE")"}},
  };
  // Info on each intermediate file must show the fields its reader filled: a compressed TGA with
  // gamma 2.2, and a version 5 RLE PCX with three 8-bit samples.
  for (const TCase& c : cases) {
    const TRunResult r = RunMurolux(dir, std::string("info ") + c.File);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    for (const char* member : c.Members)
      EXPECT_NE(r.Out.find(member), std::string::npos) << member << "\n" << r.Out;
  }
}

}  // namespace
}  // namespace murolux
