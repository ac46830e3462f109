// The convert and edit commands, run as a separate process.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"
#include "proc/PosterConversion.h"
#include "tests/io/BitmapFiles.h"
#include "tests/io/TempDir.h"
#include "tests/proc/ProcTestImages.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using testing::TTempDir;

// The tests below rely on this photograph being 600 x 400: a quarter turn must give a 400 x 600
// header, and a crop at x 700 or a selection at x 600 must fall outside it.
const std::string kPhoto = MUROLUX_TEST_DATA "/photos/coffee.ppm";

// Returns the file's bytes unchanged, so whole outputs can be compared byte for byte; a file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TResult {
  int ExitCode = -1;
  std::string Err;
};

// Unlike the shared helper in RunMurolux.h, this one does not change directory, so every path in
// args must already be absolute, for example from dir.File. The exit code is -1 when the process
// did not exit normally.
TResult RunMurolux(const TTempDir& dir, const std::string& args) {
  const std::string err = dir.File(".stderr");
  const std::string command = "'" MUROLUX_BINARY "' " + args + " >/dev/null 2>'" + err + "'";
  const int status = std::system(command.c_str());
  return TResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err)};
}

// Each rejected value must exit with 1 and print the option's accepted range; a missing value, as
// in the bare --colours case, gets the same message as an out-of-range one.
TEST(CliConvertEdit, BadValuesAreUsageErrorsNamingTheOptionAndItsRange) {
  TTempDir dir;
  // The quoted input and output paths that every case below starts with.
  const std::string io = "'" + kPhoto + "' '" + dir.File("out.ppm") + "' ";
  struct TCase {
    std::string Args, Message;
  } cases[] = {
      {"convert " + io + "--colours 2", "--colours needs an integer from 3 to 16"},
      {"convert " + io + "--colours 17", "--colours needs an integer from 3 to 16"},
      {"convert " + io + "--smoothing 4.5", "--smoothing needs an integer from 0 to 16"},
      {"convert " + io + "--contrast 256", "--contrast needs an integer from 0 to 255"},
      {"convert " + io + "--randomize -1", "--randomize needs an integer from 0 to 4294967295"},
      {"convert " + io + "--colours", "--colours needs an integer from 3 to 16"},
      {"edit " + io + "blur=x", "blur=R needs a radius from 0 to 1000"},
      {"edit " + io + "colours=0", "colours=N needs an integer from 1 to 1024"},
      {"edit " + io + "hsl=400,0,0", "hsl=H,S,L needs H from -360 to 360"},
      {"edit " + io + "rotate=nan", "rotate=ANGLE[:aa] needs an angle"},
      {"edit " + io + "flip=d", "flip= takes h or v"},
      {"edit " + io + "gray=1", "unknown operation"},
      {"edit " + io + "resize=0x5", "resize=WxH[:FILTER] needs W and H from 1 to 65535"},
      {"edit " + io + "resize=5x5:sharp", "resize=WxH[:FILTER] needs"},
      {"edit " + io + "canvas=5", "canvas=WxH[:ANCHOR] needs"},
      {"edit " + io + "canvas=5x5:middle", "canvas=WxH[:ANCHOR] needs"},
      {"edit " + io + "crop=0,0,0,5", "crop=X,Y,W,H needs"},
      {"edit " + io + "crop=700,0,5,5", "crop: the rectangle is not inside the image"},
      {"edit " + io + "select=1,2,3", "select=X,Y,W,H needs"},
      {"edit " + io + "select=600,0,5,5", "select: the rectangle is not inside the image"},
  };
  for (const TCase& c : cases) {
    const TResult r = RunMurolux(dir, c.Args);
    EXPECT_EQ(r.ExitCode, 1) << c.Args;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Args << "\n" << r.Err;
  }
  // Checked once after all cases: no rejected command may have written the output file, even
  // partly.
  EXPECT_FALSE(std::ifstream(dir.File("out.ppm")).good());
}

