// Writing a stencil set: the files, the summary, and failures that change nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "image/GccFalsePositive.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "stencil/Separations.h"
#include "stencil/StencilExport.h"
#include "tests/io/TempDir.h"
#include "tests/Succeeded.h"

// GCC 12 with the sanitizers takes a std::function inside the regex automaton
// for uninitialised where it is moved from a state just built.
MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
#include <regex>
MUROLUX_GCC_FALSE_POSITIVE_END

namespace murolux {
namespace {

using testing::ReadFileText;
using testing::TTempDir;

// White, with a dark red ring around a yellow disc and a black bar.
TSeparations Picture() {
  TIEBitmap b(60, 40, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const double r = std::hypot(x - 20.0, y - 20.0);
      TRGB c{255, 255, 255};
      if (r < 6) c = TRGB{0, 220, 240};
      else if (r < 14) c = TRGB{0, 0, 160};
      if (x >= 45 && x < 50 && y >= 5 && y < 35) c = TRGB{0, 0, 0};
      b.SetPixel24(x, y, c);
    }
  TSeparations s;
  const TResult separated = SeparateColours(b, s);
  EXPECT_TRUE(separated) << separated.Message();
  return s;
}

TEST(StencilExport, WritesThePosterTheSheetsAndTheSummary) {
  TTempDir dir;
  const std::string out = dir.File("set/inner");  // folders are created
  TStencilOptions options;
  options.Format = TStencilFormat::Both;
  std::vector<TStencilSheet> sheets;
  const TResult written = ExportStencils(Picture(), 254, 127, out, options, sheets);
  ASSERT_TRUE(written) << written.Message();
  ASSERT_EQ(sheets.size(), 4u);

  const char* names[] = {"stencil-01-FFFFFF", "stencil-02-F0DC00", "stencil-03-A00000", "stencil-04-000000"};
  for (int i = 0; i < 4; ++i) {
    const std::string svg = ReadFileText(out + "/" + names[i] + ".svg");
    // 60 pixels at 254 dpi are 6 mm; 40 at 127 dpi 8 mm.
    EXPECT_NE(svg.find("width=\"6mm\" height=\"8mm\" viewBox=\"0 0 60 40\""), std::string::npos) << svg;
    TIEBitmap mask;
    TImageIO io(&mask);
    ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(out + "/" + names[i] + ".png"))) << names[i];
    EXPECT_EQ(mask.PixelFormat(), TIEPixelFormat::ie1g);
    EXPECT_EQ(mask.Width(), 60);
    int64_t black = 0;
    for (int y = 0; y < mask.Height(); ++y)
      for (int x = 0; x < mask.Width(); ++x) black += mask.PixelBit(x, y) ? 0 : 1;
    EXPECT_EQ(black, sheets[size_t(i)].Pixels) << names[i];
  }
  // The white sheet holds the ring with its disc and the bar; the ring's sheet the disc.
  EXPECT_EQ(sheets[0].Islands, 2);
  EXPECT_EQ(sheets[1].Islands, 0);
  EXPECT_EQ(sheets[2].Islands, 1);
  EXPECT_EQ(sheets[3].Islands, 0);
  EXPECT_EQ(sheets[2].Paths, 2);  // the ring's outline and its hole
  EXPECT_EQ(sheets[0].Pixels + sheets[1].Pixels + sheets[2].Pixels + sheets[3].Pixels, 60 * 40);

  const std::string json = ReadFileText(out + "/stencils.json");
  EXPECT_EQ(json, StencilsJson(sheets, 60 * 40));
  EXPECT_NE(
      json.find("{\"colour\": \"#A00000\", \"pixels\": " + std::to_string(sheets[2].Pixels) + ", \"share\": "),
      std::string::npos)
      << json;
  EXPECT_NE(json.find("\"paths\": 2, \"islands\": 1, \"bridges\": 0}"), std::string::npos) << json;

  const std::string poster = ReadFileText(out + "/poster.svg");
  const std::regex group("<g id=\"colour-0(\\d)\" fill=\"(#[0-9A-F]{6})\">\n<title>(#[0-9A-F]{6})</title>");
  std::vector<std::string> fills;
  for (auto it = std::sregex_iterator(poster.begin(), poster.end(), group); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ((*it)[2], (*it)[3]);
    fills.push_back((*it)[2]);
  }
  EXPECT_EQ(fills, (std::vector<std::string>{"#FFFFFF", "#F0DC00", "#A00000", "#000000"}));
  EXPECT_NE(poster.find("<rect width=\"60\" height=\"40\"/>"), std::string::npos);
}

