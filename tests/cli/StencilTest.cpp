// murolux stencil, run as a separate process: options, failures, and the
// sheets measured against their masks and against the potrace program.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "image/GccFalsePositive.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "tests/cli/RunMurolux.h"
#include "tests/stencil/StencilFixtures.h"
#include "tests/Succeeded.h"

// GCC 12 with the sanitizers takes a std::function inside the regex automaton
// for uninitialised where it is moved from a state just built.
MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
#include <regex>
MUROLUX_GCC_FALSE_POSITIVE_END

namespace murolux {
namespace {

using testing::RunMurolux;
using testing::TTempDir;

// Read at 600 x 400: the poster is rendered at that size and compared pixel by pixel with the
// conversion.
const std::string kPhoto = MUROLUX_TEST_DATA "/photos/coffee.png";

// Asks the shell's command -v, which succeeds only when the program can be found.
bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool Load(const std::string& file, TIEBitmap& into) {
  TImageIO io(&into);
  return bool(io.LoadFromFile(file));
}

// A sheet's PNG: black is cut.
TBitMask MaskOf(const TIEBitmap& png) {
  // Only the red channel is tested, which is enough for black-and-white sheets: below 128 counts
  // as cut.
  TBitMask mask(png.Width(), png.Height());
  for (int y = 0; y < png.Height(); ++y)
    for (int x = 0; x < png.Width(); ++x)
      if (png.PixelRGB(x, y).r < 128) mask.Set(x, y);
  return mask;
}

// The SVG drawn at one pixel per viewBox unit, on white unless transparent.
bool Render(const std::string& svg, int w, int h, const std::string& png, bool onWhite = true) {
  // -w and -h fix the output size to the mask's, so one viewBox unit lands on one pixel.
  const std::string command = "rsvg-convert -w " + std::to_string(w) + " -h " + std::to_string(h) +
                              (onWhite ? " -b white" : "") + " -o '" + png + "' '" + svg + "'";
  return std::system(command.c_str()) == 0;
}

// Both masks must have a's size. Two empty masks count as a perfect match, 1.0; 30 shared pixels
// out of 40 covered by either give 0.75.
double IntersectionOverUnion(const TBitMask& a, const TBitMask& b) {
  int64_t both = 0, either = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      both += a.Get(x, y) && b.Get(x, y);
      either += a.Get(x, y) || b.Get(x, y);
    }
  return either ? double(both) / double(either) : 1.0;
}

// How the rendered SVG covers the mask.
double RenderedIoU(const std::string& svg, const TBitMask& mask, const std::string& scratch) {
  TIEBitmap drawn;
  // -1 on a failed render or load, which fails every threshold it is compared against.
  if (!Render(svg, mask.Width(), mask.Height(), scratch) || !Load(scratch, drawn)) return -1;
  return IntersectionOverUnion(mask, MaskOf(drawn));
}

// Only files named stencil-* with the given extension; the set sorts them by path.
std::vector<std::string> SheetNames(const std::string& dir, const std::string& extension) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == extension && e.path().stem().string().rfind("stencil-", 0) == 0)
      names.insert(e.path().string());
  return {names.begin(), names.end()};
}

// "islands" and "bridges" of every sheet in stencils.json.
std::vector<std::pair<int, int>> IslandsAndBridges(const std::string& json) {
  std::vector<std::pair<int, int>> sheets;
  // Depends on the writer's exact spacing, with "islands" directly followed by "bridges"; each
  // match is one sheet, in file order.
  const std::regex entry("\"islands\": (\\d+), \"bridges\": (\\d+)");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it)
    sheets.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  return sheets;
}