// The same seed must give byte-identical files, while another seed, or no seed at all, must give
// different ones.
TEST(CliConvertEdit, RandomizeIsDeterministicPerSeed) {
  TTempDir dir;
  auto convert = [&](const std::string& out, const std::string& extra) {
    return RunMurolux(dir, "convert '" + kPhoto + "' '" + dir.File(out) +
                               "' --colours 5 --smoothing 2 --contrast 90 " + extra)
        .ExitCode;
  };
  ASSERT_EQ(convert("a.ppm", "--randomize 7"), 0);
  ASSERT_EQ(convert("b.ppm", "--randomize 7"), 0);
  ASSERT_EQ(convert("c.ppm", "--randomize 8"), 0);
  ASSERT_EQ(convert("plain.ppm", ""), 0);
  const std::string a = ReadFile(dir.File("a.ppm"));
  // More bytes than 600 x 400 RGB samples, so a full-size P6 image with its header was written.
  EXPECT_GT(a.size(), 600u * 400u * 3u);
  EXPECT_EQ(a, ReadFile(dir.File("b.ppm")));
  EXPECT_NE(a, ReadFile(dir.File("c.ppm")));
  EXPECT_NE(a, ReadFile(dir.File("plain.ppm")));
}

// The poster from the command line must match, pixel for pixel, the same conversion run in process
// on a TDocument and flattened onto white.
TEST(CliConvertEdit, ConvertWritesTheDocumentsFlattenedPoster) {
  // The photograph hidden under its opaque copy, and (not enhanced, so its
  // alpha channel stays) one whose copy lets it show through.
  struct TCase {
    std::string Photo;
    bool AutoEnhance;
  };
  // The PNG case runs without --auto-enhance so that its alpha channel survives the conversion.
  for (const TCase& c : {TCase{kPhoto, true}, TCase{MUROLUX_TEST_DATA "/pngsuite/basn6a08.png", false}}) {
    const std::string& photo = c.Photo;
    TTempDir dir;
    ASSERT_EQ(RunMurolux(dir, "convert '" + photo + "' '" + dir.File("poster.ppm") +
                                  "' --colours 6 --smoothing 4 --contrast 128" +
                                  (c.AutoEnhance ? " --auto-enhance" : ""))
                  .ExitCode,
              0);
    TIEBitmap written;
    ASSERT_TRUE(testing::ReadBitmap(written, dir.File("poster.ppm")));

    TDocument view;
    TImageIO input(view.IEBitmap());
    ASSERT_TRUE(testing::Succeeded(input.LoadFromFile(photo)));
    // The same colours, smoothing, contrast and enhance values that the command line was given.
    StartConversion(view.Proc(), TPosterOptions{6, 4, 128, c.AutoEnhance});
    // With auto-enhance the photograph's layer 0 is hidden under its opaque copy; without it,
    // layer 0 stays in the drawing and shows through the copy's transparency.
    ASSERT_EQ(view.LayerHiddenInDrawing(0), c.AutoEnhance) << photo;
    TIEBitmap flat;
    FlattenOntoWhite(view, flat);
    EXPECT_TRUE(testing::SamePixels(written, flat)) << photo;
  }
}

TEST(CliConvertEdit, ConvertAndEditKeepThePhotosResolution) {
  TTempDir dir;
  const std::string photo = MUROLUX_TEST_DATA "/photos/dpi150.png";
  ASSERT_EQ(RunMurolux(dir, "convert '" + photo + "' '" + dir.File("poster.png") + "'").ExitCode, 0);
  ASSERT_EQ(RunMurolux(dir, "edit '" + photo + "' '" + dir.File("edited.png") + "' invert").ExitCode, 0);
  for (const char* out : {"poster.png", "edited.png"}) {
    const std::string info = dir.File("info.json");
    // The info command's JSON is sent to a file and searched for both resolution fields.
    ASSERT_EQ(std::system(("'" MUROLUX_BINARY "' info '" + dir.File(out) + "' >'" + info + "'").c_str()), 0);
    const std::string json = ReadFile(info);
    EXPECT_NE(json.find("\"dpi_x\": 150"), std::string::npos) << out << json;
    EXPECT_NE(json.find("\"dpi_y\": 150"), std::string::npos) << out << json;
  }
}

TEST(CliConvertEdit, EditAppliesOperationsInOrder) {
  TTempDir dir;
  const std::string in = "'" + kPhoto + "' ";
  // Two horizontal flips and a full turn give the photograph back.
  ASSERT_EQ(RunMurolux(dir, "edit " + in + "'" + dir.File("same.ppm") + "' flip=h rotate=360 flip=h").ExitCode, 0);
  // Two horizontal flips and a full turn must reproduce the source file exactly, header included.
  EXPECT_EQ(ReadFile(dir.File("same.ppm")), ReadFile(kPhoto));
  ASSERT_EQ(RunMurolux(dir, "edit " + in + "'" + dir.File("turned.ppm") + "' rotate=90").ExitCode, 0);
  // A quarter turn swaps the sides: 600 x 400 becomes "400 600".
  EXPECT_EQ(ReadFile(dir.File("turned.ppm")).substr(0, 11), "P6\n400 600\n");
  ASSERT_EQ(RunMurolux(dir, "edit " + in + "'" + dir.File("bw.pbm") + "' blur=1.5 bw=ordered").ExitCode, 0);
  // A .pbm output gives a P4 bilevel file at the photograph's size after blur and dithering.
  EXPECT_EQ(ReadFile(dir.File("bw.pbm")).substr(0, 11), "P4\n600 400\n");
}

