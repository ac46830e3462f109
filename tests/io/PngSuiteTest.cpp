// Conformance: every PngSuite image decodes to what libpng itself gives for
// it (expanded to 8-bit RGBA, no gamma applied), and every corrupt one fails
// cleanly, also through the command line.

#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <filesystem>

#include "io/png/PngReader.h"
#include "JpegPngTestSupport.h"

namespace murolux {
namespace {

using namespace murolux::testing;
namespace fs = std::filesystem;

// Names starting with 'x' are the corrupt files. Each name must be non-empty because name[0] is
// read. Sorting gives a fixed order, since directory_iterator gives none.
std::vector<std::string> SuiteFiles(bool corrupt) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(DataPath("pngsuite"))) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".png" && (name[0] == 'x') == corrupt) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct TReference {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct TRefReader {
  const std::vector<uint8_t>* data;
  // Read offset into data, moved forward by each read callback.
  size_t pos = 0;
};

// libpng's own decode, through the simplest transforms, as the reference.
bool ReferenceDecode(const std::vector<uint8_t>& file, TReference& ref) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  TRefReader reader{&file};
  // Asking for more bytes than remain raises png_error, which jumps back to the setjmp below, so
  // ok stays false.
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t n) {
    auto* r = static_cast<TRefReader*>(png_get_io_ptr(p));
    if (r->data->size() - r->pos < n) png_error(p, "short");
    std::memcpy(out, r->data->data() + r->pos, n);
    r->pos += n;
  });
  // Deleted after the setjmp block whether decoding finished or jumped out.
  std::vector<png_bytep>* rows = new std::vector<png_bytep>;
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_read_info(png, info);
    // These transforms turn every file into 8 bits per channel: palettes and low-depth gray are
    // expanded, tRNS becomes alpha, 16 bits are cut to 8, gray becomes RGB, and files without
    // alpha get 0xFF. Each pixel is then 4 bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Makes png_read_image return deinterlaced rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    ref.width = int(png_get_image_width(png, info));
    ref.height = int(png_get_image_height(png, info));
    ref.rgba.assign(size_t(ref.width) * ref.height * 4, 0);
    for (int y = 0; y < ref.height; ++y) rows->push_back(&ref.rgba[size_t(y) * ref.width * 4]);
    png_read_image(png, rows->data());
    ok = true;
  }
  delete rows;
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

TEST(PngSuiteTest, EveryImageMatchesTheReferenceDecode) {
  const std::vector<std::string> names = SuiteFiles(false);
  // The count guards against an empty or partly copied data folder.
  ASSERT_GT(names.size(), 150u);
  for (const std::string& name : names) {
    const std::vector<uint8_t> file = ReadBytes(DataPath("pngsuite/" + name));
    TReference ref;
    ASSERT_TRUE(ReferenceDecode(file, ref)) << name;
    TIEBitmap bmp;
    TIOParamsVals params;
    TTestProgress p;
    ReadPng(file.data(), file.size(), bmp, params, p.rec);
    ASSERT_FALSE(p.aborting) << name << ": " << p.reason;
    ASSERT_EQ(bmp.Width(), ref.width) << name;
    ASSERT_EQ(bmp.Height(), ref.height) << name;
    // Only names whose characters 4..7 are "0g01" must load as 1-bit gray; every other file loads
    // as 24-bit RGB.
    EXPECT_EQ(bmp.PixelFormat(), name.substr(4, 4) == "0g01" ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB)
        << name;
    const TIEBitmap* alpha = bmp.AlphaChannelIfAny();
    int mismatches = 0;
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x) {
        const uint8_t* r = &ref.rgba[(size_t(y) * ref.width + x) * 4];
        const TRGB c = bmp.PixelRGB(x, y);
        // A missing alpha channel counts as fully opaque, like the 0xFF filler in the reference.
        const int a = alpha != nullptr ? alpha->Pixel8(x, y) : 255;
        if (c.r != r[0] || c.g != r[1] || c.b != r[2] || a != r[3]) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << name;
  }
}

// Interlaced files give the same pixels as their plain twins, alpha included.
TEST(PngSuiteTest, InterlacedFilesEqualTheirPlainTwins) {
  for (const std::string& name : SuiteFiles(false)) {
    // Character 3 marks an interlaced file; its twin has 'n' in that place. Files without a twin
    // are skipped.
    if (name.size() < 4 || name[3] != 'i') continue;
    std::string twin = name;
    twin[3] = 'n';
    if (!fs::exists(DataPath("pngsuite/" + twin))) continue;
    TIEBitmap a, b;
    TIOParamsVals pa, pb;
    TTestProgress p1, p2;
    const auto fa = ReadBytes(DataPath("pngsuite/" + name));
    const auto fb = ReadBytes(DataPath("pngsuite/" + twin));
    ReadPng(fa.data(), fa.size(), a, pa, p1.rec);
    ReadPng(fb.data(), fb.size(), b, pb, p2.rec);
    EXPECT_TRUE(pa.PNG_Interlaced);
    EXPECT_FALSE(pb.PNG_Interlaced);
    ASSERT_EQ(a.Width(), b.Width()) << name;
    EXPECT_EQ(MeanAbsDiff(a, b), 0.0) << name;
    ASSERT_EQ(a.HasAlphaChannel(), b.HasAlphaChannel()) << name;
    if (a.HasAlphaChannel()) {
      for (int y = 0; y < a.Height(); ++y) {
        // Each alpha row is compared byte by byte, one byte per pixel.
        EXPECT_EQ(std::memcmp(a.AlphaChannel()->Scanline(y), b.AlphaChannel()->Scanline(y), size_t(a.Width())), 0)
            << name << " row " << y;
      }
    }
  }
}

TEST(PngSuiteTest, CorruptFilesFailWithAReason) {
  const std::vector<std::string> names = SuiteFiles(true);
  // The count is fixed, so a missing or extra corrupt file fails the test.
  ASSERT_EQ(names.size(), 14u);
  for (const std::string& name : names) {
    const std::vector<uint8_t> file = ReadBytes(DataPath("pngsuite/" + name));
    TIEBitmap bmp;
    TIOParamsVals params;
    TTestProgress p;
    ReadPng(file.data(), file.size(), bmp, params, p.rec);
    EXPECT_TRUE(p.aborting) << name;
    EXPECT_FALSE(p.reason.empty()) << name;
  }
}

TEST(PngSuiteTest, CommandLineExitsWithTwoOnCorruptFiles) {
  for (const std::string& name : SuiteFiles(true)) {
    // Paths are single-quoted for the shell, and all output is discarded. The binary must exit
    // normally with code 2.
    const std::string cmd =
        std::string("'") + MUROLUX_BINARY + "' info '" + DataPath("pngsuite/" + name) + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), 2) << name;
  }
}

}  // namespace
}  // namespace murolux