// Every message must follow the "murolux: stencil: " prefix, and the output folder must never be
// created.
TEST(CliStencil, BadOptionsAreUsageErrorsNamingTheOption) {
  TTempDir dir;
  const std::string io = "stencil '" + kPhoto + "' out ";
  struct TCase {
    std::string Args, Message;
  } cases[] = {
      {io + "--colours 17", "--colours needs an integer from 3 to 16"},
      {io + "--smoothing -1", "--smoothing needs an integer from 0 to 16"},
      {io + "--min-area x", "--min-area needs an integer from 0 to 1000000"},
      {io + "--bridges 0", "--bridges needs an integer from 1 to 100"},
      {io + "--layering both", "--layering takes one of exact, overlap"},
      {io + "--format pdf", "--format takes one of svg, png, both"},
      {io + "--corner-threshold 2", "--corner-threshold needs a number from 0 to 1.3334"},
      {io + "--curve-tolerance", "--curve-tolerance needs a number from 0 to 10"},
      {io + "--speck-size -3", "--speck-size needs an integer from 0 to 1000000"},
      {io + "--contrast 256", "--contrast needs an integer from 0 to 255"},
      {io + "--outline", "unknown option '--outline'"},
  };
  for (const TCase& c : cases) {
    const auto r = RunMurolux(dir, c.Args);
    EXPECT_EQ(r.ExitCode, 1) << c.Args;
    EXPECT_NE(r.Err.find("murolux: stencil: " + c.Message), std::string::npos) << c.Args << "\n" << r.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
}

TEST(CliStencil, AnUnwritableFolderExits3AndLeavesNoSheets) {
  TTempDir dir;
  testing::WriteFileText(dir.File("file"), "x");
  // "file" is a regular file, so a folder cannot be created under it and the run exits with 3.
  auto r = RunMurolux(dir, "stencil '" + kPhoto + "' file/out");
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_NE(r.Err.find("cannot create 'file/out'"), std::string::npos) << r.Err;

  // A folder in the way of stencils.json makes that write fail.
  std::filesystem::create_directories(dir.File("out/stencils.json"));  // a folder where a file must go
  r = RunMurolux(dir, "stencil '" + kPhoto + "' out --format both");
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_NE(r.Err.find("stencils.json"), std::string::npos) << r.Err;
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.File("out"))) ++entries;
  // The only entry left is the blocking folder: no sheet from the failed run remains.
  EXPECT_EQ(entries, 1);
}

TEST(CliStencil, SheetsAreAsFaithfulAsThePotraceProgramAndThePosterIsTheConversion) {
  if (!Installed("rsvg-convert") || !Installed("potrace")) GTEST_SKIP() << "needs rsvg-convert and potrace";
  TTempDir dir;
  const std::string options = " --colours 5 --smoothing 4";
  ASSERT_EQ(RunMurolux(dir, "stencil '" + kPhoto + "' out --format both" + options).ExitCode, 0);
  ASSERT_EQ(RunMurolux(dir, "convert '" + kPhoto + "' converted.png" + options).ExitCode, 0);

  const std::vector<std::string> sheets = SheetNames(dir.File("out"), ".png");
  // One sheet per colour of --colours 5.
  ASSERT_EQ(sheets.size(), 5u);
  for (const std::string& png : sheets) {
    TIEBitmap maskImage;
    ASSERT_TRUE(Load(png, maskImage)) << png;
    const TBitMask mask = MaskOf(maskImage);
    {
      // The writer lives in its own block so it is gone before potrace reads mask.pbm.
      TImageIO pbm(&maskImage);
      ASSERT_TRUE(testing::Succeeded(pbm.SaveToFile(dir.File("mask.pbm"))));
    }
    ASSERT_EQ(
        std::system(("potrace -s -o '" + dir.File("potrace.svg") + "' '" + dir.File("mask.pbm") + "'").c_str()),
        0);
    const double theirs = RenderedIoU(dir.File("potrace.svg"), mask, dir.File("drawn.png"));
    // Our SVG sits beside its PNG with the same stem.
    const double ours = RenderedIoU(png.substr(0, png.size() - 4) + ".svg", mask, dir.File("drawn.png"));
    EXPECT_GT(theirs, 0.9) << png;
    // Ours may trail potrace's overlap by at most 0.005.
    EXPECT_GE(ours, theirs - 0.005) << png;
  }

  TIEBitmap converted, poster;
  ASSERT_TRUE(Load(dir.File("converted.png"), converted));
  // Rendered without a background, so any unpainted pixel shows up as alpha below 255.
  ASSERT_TRUE(Render(dir.File("out/poster.svg"), 600, 400, dir.File("poster.png"), false));
  ASSERT_TRUE(Load(dir.File("poster.png"), poster));
  std::set<uint32_t> palette;
  auto key = [](TRGB c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; };
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) palette.insert(key(converted.PixelRGB(x, y)));
  // The conversion must use exactly the five colours the stencil sheets were made from.
  ASSERT_EQ(palette.size(), 5u);
  int64_t same = 0, unpainted = 0;
  TIEBitmap* alpha = poster.HasAlphaChannel() ? poster.AlphaChannel() : nullptr;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) {
      if (alpha && alpha->Pixel8(x, y) != 255) ++unpainted;
      // The palette colour the drawn pixel is nearest to.
      const TRGB p = poster.PixelRGB(x, y);
      // Nearest palette colour by squared RGB distance; the strict comparison keeps the lower key
      // on a tie.
      uint32_t nearest = 0;
      int best = INT32_MAX;
      for (uint32_t c : palette) {
        const int dr = int(c >> 16) - p.r, dg = int((c >> 8) & 255) - p.g, db = int(c & 255) - p.b;
        if (dr * dr + dg * dg + db * db < best) {
          best = dr * dr + dg * dg + db * db;
          nearest = c;
        }
      }
      same += nearest == key(converted.PixelRGB(x, y));
    }
  EXPECT_EQ(unpainted, 0);
  // At least 98.5% of the 240000 pixels must take the same palette colour in both.
  EXPECT_GE(double(same) / (600 * 400), 0.985);
}

