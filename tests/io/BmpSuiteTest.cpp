// Conformance with BMP files we did not write: Jason Summers' BMP Suite (good
// files must match the author's reference images, bad ones must fail),
// image-rs's header-variant files against image-rs's decodes, and Pillow's
// loose files against Pillow 9.4's decodes. Colours and alpha are compared
// exactly, with transparency kept.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "JpegPngTestSupport.h"
#include "io/bmp/BmpCodec.h"
#include "io/png/PngReader.h"

namespace murolux {
namespace {

using namespace murolux::testing;
namespace fs = std::filesystem;

struct TDecoded {
  bool ok = false;
  std::string reason;
  TIEBitmap bitmap;
};

void Decode(const std::string& path, TDecoded& out, bool keepAlpha = true) {
  const std::vector<uint8_t> file = ReadBytes(path);
  TIOParamsVals params;
  params.BMP_HandleTransparency = keepAlpha;
  TTestProgress p;
  IEReadBMP(file.data(), file.size(), out.bitmap, params, p.rec);
  out.ok = !p.aborting;
  out.reason = p.reason;
}

// True when every alpha value of the bitmap is 0.
bool Invisible(const TIEBitmap& bitmap) {
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  if (alpha == nullptr) return false;
  for (int y = 0; y < alpha->Height(); ++y)
    for (int x = 0; x < alpha->Width(); ++x)
      if (alpha->Pixel8(x, y) != 0) return false;
  return true;
}

// The largest difference of a channel (alpha included) from the reference PNG;
// fully transparent pixels compare by alpha only. -1 when the sizes differ.
// Where the reference's alpha is 0 everywhere we show the picture, as for
// 32-bit files whose fourth bytes are all 0, so only colours compare.
int MaxDifference(const TIEBitmap& got, const std::string& referencePath) {
  const std::vector<uint8_t> file = ReadBytes(referencePath);
  TIEBitmap ref;
  TIOParamsVals params;
  TTestProgress p;
  ReadPng(file.data(), file.size(), ref, params, p.rec);
  if (p.aborting) ADD_FAILURE() << referencePath << ": " << p.reason;
  if (ref.Width() != got.Width() || ref.Height() != got.Height()) return -1;
  const bool withAlpha = !Invisible(ref);
  const TIEBitmap* refAlpha = withAlpha ? ref.AlphaChannelIfAny() : nullptr;
  const TIEBitmap* gotAlpha = withAlpha ? got.AlphaChannelIfAny() : nullptr;
  int worst = 0;
  for (int y = 0; y < ref.Height(); ++y)
    for (int x = 0; x < ref.Width(); ++x) {
      const int ra = refAlpha != nullptr ? refAlpha->Pixel8(x, y) : 255;
      const int ga = gotAlpha != nullptr ? gotAlpha->Pixel8(x, y) : 255;
      worst = std::max(worst, std::abs(ra - ga));
      if (ra == 0) continue;
      const TRGB a = ref.PixelRGB(x, y), b = got.PixelRGB(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  return worst;
}

struct TSuiteEntry {
  std::string file;                     // relative to the suite folder
  std::vector<std::string> references;  // any one may match; empty: none
};

std::vector<TSuiteEntry> BmpSuiteMap() {
  std::ifstream in(DataPath("bmp/bmpsuite/reference-map.tsv"));
  std::vector<TSuiteEntry> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    TSuiteEntry e{line.substr(0, tab), {}};
    std::stringstream refs(line.substr(tab + 1));
    std::string r;
    while (std::getline(refs, r, '|'))
      if (r != "-") e.references.push_back(r);
    entries.push_back(e);
  }
  return entries;
}

// Questionable files with channels wider or narrower than 8 bits have
// references that round them in more than one way; they must come close.
constexpr int kQuestionableTolerance = 4;

bool MatchesAny(const TIEBitmap& got, const TSuiteEntry& e, int tolerance) {
  for (const std::string& r : e.references) {
    const int d = MaxDifference(got, DataPath("bmp/bmpsuite/" + r));
    if (d >= 0 && d <= tolerance) return true;
  }
  return false;
}

// Good files decode and match; questionable ones decode to a reference or
// fail; bad ones fail with a reason.
TEST(BmpSuiteTest, EveryFileMeetsItsFoldersRule) {
  const std::vector<TSuiteEntry> entries = BmpSuiteMap();
  ASSERT_FALSE(entries.empty());
  for (const TSuiteEntry& e : entries) {
    TDecoded d;
    Decode(DataPath("bmp/bmpsuite/" + e.file), d);
    switch (e.file[0]) {
      case 'g':
        ASSERT_TRUE(d.ok) << e.file << ": " << d.reason;
        EXPECT_TRUE(MatchesAny(d.bitmap, e, 0)) << e.file;
        break;
      case 'q':
        // rgb24prof2's reference is its pixels converted from its ICC profile,
        // which we keep as stored.
        if (!d.ok) {
          EXPECT_FALSE(d.reason.empty()) << e.file;
        } else if (!e.references.empty() && e.file != "q/rgb24prof2.bmp") {
          EXPECT_TRUE(MatchesAny(d.bitmap, e, kQuestionableTolerance)) << e.file;
        }
        break;
      case 'b':
        EXPECT_FALSE(d.ok) << e.file;
        EXPECT_FALSE(d.reason.empty()) << e.file;
        break;
      default:
        break;  // related formats: only must not crash
    }
  }
}

// The suite's own worked checks, as a user opens the files (transparency
// off): an alpha mask keeps its alpha, the unmasked fourth byte of 32-bit
// pixels does not count.
TEST(BmpSuiteTest, DefaultLoadKeepsDeclaredAlphaAndOneBitImagesBilevel) {
  TDecoded rgba, fake, wb, colour;
  Decode(DataPath("bmp/bmpsuite/q/rgba32-1.bmp"), rgba, false);
  Decode(DataPath("bmp/bmpsuite/q/rgb32fakealpha.bmp"), fake, false);
  Decode(DataPath("bmp/bmpsuite/g/pal1wb.bmp"), wb, false);
  Decode(DataPath("bmp/bmpsuite/g/pal1bg.bmp"), colour, false);
  ASSERT_TRUE(rgba.ok && fake.ok && wb.ok && colour.ok);
  EXPECT_TRUE(rgba.bitmap.HasAlphaChannel());
  EXPECT_EQ(MaxDifference(rgba.bitmap, DataPath("bmp/bmpsuite/html/rgba32.png")), 0);
  EXPECT_FALSE(fake.bitmap.HasAlphaChannel());
  EXPECT_EQ(wb.bitmap.PixelFormat(), TIEPixelFormat::ie1g);
  EXPECT_EQ(MaxDifference(wb.bitmap, DataPath("bmp/bmpsuite/html/pal1.png")), 0);
  EXPECT_EQ(colour.bitmap.PixelFormat(), TIEPixelFormat::ie24RGB);
}

std::vector<std::string> BmpFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(DataPath(folder)))
    if (e.path().extension() == ".bmp") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Files that image-rs copied from the BMP Suite follow the suite's folder rule
// (pal8badindex is bad there, so it fails).
TEST(BmpSuiteTest, ImageRsFilesMatchTheirReferencesAndBadOnesFail) {
  for (const std::string& name : BmpFiles("bmp/image-rs/images")) {
    const std::string ref = DataPath("bmp/image-rs/reference/" + name + ".png");
    TDecoded d;
    Decode(DataPath("bmp/image-rs/images/" + name), d);
    if (!fs::exists(ref)) continue;  // no reference: only must not crash
    const bool questionable = fs::exists(DataPath("bmp/bmpsuite/q/" + name));
    if (name == "pal8badindex.bmp" || (questionable && !d.ok)) {
      EXPECT_FALSE(d.ok || d.reason.empty()) << name;
      continue;
    }
    ASSERT_TRUE(d.ok) << name << ": " << d.reason;
    EXPECT_LE(MaxDifference(d.bitmap, ref), questionable ? kQuestionableTolerance : 0) << name;
  }
  for (const std::string& name : BmpFiles("bmp/image-rs/images/lenient")) {
    TDecoded d;
    Decode(DataPath("bmp/image-rs/images/lenient/" + name), d);
  }
  for (const std::string& name : BmpFiles("bmp/image-rs/bad")) {
    TDecoded d;
    Decode(DataPath("bmp/image-rs/bad/" + name), d);
    EXPECT_FALSE(d.ok) << name;
  }
}

// Files ImageMagick writes by default, opened as a user does, against
// Pillow 9.4's decodes: RLE8 rows of odd width padded with a run past their
// end, and a V5 header whose alpha mask declares an alpha channel.
TEST(BmpSuiteTest, ImageMagickFilesMatchPillowsDecode) {
  for (const std::string& name : BmpFiles("bmp/imagemagick")) {
    TDecoded d;
    Decode(DataPath("bmp/imagemagick/" + name), d, false);
    ASSERT_TRUE(d.ok) << name << ": " << d.reason;
    EXPECT_EQ(MaxDifference(d.bitmap, DataPath("bmp/imagemagick/" + name + ".pillow.png")), 0) << name;
  }
}

TEST(BmpSuiteTest, PillowFilesMatchPillowsDecode) {
  for (const std::string& name : BmpFiles("bmp/pillow")) {
    const std::string ref = DataPath("bmp/pillow/" + name + ".pillow.png");
    TDecoded d;
    Decode(DataPath("bmp/pillow/" + name), d);
    // Pillow refuses l2rgb_read too; mmap_error uses colours beyond its
    // table, which the BMP Suite counts as bad.
    if (!fs::exists(ref) || name == "mmap_error.bmp") {
      EXPECT_FALSE(d.ok) << name;
      continue;
    }
    ASSERT_TRUE(d.ok) << name << ": " << d.reason;
    EXPECT_EQ(MaxDifference(d.bitmap, ref), 0) << name;
  }
}

TEST(BmpSuiteTest, CommandLineRefusesBadFilesWithExitTwo) {
  for (const std::string& name : BmpFiles("bmp/bmpsuite/b")) {
    const std::string out = ::testing::TempDir() + "bmp_cli_err.txt";
    const std::string cmd = std::string("'") + MUROLUX_BINARY + "' info '" + DataPath("bmp/bmpsuite/b/" + name) +
                            "' >/dev/null 2>'" + out + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), 2) << name;
    std::ifstream err(out);
    const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_EQ(message.rfind("murolux: cannot read", 0), 0u) << name << ": " << message;
  }
}

}  // namespace
}  // namespace murolux