TEST(StencilExport, RegistrationMarksAreTheSameOnEverySheetAndOutsideThePicture) {
  TTempDir dir;
  TStencilOptions options;
  options.Registration = true;
  std::vector<TStencilSheet> sheets;
  ASSERT_TRUE(ExportStencils(Picture(), 300, 300, dir.Path().string(), options, sheets));
  std::string marks;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("stencil-", 0) != 0) continue;
    const std::string svg = ReadFileText(entry.path().string());
    EXPECT_NE(svg.find("viewBox=\"-18 -18 96 76\""), std::string::npos) << name;
    const size_t begin = svg.find("<g id=\"registration\"");
    ASSERT_NE(begin, std::string::npos) << name;
    const std::string own = svg.substr(begin, svg.find("</g>", begin) - begin);
    EXPECT_EQ(std::count(own.begin(), own.end(), '\n'), 9) << own;  // four marks of two outlines
    // Every mark starts beside the picture's 60 x 40 pixels, beyond a corner.
    const std::regex move("M(-?[0-9.]+) (-?[0-9.]+)");
    for (auto it = std::sregex_iterator(own.begin(), own.end(), move); it != std::sregex_iterator(); ++it) {
      const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
      EXPECT_TRUE((x < 0 || x > 60) && (y < 0 || y > 40)) << x << " " << y;
    }
    if (marks.empty()) marks = own;
    EXPECT_EQ(own, marks) << name;
  }
  EXPECT_FALSE(marks.empty());
}

TEST(StencilExport, BridgesLeaveNoIslandAndClosePixels) {
  TTempDir dir;
  TStencilOptions options;
  options.BridgeWidth = 2;
  std::vector<TStencilSheet> plain, bridged;
  ASSERT_TRUE(ExportStencils(Picture(), 300, 300, dir.File("a"), TStencilOptions{}, plain));
  ASSERT_TRUE(ExportStencils(Picture(), 300, 300, dir.File("b"), options, bridged));
  for (int i : {0, 2}) {
    EXPECT_EQ(bridged[size_t(i)].Islands, i == 0 ? 2 : 1);
    EXPECT_EQ(bridged[size_t(i)].Bridges, bridged[size_t(i)].Islands);
    EXPECT_LT(bridged[size_t(i)].Pixels, plain[size_t(i)].Pixels);
  }
  // The ring's sheet with its bridge is one outline without a hole.
  EXPECT_EQ(bridged[2].Paths, 1);
}

TEST(StencilExport, AFailureWritesNothingAndKeepsWhatWasThere) {
  TTempDir dir;
  const std::string out = dir.File("out");
  std::vector<TStencilSheet> sheets;
  ASSERT_TRUE(ExportStencils(Picture(), 300, 300, out, TStencilOptions{}, sheets));
  const std::string poster = ReadFileText(out + "/poster.svg");
  std::filesystem::remove(out + "/stencils.json");
  std::filesystem::create_directory(out + "/stencils.json");  // cannot be replaced by a file
  std::filesystem::remove(out + "/stencil-04-000000.svg");

  TStencilOptions options;
  options.Layering = TStencilLayering::Overlap;
  options.Format = TStencilFormat::Both;
  const TResult blocked = ExportStencils(Picture(), 300, 300, out, options, sheets);
  EXPECT_FALSE(blocked);
  EXPECT_NE(blocked.Message().find("stencils.json"), std::string::npos) << blocked.Message();
  EXPECT_EQ(ReadFileText(out + "/poster.svg"), poster);
  EXPECT_FALSE(std::filesystem::exists(out + "/stencil-04-000000.svg"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out)) ++entries;
  EXPECT_EQ(entries, 5);  // the poster, three sheets and the folder in the way: no PNG, no temporary file

  // A folder that cannot be made.
  const TResult uncreated = ExportStencils(Picture(), 300, 300, out + "/poster.svg/x", options, sheets);
  EXPECT_FALSE(uncreated);
  EXPECT_NE(uncreated.Message().find("cannot create"), std::string::npos) << uncreated.Message();
}

}  // namespace
}  // namespace murolux