// Every island counted on a sheet must have been bridged, and after bridging no sheet may contain
// a loose island.
TEST(CliStencil, BridgesLeaveNoIslandOnAnySheet) {
  TTempDir dir;
  ASSERT_EQ(
      RunMurolux(dir, "stencil '" + kPhoto + "' out --colours 6 --smoothing 2 --bridges 2 --format png").ExitCode,
      0);
  const auto counts = IslandsAndBridges(testing::ReadFileText(dir.File("out/stencils.json")));
  ASSERT_EQ(counts.size(), 6u);
  int islands = 0;
  for (const auto& [before, bridges] : counts) {
    EXPECT_EQ(bridges, before);
    islands += before;
  }
  // More than ten islands overall, so bridging is actually exercised.
  EXPECT_GT(islands, 10);
  for (const std::string& png : SheetNames(dir.File("out"), ".png")) {
    TIEBitmap sheet;
    ASSERT_TRUE(Load(png, sheet));
    EXPECT_EQ(testing::LooseIslands(MaskOf(sheet), 2), 0) << png;
  }
}

// A black O on white, 48 pixels square, as dir/o.png.
void WriteLetterO(const TTempDir& dir) {
  TIEBitmap letter(48, 48, TIEPixelFormat::ie24RGB);
  const TBitMask o = testing::LetterO(48, 9, 17);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) letter.SetPixel24(x, y, o.Get(x, y) ? TRGB{0, 0, 0} : TRGB{255, 255, 255});
  TImageIO io(&letter);
  ASSERT_TRUE(testing::Succeeded(io.SaveToFile(dir.File("o.png"))));
}

// Two colours give two sheets; the black one, file 02 with colour 000000, holds the O's centre as
// its single island, which stays attached only when bridges are asked for.
TEST(CliStencil, TheLetterOKeepsItsCentreOnlyWithBridges) {
  TTempDir dir;
  WriteLetterO(dir);
  for (const bool bridged : {false, true}) {
    const std::string out = bridged ? "bridged" : "plain";
    ASSERT_EQ(RunMurolux(dir, "stencil o.png " + out + " --layering exact --format both" +
                                  std::string(bridged ? " --bridges 2" : ""))
                  .ExitCode,
              0);
    const auto counts = IslandsAndBridges(testing::ReadFileText(dir.File(out + "/stencils.json")));
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1], std::make_pair(1, bridged ? 1 : 0)) << out;  // the black sheet: the O's centre
    TIEBitmap sheet;
    ASSERT_TRUE(Load(dir.File(out + "/stencil-02-000000.png"), sheet));
    // PieceAt marks visited pixels here, one per pixel of the 48 x 48 sheet.
    std::vector<char> seen(48 * 48, 0);
    // The piece that contains the centre pixel (24, 24) must be large and held exactly when
    // bridged.
    const testing::TPiece centre = testing::PieceAt(MaskOf(sheet), 24, 24, seen);
    EXPECT_EQ(centre.Held, bridged) << out;
    EXPECT_GT(centre.Pixels, 200) << out;
  }
}

TEST(CliStencil, TracingOptionsReachPotrace) {
  TTempDir dir;
  WriteLetterO(dir);
  // The black sheet's outline of the O under each setting.
  auto trace = [&](const std::string& options) {
    // Each call overwrites the same output folder.
    EXPECT_EQ(RunMurolux(dir, "stencil o.png out " + options).ExitCode, 0) << options;
    const std::string svg = testing::ReadFileText(dir.File("out/stencil-02-000000.svg"));
    // Starts at the first group, so letters in the SVG's header are not counted as path commands.
    return svg.substr(svg.find("<g fill"));
  };
  auto count = [](const std::string& text, char c) { return std::count(text.begin(), text.end(), c); };
  const std::string plain = trace("");
  // Two moves: the O's outer and inner outlines.
  EXPECT_EQ(count(plain, 'M'), 2);
  EXPECT_GT(count(plain, 'C'), 0);
  // A corner threshold of 0 makes every vertex a corner, so no curves remain.
  EXPECT_EQ(count(trace("--corner-threshold 0"), 'C'), 0);  // only corners
  // Without curve optimisation the outline needs more curve segments.
  EXPECT_GT(count(trace("--no-curve-optimisation"), 'C'), count(plain, 'C'));
  // With a speck size of 2000 both outlines fall under the limit and are dropped.
  EXPECT_EQ(count(trace("--speck-size 2000"), 'M'), 0);  // both outlines are specks now
}

}  // namespace
}  // namespace murolux
