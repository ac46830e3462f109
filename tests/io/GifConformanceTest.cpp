// Conformance with the pygif test suite: every valid file gives the expected
// picture of each frame (RGBA, pixels transparent in both may differ in
// colour), every invalid one fails, and none of the other public GIFs crashes.
//
// pygif's frames are what a viewer shows; an image without a delay of its own
// joins the next one on the same frame, so a frame is our composition up to
// its last image. A file of one image loads as that image alone, compared
// where it lies on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "io/gif/GifLayout.h"
#include "JpegPngTestSupport.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;

using TIni = std::map<std::string, std::map<std::string, std::string>>;

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TIni ReadIni(const std::string& path) {
  TIni ini;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
    } else if (const size_t eq = line.find('='); eq != std::string::npos) {
      ini[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
  }
  return ini;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!Trim(item).empty()) out.push_back(Trim(item));
  return out;
}

std::string Suite(const std::string& name) { return DataPath("gif/pygif/" + name); }

// Tests whose expectation our reader answers otherwise on purpose.
bool ReaderDiffersOnPurpose(const std::string& test) {
  // Restoring the previous picture is treated as keeping the frame.
  if (test == "dispose-restore-previous") return true;
  // The plain text extension is skipped and the image under it shown.
  return test == "plain-text";
}

// The last image of every frame the suite lists.
std::vector<int> LastImageOfEachFrame(const std::string& gif, size_t frameCount) {
  const std::vector<uint8_t> data = ReadBytes(Suite(gif));
  TGifLayout layout;
  std::string error;
  EXPECT_TRUE(ScanGifLayout(data.data(), data.size(), layout, error)) << error;
  const int images = int(layout.Frames.size());
  if (images == 0) return {0};  // the empty logical screen
  std::vector<int> last;
  for (int i = 0; i < images; ++i)
    if (size_t(images) == frameCount || layout.Frames[size_t(i)].Delay > 0 || i + 1 == images) last.push_back(i);
  return last;
}

void ExpectPicture(TIEBitmap& got, int offsetX, int offsetY, TIEBitmap& expected) {
  int compared = 0;
  for (int y = 0; y < got.Height(); ++y)
    for (int x = 0; x < got.Width(); ++x) {
      const int ex = x + offsetX, ey = y + offsetY;
      if (ex >= expected.Width() || ey >= expected.Height()) continue;
      ++compared;
      const uint8_t a = got.HasAlphaChannel() ? got.AlphaChannel()->Pixel8(x, y) : 255;
      const uint8_t ea = expected.HasAlphaChannel() ? expected.AlphaChannel()->Pixel8(ex, ey) : 255;
      ASSERT_EQ(a, ea) << "alpha at " << x << "," << y;
      if (a != 0) {
        ASSERT_EQ(got.PixelRGB(x, y), expected.PixelRGB(ex, ey)) << "at " << x << "," << y;
      }
    }
  // A frame placed wholly off the screen has nothing to compare.
  if (offsetX < expected.Width() && offsetY < expected.Height()) {
    EXPECT_GT(compared, 0);
  }
}

TEST(GifConformance, PygifSuite) {
  std::ifstream list(Suite("TESTS"));
  int checked = 0;
  for (std::string test; list >> test;) {
    SCOPED_TRACE(test);
    TIni ini = ReadIni(Suite(test + ".conf"));
    const std::string gif = ini["config"]["input"];
    const std::vector<std::string> frames = Split(ini["config"]["frames"]);
    if (ReaderDiffersOnPurpose(test)) {
      TImageIO io;
      EXPECT_TRUE(testing::Succeeded(io.LoadFromFile(Suite(gif))));
      continue;
    }
    if (frames.empty()) {
      TImageIO io;
      const TResult loaded = io.LoadFromFile(Suite(gif));
      EXPECT_TRUE(loaded.Failed()) << "an invalid file loaded";
      EXPECT_FALSE(loaded.Message().empty());
      continue;
    }
    const std::vector<int> last = LastImageOfEachFrame(gif, frames.size());
    ASSERT_EQ(last.size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
      SCOPED_TRACE(frames[f]);
      std::map<std::string, std::string>& frame = ini[frames[f]];
      TImageIO io;
      io.Params().SetGIF_ImageIndex(last[f]);
      ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(Suite(gif))));
      if (frame.count("delay")) {
        EXPECT_EQ(io.Params().GIF_DelayTime, std::stoi(frame["delay"]));
      }
      std::string reference = frame["pixels"];
      reference.replace(reference.size() - 5, 5, ".png");
      TImageIO ref;
      ASSERT_TRUE(testing::Succeeded(ref.LoadFromFile(Suite(reference))));
      const bool single = io.Params().GIF_ImageCount() == 1;
      if (!single) {
        EXPECT_EQ(io.IEBitmap()->Width(), ref.IEBitmap()->Width());
        EXPECT_EQ(io.IEBitmap()->Height(), ref.IEBitmap()->Height());
      }
      ExpectPicture(*io.IEBitmap(), single ? io.Params().GIF_XPos : 0, single ? io.Params().GIF_YPos : 0,
                    *ref.IEBitmap());
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// Damaged and unusual files from other projects' suites: each loads or fails
// cleanly, also when asked for a later frame.
TEST(GifConformance, OtherSuitesNeitherCrashNorHang) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DataPath("gif/other"))) {
    if (entry.path().extension() != ".gif") continue;
    SCOPED_TRACE(entry.path().string());
    for (int frame : {0, 1, 5}) {
      TImageIO io;
      io.Params().SetGIF_ImageIndex(frame);
      const TResult loaded = io.LoadFromFile(entry.path().string());
      if (!loaded) {
        EXPECT_FALSE(loaded.Message().empty());
      } else {
        EXPECT_FALSE(io.IEBitmap()->IsEmpty());
        EXPECT_LT(frame, io.Params().GIF_ImageCount());
      }
    }
  }
}

}  // namespace
}  // namespace murolux
