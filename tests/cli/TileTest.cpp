// The tile command: a poster printed across sheets as a PDF, run as a
// separate process; the pages are rendered back with pdftoppm where it is
// installed and put together again.

#ifdef MUROLUX_GUI

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "tests/Succeeded.h"
#include "tests/cli/RunMurolux.h"
#include "tiling/PosterTiling.h"

namespace murolux {
namespace {

using testing::RunMurolux;
using testing::TTempDir;

// Blocks of 25 x 25 pixels in colours that differ from their neighbours.
TRGB BlockColour(int x, int y) {
  // Blocks of 25 pixels give 4 red levels (40 to 190), 3 green levels (30 to 170) and a blue mix
  // from 30 to 229; pixel (60, 30), for example, is block (2, 1): red 140, green 100, blue (74 +
  // 91) % 200 + 30 = 195.
  const int bx = x / 25, by = y / 25;
  return TRGB{uint8_t(40 + 50 * (bx % 4)), uint8_t(30 + 70 * (by % 3)), uint8_t((bx * 37 + by * 91) % 200 + 30)};
}

// Writes a binary P6 header, then r, g, b bytes row by row, with no padding between rows.
void WriteBlocksPpm(const std::string& path, int w, int h) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TRGB c = BlockColour(x, y);
      out.put(char(c.r)).put(char(c.g)).put(char(c.b));
    }
}

// Counts each "/Type /Page" (11 characters) that is not followed by "s", so the "/Type /Pages"
// tree node is left out.
int CountPages(const std::string& pdf) {
  int pages = 0;
  for (size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; at += 11)
    if (pdf.compare(at + 11, 1, "s") != 0) ++pages;
  return pages;
}

// The shell's command -v exits with 0 only when pdftoppm is found on the PATH.
bool HavePdftoppm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

TEST(Tile, SheetsPutTogetherGiveThePoster) {
  TTempDir dir;
  const int w = 300, h = 200;
  WriteBlocksPpm(dir.File("in.ppm"), w, h);
  // With --overview the PDF holds the six sheets plus one overview page, hence the 7 pages
  // expected below; --no-convert prints the blocks unchanged.
  const auto run = RunMurolux(dir, "tile in.ppm out.pdf --no-convert --pages 3x2 --paper A4 --overview");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("3 x 2 sheets of A4 landscape"), std::string::npos) << run.Out;
  const std::string pdf = testing::ReadFileText(dir.File("out.pdf"));
  EXPECT_EQ(CountPages(pdf), 7);
  EXPECT_NE(pdf.find("/MediaBox [0 0 842.000000 595.000000]"), std::string::npos);  // A4 landscape in points
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm is not installed: pages not rendered";

  // The layout is worked out again in-process from the same picture size and 3x2 page count, to
  // know where each sheet's image, margin and overlap fall on the rendered pages.
  TTilingRequest request;
  request.PictureWidth = w;
  request.PictureHeight = h;
  request.Size = {TPosterSize::Pages, 0, 3, 2};
  const TTilingLayout layout = LayOutPoster(request);
  ASSERT_EQ(layout.SheetCount(), 6);
  constexpr int dpi = 30;
  // At 30 dpi one rendered dot is 25.4 / 30 ≈ 0.847 mm.
  const double mmPerDot = 25.4 / dpi;
  // -f 2 skips the overview page, so pdftoppm writes page-2.ppm to page-7.ppm, one per sheet,
  // which the loop below loads into indexes 0 to 5.
  ASSERT_EQ(std::system(("cd '" + dir.Path().string() + "' && pdftoppm -r 30 -f 2 out.pdf page").c_str()), 0);

  std::vector<TIEBitmap> pages(6);
  for (int i = 0; i < 6; ++i) {
    TImageIO io(&pages[i]);
    const std::string page = dir.File("page-" + std::to_string(i + 2) + ".ppm");
    ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(page))) << "page " << i + 2;
  }
  // Every dot inside a sheet's image area (one dot in from its edges) against
  // the picture pixel under its centre.
  double error = 0;
  long dots = 0;
  for (const TSheet& s : layout.Sheets) {
    // Sheets follow row by row, so row 1, column 2 of the 3-column layout is page index 5.
    const TIEBitmap& page = pages[s.Row * layout.Columns + s.Column];
    // First dot past the margin plus one more, to stay off the anti-aliased edge; with a 10 mm
    // margin, ceil(10 / 0.847) = 12 and x0 = 13.
    const int x0 = int(std::ceil(layout.Margin / mmPerDot)) + 1, y0 = x0;
    const int x1 = int((layout.Margin + s.ImageWidth) / mmPerDot) - 1;
    const int y1 = int((layout.Margin + s.ImageHeight) / mmPerDot) - 1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // The dot centre in millimetres from the image edge on the sheet, shifted by where this
        // column starts in the poster and divided by the millimetres per picture pixel, gives the
        // picture column the dot should show.
        const double px =
            (layout.ColumnStart(s.Column) + (x + 0.5) * mmPerDot - layout.Margin) / layout.MillimetresPerPixel;
        const double py =
            (layout.RowStart(s.Row) + (y + 0.5) * mmPerDot - layout.Margin) / layout.MillimetresPerPixel;
        // Clamping keeps a dot whose centre falls just past the last row or column inside the
        // picture.
        const TRGB want = BlockColour(std::min(int(px), w - 1), std::min(int(py), h - 1));
        const TRGB got = page.Pixel24(x, y);
        error += std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b);
        dots += 3;
      }
  }
  // The mean absolute difference per channel must stay under 3 levels.
  EXPECT_LT(error / dots, 3.0);

  // Neighbours print the same picture on their shared strip.
  const int strip = int(layout.Overlap / mmPerDot) - 2;
  const TIEBitmap &left = pages[0], &right = pages[1];
  // On the left sheet the shared strip begins one overlap before the printable width ends; on the
  // right sheet it begins at its margin.
  const int leftStart = int(std::ceil((layout.Margin + layout.PrintableWidth - layout.Overlap) / mmPerDot)) + 1;
  const int rightStart = int(std::ceil(layout.Margin / mmPerDot)) + 1;
  double stripError = 0;
  for (int y = rightStart; y < int((layout.Margin + layout.PrintableHeight) / mmPerDot) - 1; ++y)
    for (int i = 0; i < strip; ++i) {
      const TRGB a = left.Pixel24(leftStart + i, y), b = right.Pixel24(rightStart + i, y);
      stripError += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
  // The divisor is about the number of channel values compared over the strip's rows, so the limit
  // is a mean difference of 8 levels per channel.
  EXPECT_LT(stripError / (3.0 * strip * (layout.PrintableHeight / mmPerDot - 2)), 8.0);
}

