// murolux on multi-page TIFF files: info reports the pages, copy --page picks one.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/RunMurolux.h"

namespace murolux {
namespace {

using testing::ReadFileText;
using testing::RunMurolux;
using testing::TRunResult;
using testing::TTempDir;

// Single quotes keep the data path as one word on the command line that RunMurolux runs, even if
// the path holds spaces.
const std::string kTwoPages = std::string("'") + MUROLUX_TEST_DATA + "/tiff/multipage_gray.tif'";

TEST(CliTiff, InfoReportsThePages) {
  TTempDir dir;
  TRunResult r = RunMurolux(dir, "info " + kTwoPages);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The info output is matched as text, so each key, its quoting and the single space after the
  // colon must stay exactly as printed.
  EXPECT_NE(r.Out.find("\"format\": \"TIFF Bitmap\""), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\"image_count\": 2"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\"TIFF_Compression\": \"ioTIFF_UNCOMPRESSED\""), std::string::npos) << r.Out;
}

TEST(CliTiff, CopyPicksThePage) {
  TTempDir dir;
  // Without --page the copy takes the first image, so p0 must equal q0 while page 1 must differ
  // from both.
  ASSERT_EQ(RunMurolux(dir, "copy " + kTwoPages + " p0.pgm").ExitCode, 0);
  ASSERT_EQ(RunMurolux(dir, "copy --page 1 " + kTwoPages + " p1.pgm").ExitCode, 0);
  ASSERT_EQ(RunMurolux(dir, "copy --page 0 " + kTwoPages + " q0.pgm").ExitCode, 0);
  EXPECT_EQ(ReadFileText(dir.File("p0.pgm")), ReadFileText(dir.File("q0.pgm")));
  EXPECT_NE(ReadFileText(dir.File("p0.pgm")), ReadFileText(dir.File("p1.pgm")));

  // The file holds images 0 and 1 only, so asking for 2 is a read failure with exit code 2.
  TRunResult missing = RunMurolux(dir, "copy --page 2 " + kTwoPages + " p2.pgm");
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_NE(missing.Err.find("no image 2"), std::string::npos) << missing.Err;
  // A page that is not a number and a trailing --page with no value are usage errors, exit code 1.
  EXPECT_EQ(RunMurolux(dir, "copy --page x " + kTwoPages + " p.pgm").ExitCode, 1);
  EXPECT_EQ(RunMurolux(dir, "copy " + kTwoPages + " p.pgm --page").ExitCode, 1);
}

}  // namespace
}  // namespace murolux