// A P6 file of 4 x 3 pixels, each with its own colour.
std::string SmallPicture() {
  // The header is 11 bytes, which the substr(11) below strips off.
  std::string ppm = "P6\n4 3\n255\n";
  // Channels are r = 10 + 60x, g = 20 + 80y and b = 5 + 10x + y, so pixel (3, 2) is 190, 180, 37
  // and no two pixels are alike.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) ppm += {char(10 + 60 * x), char(20 + 80 * y), char(5 + 10 * x + y)};
  return ppm;
}

TEST(CliConvertEdit, EditSizeCanvasCropGrayInvertAndSelectGiveExactPixels) {
  TTempDir dir;
  const std::string in = dir.File("in.ppm");
  std::ofstream(in, std::ios::binary) << SmallPicture();
  const std::string src = SmallPicture().substr(11);
  // Reads channel c of pixel (x, y) from the raw 4-pixel-wide rows.
  auto px = [&](int x, int y, int c) { return uint8_t(src[size_t((y * 4 + x) * 3 + c)]); };
  // Integer weights 21, 71 and 8 over 100, truncated: pixel (0, 0) = 10, 20, 5 gives (210 + 1420 +
  // 40) / 100 = 16.
  auto gray = [&](int x, int y) {
    // GrayOf's weights, as the core computes the level.
    return char((px(x, y, 0) * 21 + px(x, y, 1) * 71 + px(x, y, 2) * 8) / 100);
  };
  std::string grayAll, invertBox, cropped, canvas, resized;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      grayAll += std::string(3, gray(x, y));
      // The selection 1,1,2,1 covers pixels (1, 1) and (2, 1) only.
      const bool inBox = x >= 1 && x <= 2 && y == 1;
      for (int c = 0; c < 3; ++c) {
        // Inverted through the mask's mix, v = 10 gives 10 + (235 * 255 >> 8) = 10 + 234 = 244,
        // one step short of the exact 245.
        const int v = px(x, y, c);
        // A fully selected pixel takes the result through the mask's mix: within one step.
        invertBox += char(inBox ? v + (((255 - 2 * v) * 255) >> 8) : v);
      }
    }
  // crop=2,1,2,2 keeps columns 2 to 3 of rows 1 to 2.
  for (int y = 1; y < 3; ++y)
    for (int x = 2; x < 4; ++x)
      for (int c = 0; c < 3; ++c) cropped += char(px(x, y, c));
  // Anchored bottom-right on a 6 x 4 canvas, the picture leaves two white columns on the left and
  // one white row on top.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 3; ++c) canvas += x >= 2 && y >= 1 ? char(px(x - 2, y - 1, c)) : char(255);
  // Nearest-neighbour doubling: each output pixel repeats source pixel (x / 2, y / 2).
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) resized += char(px(x / 2, y / 2, c));

  struct TCase {
    std::string Ops, Header, Pixels;
  } cases[] = {
      {"gray", "P6\n4 3\n255\n", grayAll},
      {"select=1,1,2,1 invert", "P6\n4 3\n255\n", invertBox},
      {"crop=2,1,2,2", "P6\n2 2\n255\n", cropped},
      {"canvas=6x4:br", "P6\n6 4\n255\n", canvas},
      {"resize=8x6:nearest", "P6\n8 6\n255\n", resized},
  };
  // Each case overwrites the same out.ppm, and the whole file, header included, must match.
  for (const TCase& c : cases) {
    const std::string out = dir.File("out.ppm");
    ASSERT_EQ(RunMurolux(dir, "edit '" + in + "' '" + out + "' " + c.Ops).ExitCode, 0) << c.Ops;
    EXPECT_EQ(ReadFile(out), c.Header + c.Pixels) << c.Ops;
  }
}

}  // namespace
}  // namespace murolux