TEST(Tile, BadRequestsAndUnwritableFiles) {
  TTempDir dir;
  WriteBlocksPpm(dir.File("in.ppm"), 40, 30);
  // Each case gives the arguments, the exit code expected and a fragment the error text must hold:
  // bad options give 1, an unreadable input 2 and an unwritable output 3.
  const struct {
    const char* Args;
    int ExitCode;
    const char* Message;
  } cases[] = {
      {"in.ppm out.pdf --paper A9", 1, "--paper"},
      {"in.ppm out.pdf --width 120", 1, "--width"},
      {"in.ppm out.pdf --pages 0x2", 1, "--pages"},
      {"in.ppm out.pdf --margin 80mm", 1, "--margin"},
      {"in.ppm out.pdf --orientation sideways", 1, "--orientation"},
      {"in.ppm out.pdf --colours 40", 1, "--colours"},
      {"in.ppm out.pdf --pages 21x20", 1, "420 sheets"},
      {"missing.ppm out.pdf", 2, "cannot read"},
      {"in.ppm no/such/folder/out.pdf", 3, "cannot write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const auto run = RunMurolux(dir, std::string("tile ") + c.Args + " --no-convert");
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  }
  // After every failure above the folder still holds only in.ppm.
  EXPECT_EQ(dir.EntryCount(), 1);  // only in.ppm: no partial PDF anywhere

  // A failed write leaves an existing file as it was.
  testing::WriteFileText(dir.File("keep.pdf"), "old");
  // 500 sheets is refused as a bad request (exit 1), like the 420-sheet case, and keep.pdf must
  // still read "old".
  EXPECT_EQ(RunMurolux(dir, "tile in.ppm keep.pdf --pages 500x1 --no-convert").ExitCode, 1);
  EXPECT_EQ(testing::ReadFileText(dir.File("keep.pdf")), "old");
}

TEST(Tile, ConvertsAPhotoFirstAndWarnsWhenItIsTooSmall) {
  TTempDir dir;
  // Without --no-convert the photo is first reduced to 4 colours before it is tiled.
  const auto run =
      RunMurolux(dir, "tile '" MUROLUX_TEST_DATA "/photos/coffee.png' out.pdf --width 120cm --colours 4 --marks");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // 600 pixels over 120 cm: 12.7 dpi.
  EXPECT_NE(run.Err.find("only 13 dpi"), std::string::npos) << run.Err;
  EXPECT_GT(CountPages(testing::ReadFileText(dir.File("out.pdf"))), 4);
}

}  // namespace
}  // namespace murolux

#else  // MUROLUX_GUI

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/RunMurolux.h"

namespace murolux {
namespace {

using testing::RunMurolux;
using testing::TTempDir;

// Without the GUI there is no PDF to draw: the command says so and fails,
// and --help tells before anyone tries.
TEST(Tile, NeedsTheGuiBuild) {
  TTempDir dir;
  const auto run = RunMurolux(dir, "tile in.ppm out.pdf");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("tile needs the GUI build"), std::string::npos) << run.Err;
  const auto help = RunMurolux(dir, "--help");
  EXPECT_NE(help.Out.find("needs the GUI build"), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace murolux

#endif  // MUROLUX_GUI
