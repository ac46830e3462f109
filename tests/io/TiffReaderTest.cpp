// The TIFF reader against libtiff's reference decodings, against itself over
// many encodings of one image, over damaged files, and over small built
// files that show each structural fault it must refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "JpegPngTestSupport.h"
#include "TiffTestBuilder.h"
#include "io/png/PngCodec.h"
#include "io/pnm/PNMCodec.h"
#include "io/tiff/TiffCodec.h"
#include "io/tiff/TiffFax.h"

namespace murolux {
namespace {

using namespace murolux::testing;
namespace fs = std::filesystem;

struct TLoad {
  TIEBitmap bitmap;
  TIOParamsVals params;
  TTestProgress progress;
  bool ok() const { return !progress.aborting; }
};

// Sets the pixel-format choice and the page index on the parameters before the read, because the
// reader takes both from them; index 0 is the first directory in the chain.
void LoadTiffBytes(const std::vector<uint8_t>& data, TLoad& load, bool native = false, int index = 0) {
  load.params.IsNativePixelFormat = native;
  load.params.SetImageIndex(index);
  IEReadTIFF(data.data(), data.size(), load.bitmap, load.params, load.progress.rec);
}

// Prefixes the path only through DataPath, so callers pass paths relative to the test data root,
// such as "tiff/seq/...".
void LoadTiff(const std::string& relative, TLoad& load, bool native = false, int index = 0) {
  LoadTiffBytes(ReadBytes(DataPath(relative)), load, native, index);
}

// Same format, size and pixels (padding bits of bilevel rows excluded).
::testing::AssertionResult SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  // Compares the format and size first, so the row loop below can read every row of b with a's
  // width and bit count without running past its rows.
  if (a.PixelFormat() != b.PixelFormat() || a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "format or size differ: " << a.Width() << "x" << a.Height() << " vs "
                                         << b.Width() << "x" << b.Height();
  // Bits of real pixel data in one row; a 5-pixel bilevel row gives 5, so the loop below compares
  // no whole bytes and only the mask check runs.
  const int bits = a.Width() * a.BitCount();
  for (int y = 0; y < a.Height(); ++y) {
    const uint8_t* p = a.Scanline(y);
    const uint8_t* q = b.Scanline(y);
    for (int i = 0; i < bits / 8; ++i)
      if (p[i] != q[i]) return ::testing::AssertionFailure() << "row " << y << " byte " << i << " differs";
    if (bits % 8 != 0) {
      // Keeps the top bits % 8 bits of the last byte, because bilevel pixels fill each byte from
      // its high bit: for 5 bits, 0xFF00 >> 5 is 0x07F8, and the cast to uint8_t leaves 0xF8.
      const uint8_t mask = uint8_t(0xFF00 >> (bits % 8));
      if ((p[bits / 8] & mask) != (q[bits / 8] & mask))
        return ::testing::AssertionFailure() << "row " << y << " last bits differ";
    }
  }
  return ::testing::AssertionSuccess();
}

// Each case decodes one TIFF and the PNM that libtiff made from it, then requires the same pixel
// format, size and bytes.
TEST(TiffConformance, DecodesAsLibtiffReferenceFiles) {
  const struct {
    const char* tiff;
    const char* reference;
    bool native;
    TIEPixelFormat format;
  } cases[] = {
      {"libtiff/rgb-3c-8b.tiff", "libtiff/rgb-3c-8b.ppm", false, TIEPixelFormat::ie24RGB},
      {"libtiff/rgb-3c-16b.tiff", "libtiff/rgb-3c-16b.ppm", true, TIEPixelFormat::ie48RGB},
      {"libtiff/minisblack-1c-8b.tiff", "libtiff/minisblack-1c-8b.pgm", true, TIEPixelFormat::ie8g},
      {"libtiff/miniswhite-1c-1b.tiff", "libtiff/miniswhite-1c-1b.pbm", false, TIEPixelFormat::ie1g},
      // 16-bit RGB in separate planes, in full and cut to 8 bits.
      {"depth/flower-rgb-planar-16.tif", "depth/flower-rgb-planar-16.ppm", true, TIEPixelFormat::ie48RGB},
      {"depth/flower-rgb-planar-16.tif", "depth/flower-rgb-planar-16.ppm", false, TIEPixelFormat::ie24RGB},
      // BigTIFF: offsets as shorts, longs and 64-bit longs, little- and big-endian.
      {"bigtiff/BigTIFF.tif", "bigtiff/BigTIFF.ppm", false, TIEPixelFormat::ie24RGB},
      {"bigtiff/BigTIFFLong.tif", "bigtiff/BigTIFF.ppm", false, TIEPixelFormat::ie24RGB},
      {"bigtiff/BigTIFFMotorola.tif", "bigtiff/BigTIFF.ppm", false, TIEPixelFormat::ie24RGB},
      {"pillow/hopper_bigtiff.tif", "pillow/hopper.ppm", false, TIEPixelFormat::ie24RGB},
      {"seq/seq-3c-16b-bigtiff-1b40ca6e.tiff", "seq/seq-3c-16b-bigtiff-1b40ca6e.ppm", true,
       TIEPixelFormat::ie48RGB},
      // Compressions through liblzma and libwebp: LZMA, lossy WebP in a strip and
      // in tiles cut by the image's edge, lossless WebP with alpha.
      {"pillow/hopper_lzma.tif", "pillow/hopper.ppm", false, TIEPixelFormat::ie24RGB},
      {"pillow/hopper_webp.tif", "pillow/hopper_webp.ppm", false, TIEPixelFormat::ie24RGB},
      {"libtiff/webp_lossless_rgba_alpha_fully_opaque.tif", "libtiff/webp_lossless_rgba_alpha_fully_opaque.pam",
       false, TIEPixelFormat::ie24RGB},
      {"compression/flower-webp-tiles.tif", "compression/flower-webp-tiles.ppm", false, TIEPixelFormat::ie24RGB},
  };
  // SCOPED_TRACE labels every failure with the TIFF name, because the same reference file serves
  // several cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tiff);
    TLoad tiff;
    LoadTiff(std::string("tiff/") + c.tiff, tiff, c.native);
    ASSERT_TRUE(tiff.ok()) << tiff.progress.reason;
    EXPECT_EQ(tiff.bitmap.PixelFormat(), c.format);

    TLoad ref;
    // The reference is read with the same native flag as the TIFF, so a 16-bit PPM is cut to 8
    // bits exactly when the TIFF is; both loads of the planar flower then meet their own
    // reference.
    ref.params.IsNativePixelFormat = c.native;
    const std::vector<uint8_t> pnm = ReadBytes(DataPath(std::string("tiff/") + c.reference));
    IEReadPNM(pnm.data(), pnm.size(), ref.bitmap, ref.params, ref.progress.rec);
    ASSERT_TRUE(ref.ok());
    EXPECT_TRUE(SamePixels(tiff.bitmap, ref.bitmap));
  }
}

// Files written by libtiff from one image: big-endian, LZW (with and
// without predictor), Deflate, PackBits, several strips and tiles.
TEST(TiffConformance, EncodingsOfOneImageDecodeAlike) {
  // Every file in a group holds the same picture, so each member is compared with the group's
  // first file rather than with a stored reference.
  const std::vector<std::vector<const char*>> groups = {
      {"seq-1c-8b-bigendian-20f3db0c", "seq-1c-8b-deflate-20f3db0c", "seq-1c-8b-lzw-20f3db0c",
       "seq-1c-8b-lzw-hpredict-20f3db0c", "seq-1c-8b-multistrip-20f3db0c", "seq-1c-8b-packbits-20f3db0c",
       "seq-1c-8b-tiled-20f3db0c", "seq-1c-8b-tiled-deflate-20f3db0c", "seq-1c-8b-tiled-lzw-20f3db0c",
       "seq-1c-8b-bigtiff-20f3db0c", "seq-1c-8b-tiled-bigtiff-20f3db0c"},
      {"seq-1c-16b-bigendian-68f373a0", "seq-1c-16b-deflate-68f373a0", "seq-1c-16b-lzw-68f373a0",
       "seq-1c-16b-multistrip-68f373a0", "seq-1c-16b-tiled-68f373a0"},
      {"seq-3c-8b-bigendian-8743c999", "seq-3c-8b-lzw-8743c999", "seq-3c-8b-multistrip-8743c999",
       "seq-3c-8b-tiled-8743c999"},
      {"seq-1c-1b-71f6a21a", "seq-1c-1b-fax3-71f6a21a", "seq-1c-1b-fax3-fillbits-71f6a21a",
       "seq-1c-1b-fax3-lsb-71f6a21a"},
  };
  for (const auto& group : groups) {
    TLoad first;
    // All members load native so that 16-bit samples keep their full depth and a difference in the
    // low byte is still caught.
    LoadTiff(std::string("tiff/seq/") + group[0] + ".tiff", first, true);
    ASSERT_TRUE(first.ok()) << group[0] << ": " << first.progress.reason;
    for (size_t i = 1; i < group.size(); ++i) {
      SCOPED_TRACE(group[i]);
      TLoad other;
      LoadTiff(std::string("tiff/seq/") + group[i] + ".tiff", other, true);
      ASSERT_TRUE(other.ok()) << other.progress.reason;
      EXPECT_TRUE(SamePixels(first.bitmap, other.bitmap));
    }
  }
  // The old least-significant-bit-first LZW, and a writer that fills the
  // code table before its Clear, decode as the same picture.
  TLoad compat, late;
  // Neither file is compared with a reference; the test only requires that the two LZW variants
  // give one picture.
  LoadTiff("tiff/libtiff/quad-lzw-compat.tiff", compat);
  LoadTiff("tiff/libtiff/quad-lzw.tif", late);
  ASSERT_TRUE(compat.ok()) << compat.progress.reason;
  ASSERT_TRUE(late.ok()) << late.progress.reason;
  EXPECT_TRUE(SamePixels(compat.bitmap, late.bitmap));
}

// Files copied by libtiff's tiffcp read as their sources. To BigTIFF: a
// big-endian LZW file in tiles with a predictor, and two pages of Deflate
// strips whose 64-bit offsets lie out of line and whose byte counts fill the
// 8-byte value field. To Zstandard strips with a predictor, and to 16-bit
// big-endian LZMA tiles.
TEST(TiffConformance, LibtiffCopiesDecodeAsTheirSources) {
  // pages says how many directories the copy must report, and the loop compares the copy and its
  // source page by page at each index.
  const struct {
    const char* copy;
    const char* source;
    int pages;
  } cases[] = {{"bigtiff/flower-tiled-lzw-bigendian.tif", "depth/flower-rgb-contig-08.tif", 1},
               {"bigtiff/multipage-deflate-strips.tif", "multipage_gray.tif", 2},
               {"compression/flower-zstd-predictor-strips.tif", "depth/flower-rgb-contig-08.tif", 1},
               {"compression/seq-1c-16b-lzma-tiled-bigendian.tif", "seq/seq-1c-16b-bigendian-68f373a0.tiff", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy);
    for (int page = 0; page < c.pages; ++page) {
      TLoad copy, source;
      // Both files load with the same index, so page 1 of the BigTIFF copy is held to page 1 of
      // the ordinary multipage source.
      LoadTiff(std::string("tiff/") + c.copy, copy, true, page);
      LoadTiff(std::string("tiff/") + c.source, source, true, page);
      ASSERT_TRUE(copy.ok()) << copy.progress.reason;
      ASSERT_TRUE(source.ok()) << source.progress.reason;
      // Checks the page count on every page, so a reader that finds only the first 64-bit
      // directory link fails here.
      EXPECT_EQ(copy.params.ImageCount(), c.pages);
      EXPECT_TRUE(SamePixels(copy.bitmap, source.bitmap)) << "page " << page;
    }
  }
}

// Fax pages against libtiff's uncompressed or LZW re-encodings of them:
// Group 4, Group 3 one-dimensional without end-of-line codes, and Group 3
// two-dimensional (written by libtiff's tiffcp from the Group 4 page).
TEST(TiffConformance, FaxCodingsDecodeAsLibtiffReencodings) {
  // Two fax files share one reference, because the Group 3 two-dimensional file was made from the
  // Group 4 page.
  const struct {
    const char* fax;
    const char* reference;
  } cases[] = {
      {"testfax4.tiff", "o-testfax4.tiff"},
      {"testfax4-g3-2d.tif", "o-testfax4.tiff"},
      {"testfax3_bug_513.tiff", "o-testfax3_bug_513.tiff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fax);
    TLoad fax, ref;
    LoadTiff(std::string("tiff/libtiff/") + c.fax, fax);
    LoadTiff(std::string("tiff/libtiff/") + c.reference, ref);
    ASSERT_TRUE(fax.ok()) << fax.progress.reason;
    ASSERT_TRUE(ref.ok()) << ref.progress.reason;
    // Checks the format as well as the pixels, because SamePixels would also pass if both files
    // came out in some other format.
    EXPECT_EQ(fax.bitmap.PixelFormat(), TIEPixelFormat::ie1g);
    EXPECT_TRUE(SamePixels(fax.bitmap, ref.bitmap));
  }
}

// JPEG-compressed strips and tiles (YCbCr subsampled 2 x 2, RGB, CMYK)
// against Pillow's decoding through libtiff and libjpeg; CMYK to RGB
// rounds differently there. The tiled file is another lossy encoding of the
// strip file's picture, so it is held to that picture within the loss.
TEST(TiffConformance, JpegBlocksDecodeAsLibtiff) {
  // tolerance is the largest allowed difference in any one channel between the TIFF and the PNG;
  // it is 24 for the tiled file, which is held to the strip file's picture.
  const struct {
    const char* tiff;
    const char* reference;
    int tolerance;
  } cases[] = {{"tiff_strip_ycbcr_jpeg_2x2_sampling", "tiff_strip_ycbcr_jpeg_2x2_sampling", 1},
               {"tiff_tiled_ycbcr_jpeg_2x2_sampling", "tiff_strip_ycbcr_jpeg_2x2_sampling", 24},
               {"hopper_jpg", "hopper_jpg", 1},
               {"tiff_strip_cmyk_jpeg", "tiff_strip_cmyk_jpeg", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tiff);
    TLoad tiff, ref;
    LoadTiff(std::string("tiff/jpeg/") + c.tiff + ".tif", tiff);
    // The reference is a PNG, not a PNM, and it is read with default parameters.
    const std::vector<uint8_t> png = ReadBytes(DataPath(std::string("tiff/jpeg/") + c.reference + ".png"));
    IEReadPNG(png.data(), png.size(), ref.bitmap, ref.params, ref.progress.rec);
    ASSERT_TRUE(tiff.ok()) << tiff.progress.reason;
    ASSERT_TRUE(ref.ok());
    ASSERT_EQ(tiff.bitmap.Width(), ref.bitmap.Width());
    ASSERT_EQ(tiff.bitmap.Height(), ref.bitmap.Height());
    // worst keeps the largest absolute channel difference over the whole image, so one pixel off
    // by more than the tolerance is enough to fail.
    int worst = 0;
    for (int y = 0; y < ref.bitmap.Height(); ++y)
      for (int x = 0; x < ref.bitmap.Width(); ++x) {
        const TRGB a = tiff.bitmap.Pixel24(x, y), b = ref.bitmap.Pixel24(x, y);
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      }
    EXPECT_LE(worst, c.tolerance);
  }
}

// One flower stored at many depths: each decodes to the 8-bit picture, up to
// the rounding of the depth.
TEST(TiffConformance, DepthsShowTheSamePicture) {
  // Each file is compared with the 8-bit file of the same colour model; tolerance covers the
  // rounding of its depth: 4-bit gray has levels 255 / 15 = 17 apart, and 2-bit RGB has levels 255
  // / 3 = 85 apart.
  const struct {
    const char* file;
    const char* eightBit;
    int tolerance;
  } cases[] = {
      {"minisblack-04", "minisblack-08", 17},
      {"minisblack-12", "minisblack-08", 1},
      {"minisblack-24", "minisblack-08", 1},
      {"minisblack-32", "minisblack-08", 1},
      {"rgb-contig-02", "rgb-contig-08", 85},
      {"rgb-contig-10", "rgb-contig-08", 1},
      {"rgb-contig-16", "rgb-contig-08", 1},
      {"rgb-contig-24", "rgb-contig-08", 1},
      {"rgb-planar-12", "rgb-contig-08", 1},
      {"rgb-planar-32", "rgb-contig-08", 1},
      {"palette-16", "palette-08", 28},
      {"separated-contig-16", "separated-contig-08", 2},
      {"separated-planar-08", "separated-contig-08", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TLoad load, ref;
    // Both loads are non-native, so every depth is brought down to 24-bit RGB by Pixel24 before
    // the comparison.
    LoadTiff(std::string("tiff/depth/flower-") + c.file + ".tif", load);
    LoadTiff(std::string("tiff/depth/flower-") + c.eightBit + ".tif", ref);
    ASSERT_TRUE(load.ok()) << load.progress.reason;
    ASSERT_TRUE(ref.ok()) << ref.progress.reason;
    ASSERT_EQ(load.bitmap.Width(), ref.bitmap.Width());
    ASSERT_EQ(load.bitmap.Height(), ref.bitmap.Height());
    int worst = 0;
    for (int y = 0; y < ref.bitmap.Height(); ++y)
      for (int x = 0; x < ref.bitmap.Width(); ++x) {
        const TRGB a = load.bitmap.Pixel24(x, y), b = ref.bitmap.Pixel24(x, y);
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      }
    EXPECT_LE(worst, c.tolerance);
  }
  // Native loads keep the depth: 12-bit gray as ie16g, 16-bit CMYK as ieCMYK.
  TLoad gray12, cmyk16;
  // Native loads are checked only for their pixel format; their pixels are covered by the
  // comparison above.
  LoadTiff("tiff/depth/flower-minisblack-12.tif", gray12, true);
  LoadTiff("tiff/depth/flower-separated-contig-16.tif", cmyk16, true);
  EXPECT_EQ(gray12.bitmap.PixelFormat(), TIEPixelFormat::ie16g);
  EXPECT_EQ(cmyk16.bitmap.PixelFormat(), TIEPixelFormat::ieCMYK);
}

// multipage_gray.tif holds two pages; index 2 asks for a third that does not exist.
TEST(TiffReader, LoadsEachPageByIndex) {
  TLoad page0, page1, page2;
  LoadTiff("tiff/multipage_gray.tif", page0, true, 0);
  LoadTiff("tiff/multipage_gray.tif", page1, true, 1);
  LoadTiff("tiff/multipage_gray.tif", page2, true, 2);
  ASSERT_TRUE(page0.ok()) << page0.progress.reason;
  ASSERT_TRUE(page1.ok()) << page1.progress.reason;
  EXPECT_EQ(page0.params.ImageCount(), 2);
  EXPECT_EQ(page1.params.ImageCount(), 2);
  // The pages must differ, so that a reader that always returned page 0 cannot pass.
  EXPECT_FALSE(SamePixels(page0.bitmap, page1.bitmap));
  EXPECT_FALSE(page2.ok());
  // The page count is reported even when the requested page is missing and the load fails.
  EXPECT_EQ(page2.params.ImageCount(), 2);
}

TEST(TiffReader, PaletteLoadsAsIndicesOrColours) {
  TLoad native, colours;
  // The same 4-bit palette file is loaded as indices and as colours, and each index is then looked
  // up in the palette and held to the colour load.
  LoadTiff("tiff/libtiff/palette-1c-4b.tiff", native, true);
  LoadTiff("tiff/libtiff/palette-1c-4b.tiff", colours, false);
  ASSERT_TRUE(native.ok() && colours.ok());
  ASSERT_EQ(native.bitmap.PixelFormat(), TIEPixelFormat::ie8p);
  ASSERT_EQ(colours.bitmap.PixelFormat(), TIEPixelFormat::ie24RGB);
  // A 4-bit palette gives 2^4 = 16 colour-map entries.
  EXPECT_EQ(native.params.ColorMapCount(), 16);
  bool varied = false;
  for (int y = 0; y < native.bitmap.Height(); ++y)
    for (int x = 0; x < native.bitmap.Width(); ++x) {
      ASSERT_EQ(native.bitmap.Palette(native.bitmap.Pixel8(x, y)), colours.bitmap.Pixel24(x, y));
      // varied guards against an image of one index, where the palette check would pass without
      // testing anything.
      varied = varied || native.bitmap.Pixel8(x, y) != native.bitmap.Pixel8(0, 0);
    }
  EXPECT_TRUE(varied);
}

// Covers a gray sample and an RGB set of samples, each with one extra sample that must come out as
// an alpha channel.
TEST(TiffReader, ExtraSampleBecomesAlpha) {
  TLoad gray;
  LoadTiff("tiff/libtiff/minisblack-2c-8b-alpha.tiff", gray);
  ASSERT_TRUE(gray.ok()) << gray.progress.reason;
  ASSERT_TRUE(gray.bitmap.HasAlphaChannel());
  TLoad rgba;
  LoadTiff("tiff/seq/seq-4c-8b-rgba-50969cda.tiff", rgba);
  ASSERT_TRUE(rgba.ok()) << rgba.progress.reason;
  EXPECT_TRUE(rgba.bitmap.HasAlphaChannel());
}

// The expected strings and numbers are the values stored in the test file's Exif and GPS
// directories.
TEST(TiffReader, MetadataOfImageExifAndGpsDirectories) {
  TLoad load;
  LoadTiff("tiff/libtiff/custom_dir_EXIF_GPS.tiff", load);
  ASSERT_TRUE(load.ok()) << load.progress.reason;
  const TIOParamsVals& p = load.params;
  EXPECT_TRUE(p.EXIF_HasEXIFData);
  EXPECT_EQ(p.EXIF_ExifVersion, "0231");
  EXPECT_EQ(p.EXIF_DateTimeOriginal, "N13-String-13_ttttt");
  EXPECT_NEAR(p.EXIF_ExposureTime(), 807.274, 0.001);
  EXPECT_EQ((p.EXIF_ISOSpeedRatings), (std::array<int32_t, 2>{35, 42}));
  EXPECT_EQ(p.EXIF_GPSVersionID, "2.2.0.1");
  EXPECT_EQ(p.EXIF_GPSLatitudeRef, "N");
  // Tag 33434 is Exif ExposureTime; the test requires it in the list of tags read, beside its
  // parsed value above.
  EXPECT_NE(std::find(p.EXIF_Tags().begin(), p.EXIF_Tags().end(), 33434), p.EXIF_Tags().end());
}

// --- built files ---

std::vector<TTiffTestEntry> GrayStrip(uint32_t width, uint32_t height, uint32_t offset, uint32_t count) {
  // A directory for an uncompressed 8-bit black-is-zero gray image stored as one strip: the tags
  // are width, length, bits per sample, compression 1, photometric 1, strip offset, one sample,
  // rows per strip equal to the height, and the strip's byte count; types 3 and 4 are SHORT and
  // LONG.
  return {{256, 4, {width}},  {257, 4, {height}}, {258, 3, {8}},      {259, 3, {1}},    {262, 3, {1}},
          {273, 4, {offset}}, {277, 3, {1}},      {278, 4, {height}}, {279, 4, {count}}};
}

// Overwrites the first entry with the same tag, or appends the entry when none has it; the fault
// cases use it both to change a tag and to add one.
void Replace(std::vector<TTiffTestEntry>& entries, TTiffTestEntry e) {
  for (TTiffTestEntry& old : entries)
    if (old.Tag == e.Tag) {
      old = e;
      return;
    }
  entries.push_back(e);
}

// std::erase_if removes every entry with the tag, so a tag given twice is gone as well.
void Remove(std::vector<TTiffTestEntry>& entries, uint16_t tag) {
  std::erase_if(entries, [tag](const TTiffTestEntry& e) { return e.Tag == tag; });
}

// A chain that loops back holds the directories before the loop, as many
// as libtiff reads.
TEST(TiffReader, DirectoryLoopsEndTheChain) {
  // images is how many directories each file must report; the loop loads each of them and then the
  // first index past them, which must fail.
  const struct {
    const char* file;
    int images;
  } cases[] = {{"libtiff/test_ifd_loop_to_self.tif", 1},
               {"libtiff/test_ifd_loop_to_first.tif", 2},
               {"libtiff/test_ifd_loop_subifd.tif", 5},
               {"pillow/multipage_single_frame_loop.tiff", 1},
               {"pillow/multipage_multiple_frame_loop.tiff", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> file = ReadBytes(DataPath(std::string("tiff/") + c.file));
    for (int index = 0; index < c.images; ++index) {
      TLoad load;
      LoadTiffBytes(file, load, false, index);
      EXPECT_TRUE(load.ok()) << index << ": " << load.progress.reason;
      EXPECT_EQ(load.params.ImageCount(), c.images);
    }
    TLoad past;
    LoadTiffBytes(file, past, false, c.images);
    EXPECT_FALSE(past.ok());
  }
  // Three directories of different pictures where the third links back to the second.
  TTiffTestBuilder b;
  std::vector<uint32_t> directories;
  for (uint8_t level : {10, 20, 30})
    directories.push_back(b.AddDirectory(GrayStrip(2, 2, b.AddData({level, level, level, level}), 4)));
  // Makes the third directory's next-directory link point at the second; the chain then runs 1, 2,
  // 3, 2, and the reader must stop on the repeat with three distinct pages.
  b.Patch32(b.LastLink(), directories[1]);
  for (int index = 0; index < 3; ++index) {
    TLoad load;
    LoadTiffBytes(b.Bytes(), load, true, index);
    ASSERT_TRUE(load.ok()) << load.progress.reason;
    EXPECT_EQ(load.params.ImageCount(), 3);
    // Page index reads level 10 * (index + 1), so index 2 must reach the third directory and not
    // be taken back to the second by the loop.
    EXPECT_EQ(load.bitmap.Pixel8(1, 1), 10 * (index + 1));
  }
}

TEST(TiffReader, StructuralFaultsFail) {
  // Sixteen bytes of value 7 fill the 4 x 4 gray strip that each case then damages through its
  // edit function.
  const std::vector<uint8_t> pixels(16, 7);
  const struct {
    const char* what;
    void (*edit)(std::vector<TTiffTestEntry>&);
    const char* reason;
  } cases[] = {
      {"fewer strip offsets than strips",
       [](auto& e) {
         // Rows per strip 1 on a height of 4 makes four strips, but the directory still lists a
         // single strip offset.
         Replace(e, {278, 4, {1}});
       },
       "strip offsets missing"},
      {"no strip offsets", [](auto& e) { Remove(e, 273); }, "strip offsets missing"},
      {"zero samples per pixel",
       [](auto& e) {
         Replace(e, {277, 3, {0}});
       },
       "0 samples"},
      {"tile size of 0",
       [](auto& e) {
         // Adds tile tags with width 0 next to the strip tags, so the zero tile width must be
         // refused before any data is read.
         Replace(e, {322, 4, {0}});
         Replace(e, {323, 4, {16}});
       },
       "tile size of 0"},
      {"palette without a colour map",
       [](auto& e) {
         // Photometric 3 is palette colour, and the built directory has no colour-map tag.
         Replace(e, {262, 3, {3}});
       },
       "without a colour map"},
      {"strip outside the file",
       [](auto& e) {
         // An offset of 100000 lies far past the end of the built file, which holds only the
         // directory and 16 bytes of data.
         Replace(e, {273, 4, {100000}});
       },
       "outside the file"},
      {"unsupported compression",
       [](auto& e) {
         // Compression 32809 is one the reader must refuse, and the error message has to name the
         // number.
         Replace(e, {259, 3, {32809}});
       },
       "compression 32809"},
      {"damaged LZMA data",
       [](auto& e) {
         // Compression 34925 marks the sixteen 7 bytes as an LZMA stream, which they are not, so
         // the decoder's failure must be reported.
         Replace(e, {259, 3, {34925}});
       },
       "damaged LZMA"},
      {"damaged Zstandard data",
       [](auto& e) {
         // Compression 50000 marks the same bytes as Zstandard data, which fails in the same way.
         Replace(e, {259, 3, {50000}});
       },
       "damaged Zstandard"},
      {"WebP of gray samples",
       [](auto& e) {
         // Compression 50001 is WebP, which the reader accepts only with 8-bit RGB or RGBA
         // samples, and this image has one gray sample.
         Replace(e, {259, 3, {50001}});
       },
       "8-bit RGB or RGBA only"},
      {"floating-point samples",
       [](auto& e) {
         // Tag 339 is SampleFormat, and 3 is IEEE floating point.
         Replace(e, {339, 3, {3}});
       },
       "sample format 3"},
      {"mixed bit depths",
       [](auto& e) {
         // Two samples of 8 and 16 bits; the sample count is raised to 2 so that only the
         // differing depths are at fault.
         Replace(e, {258, 3, {8, 16}});
         Replace(e, {277, 3, {2}});
       },
       "different bit depths"},
      {"size beyond what the file could hold",
       [](auto& e) {
         // 30000 x 30000 8-bit pixels need 900 million bytes from a file of fewer than 200 bytes,
         // so the size must be refused before any memory is set aside for it.
         Replace(e, {256, 4, {30000}});
         Replace(e, {257, 4, {30000}});
       },
       "larger than its file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTiffTestBuilder b;
    const uint32_t data = b.AddData(pixels);
    // Every case starts from the same valid directory, so each failure comes from that case's edit
    // alone.
    std::vector<TTiffTestEntry> entries = GrayStrip(4, 4, data, 16);
    c.edit(entries);
    b.AddDirectory(entries);
    TLoad load;
    LoadTiffBytes(b.Bytes(), load);
    EXPECT_FALSE(load.ok());
    // Each reason is matched as a substring, so the error text may say more around it.
    EXPECT_NE(load.progress.reason.find(c.reason), std::string::npos) << load.progress.reason;
  }
  // The unchanged file reads.
  TTiffTestBuilder b;
  // The unedited directory must read, so each failure above comes from its edit and not from the
  // base file.
  b.AddDirectory(GrayStrip(4, 4, b.AddData(pixels), 16));
  TLoad load;
  LoadTiffBytes(b.Bytes(), load, true);
  ASSERT_TRUE(load.ok()) << load.progress.reason;
  EXPECT_EQ(load.bitmap.Pixel8(3, 3), 7);
}

// A BigTIFF header or first directory that cannot be what it claims.
TEST(TiffReader, DamagedBigTiffStructuresFail) {
  // "II", version 43, offset width 8, a zero word, the first directory at 16.
  const std::vector<uint8_t> header = {'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
  // Builds a file from the header with bytes written at the given offset, then adds 64 zero bytes,
  // so each fault lies in the edited field and not in a file that ends just after it.
  const auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> file = header;
    file.resize(std::max(file.size(), at + bytes.size()) + 64, 0);
    std::copy(bytes.begin(), bytes.end(), file.begin() + ptrdiff_t(at));
    return file;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason;
  } cases[] = {
      {"offset width of 4", with(4, {4}), "not a TIFF"},
      {"first directory past 4 GiB", with(8, {16, 0, 0, 0, 1}), "without an image"},
      {"2^62 entries, 20 x 2^62 bytes wrapping to 0", with(16, {0, 0, 0, 0, 0, 0, 0, 0x40}), "without an image"},
      {"entries beyond the data", with(16, {200}), "without an image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLoad load;
    LoadTiffBytes(c.file, load);
    EXPECT_FALSE(load.ok());
    EXPECT_NE(load.progress.reason.find(c.reason), std::string::npos) << load.progress.reason;
  }
}

// A 5 x 3 gray image in 4 x 2 tiles, two across and two down; every byte
// of tile t is t * 10 + its index in the tile.
std::vector<uint8_t> FourTiles() {
  // Each tile is 4 x 2 = 8 bytes and its offset is collected in order, so tile t holds the bytes t
  // * 10 through t * 10 + 7.
  TTiffTestBuilder b;
  std::vector<uint32_t> offsets;
  for (uint8_t t = 0; t < 4; ++t) {
    std::vector<uint8_t> tile(8);
    for (uint8_t i = 0; i < 8; ++i) tile[i] = uint8_t(t * 10 + i);
    offsets.push_back(b.AddData(tile));
  }
  // The directory uses tile tags 322 to 325 and no strip tags; a 5 x 3 image needs ceil(5 / 4) = 2
  // tiles across and ceil(3 / 2) = 2 down, so it has four tiles.
  b.AddDirectory({{256, 4, {5}},
                  {257, 4, {3}},
                  {258, 3, {8}},
                  {259, 3, {1}},
                  {262, 3, {1}},
                  {277, 3, {1}},
                  {322, 4, {4}},
                  {323, 4, {2}},
                  {324, 4, offsets},
                  {325, 4, {8, 8, 8, 8}}});
  return b.Bytes();
}

TEST(TiffReader, GetTileReadsOneWholeTile) {
  const std::vector<uint8_t> file = FourTiles();
  // Tile 0 lies fully inside the image; tile 3 is the bottom-right tile and is cut by both edges,
  // 1 column and 1 row of it inside.
  for (int tile : {0, 3}) {
    SCOPED_TRACE(tile);
    TLoad load;
    load.params.TIFF_GetTile = tile;
    LoadTiffBytes(file, load, true);
    ASSERT_TRUE(load.ok()) << load.progress.reason;
    // With TIFF_GetTile set, the reported width and height are the tile's 4 x 2 and not the
    // image's 5 x 3.
    EXPECT_EQ(load.params.Width, 4);
    EXPECT_EQ(load.params.Height, 2);
    ASSERT_EQ(load.bitmap.Width(), 4);
    ASSERT_EQ(load.bitmap.Height(), 2);
    // The edge tile comes whole, its padding beyond the image included.
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(load.bitmap.Pixel8(x, y), tile * 10 + y * 4 + x);
      }
    }
  }
  // Index 4 is one past the last of the four tiles, so the load must fail.
  TLoad past;
  past.params.TIFF_GetTile = 4;
  LoadTiffBytes(file, past, true);
  EXPECT_FALSE(past.ok());
  // A strip image has no tiles at all, so even tile 0 must be refused.
  TTiffTestBuilder striped;
  striped.AddDirectory(GrayStrip(4, 4, striped.AddData(std::vector<uint8_t>(16, 7)), 16));
  TLoad notTiled;
  notTiled.params.TIFF_GetTile = 0;
  LoadTiffBytes(striped.Bytes(), notTiled, true);
  EXPECT_FALSE(notTiled.ok());
}

TEST(TiffReader, StripCutShortByTheFileDecodesWhatItHas) {
  // The directory (9 entries at offset 8) ends at 122; the strip follows it
  // and claims 16 bytes of which the file holds 8.
  TTiffTestBuilder b;
  // The strip offset is given before the data exists; the ASSERT below checks that AddData really
  // puts the bytes at 122, where the 2-byte count, nine 12-byte entries and the 4-byte link end (8
  // + 114).
  b.AddDirectory(GrayStrip(4, 4, 122, 16));
  ASSERT_EQ(b.AddData({10, 20, 30, 40, 50, 60, 70, 80}), 122u);
  TLoad load;
  LoadTiffBytes(b.Bytes(), load, true);
  ASSERT_TRUE(load.ok()) << load.progress.reason;
  // The 8 bytes fill rows 0 and 1 of the 4-wide image; rows 2 and 3 read 0, so the missing part of
  // the strip is left at zero and not refused.
  EXPECT_EQ(load.bitmap.Pixel8(0, 0), 10);
  EXPECT_EQ(load.bitmap.Pixel8(3, 1), 80);
  EXPECT_EQ(load.bitmap.Pixel8(0, 2), 0);
  EXPECT_EQ(load.bitmap.Pixel8(3, 3), 0);
}

TEST(TiffReader, AssociatedAlphaIsDividedOutWithoutWrapping) {
  TTiffTestBuilder b;
  // Two RGBA pixels: the first, 200, 100, 50 at alpha 100, is premultiplied in name only, since
  // its colour exceeds its alpha.
  const uint32_t data = b.AddData({200, 100, 50, 100, 10, 20, 30, 255});
  // Tag 338 is ExtraSamples, and value 1 marks the fourth sample as associated alpha, so the
  // colour must be divided by alpha.
  b.AddDirectory({{256, 4, {2}},
                  {257, 4, {1}},
                  {258, 3, {8, 8, 8, 8}},
                  {259, 3, {1}},
                  {262, 3, {2}},
                  {273, 4, {data}},
                  {277, 3, {4}},
                  {278, 4, {1}},
                  {279, 4, {8}},
                  {338, 3, {1}}});
  TLoad load;
  LoadTiffBytes(b.Bytes(), load);
  ASSERT_TRUE(load.ok()) << load.progress.reason;
  // 200 * 255 / 100 = 510 and 100 * 255 / 100 = 255 are held at 255 and not wrapped to 254; 50 *
  // 255 / 100 = 127.5 gives 127.
  EXPECT_EQ(load.bitmap.Pixel24(0, 0), (TRGB{.b = 127, .g = 255, .r = 255}));
  // At alpha 255 the division leaves the colour as stored.
  EXPECT_EQ(load.bitmap.Pixel24(1, 0), (TRGB{.b = 30, .g = 20, .r = 10}));
  ASSERT_TRUE(load.bitmap.HasAlphaChannel());
  EXPECT_EQ(load.bitmap.AlphaChannel()->Pixel8(0, 0), 100);
  EXPECT_EQ(load.bitmap.AlphaChannel()->Pixel8(1, 0), 255);
}

TEST(TiffReader, YCbCrUnitsBecomeRgb) {
  // 4 x 2 pixels in 2 x 2 units: luma of four pixels, then blue and red chroma.
  TTiffTestBuilder b;
  // The data is two 2 x 2 units of six bytes: the first with luma 100 to 130 and neutral chroma
  // 128, the second with luma 50 everywhere, blue chroma 128 and red chroma 228.
  const uint32_t data = b.AddData({100, 110, 120, 130, 128, 128, 50, 50, 50, 50, 128, 228});
  // Photometric 6 is YCbCr and tag 530 sets 2 x 2 subsampling; rows per strip 2 with 12 bytes puts
  // both units in one strip.
  b.AddDirectory({{256, 4, {4}},
                  {257, 4, {2}},
                  {258, 3, {8, 8, 8}},
                  {259, 3, {1}},
                  {262, 3, {6}},
                  {273, 4, {data}},
                  {277, 3, {3}},
                  {278, 4, {2}},
                  {279, 4, {12}},
                  {530, 3, {2, 2}}});
  TLoad load;
  LoadTiffBytes(b.Bytes(), load);
  ASSERT_TRUE(load.ok()) << load.progress.reason;
  // Neutral chroma leaves each pixel gray at its own luma, taken in unit order: left to right,
  // then the next row.
  EXPECT_EQ(load.bitmap.Pixel24(0, 0), (TRGB{100, 100, 100}));
  EXPECT_EQ(load.bitmap.Pixel24(1, 0), (TRGB{110, 110, 110}));
  EXPECT_EQ(load.bitmap.Pixel24(0, 1), (TRGB{120, 120, 120}));
  EXPECT_EQ(load.bitmap.Pixel24(1, 1), (TRGB{130, 130, 130}));
  // Red chroma +100: red = 50 + 140.2, green = 50 - 71.414 clamped, blue = 50.
  EXPECT_EQ(load.bitmap.Pixel24(3, 1), (TRGB{.b = 50, .g = 0, .r = 190}));
}

TEST(TiffReader, ResolutionInCentimetresBecomesRoundedDpi) {
  TTiffTestBuilder b;
  std::vector<TTiffTestEntry> entries = GrayStrip(4, 4, b.AddData(std::vector<uint8_t>(16, 0)), 16);
  // Tag 282 is XResolution, 11811 / 100 = 118.11 pixels per centimetre; with unit 3 (centimetres)
  // it is 118.11 * 2.54 = 299.9994 dpi, which rounds to 300.
  entries.push_back({282, 5, {11811, 100}});
  // YResolution 59.06 pixels per centimetre gives 150.0124 dpi, which rounds to 150.
  entries.push_back({283, 5, {5906, 100}});
  entries.push_back({296, 3, {3}});
  b.AddDirectory(entries);
  TLoad load;
  LoadTiffBytes(b.Bytes(), load);
  ASSERT_TRUE(load.ok()) << load.progress.reason;
  EXPECT_EQ(load.params.DpiX(), 300);
  EXPECT_EQ(load.params.DpiY(), 150);
  // The Exif value keeps the unrounded 299.9994, so only the dpi fields are rounded.
  EXPECT_NEAR(load.params.EXIF_XResolution(), 299.9994, 1e-9);
}

TEST(TiffReader, OrientationTurnsTheImageUprightWhenAsked) {
  TTiffTestBuilder b;
  // One row of three pixels with orientation 6; the stored load must keep the 3 x 1 shape and
  // report the tag.
  std::vector<TTiffTestEntry> entries = GrayStrip(3, 1, b.AddData({10, 20, 30}), 3);
  entries.push_back({274, 3, {6}});
  b.AddDirectory(entries);
  TLoad stored, upright;
  LoadTiffBytes(b.Bytes(), stored, true);
  // Only this load turns the image; the stored load above leaves the default.
  upright.params.TIFF_EnableAdjustOrientation = true;
  LoadTiffBytes(b.Bytes(), upright, true);
  ASSERT_TRUE(stored.ok() && upright.ok());
  EXPECT_EQ(stored.bitmap.Width(), 3);
  EXPECT_EQ(stored.params.TIFF_Orientation(), 6);
  ASSERT_EQ(upright.bitmap.Width(), 1);
  ASSERT_EQ(upright.bitmap.Height(), 3);
  // Orientation 6: the stored first row is the right-hand column, top down.
  EXPECT_EQ(upright.bitmap.Pixel8(0, 0), 10);
  EXPECT_EQ(upright.bitmap.Pixel8(0, 2), 30);
}

// Runs that claim more pixels than the row holds stop at the row's end.
TEST(TiffFax, RunsLongerThanTheRowStayInIt) {
  // Modified Huffman, 8 pixels a row: white make-up 2560 (000000011111) three
  // times, white 0 (00110101), then black 2 (11) for the next row.
  const std::vector<uint8_t> data = {0x01, 0xF0, 0x1F, 0x01, 0xF3, 0x5C};
  // The same data is decoded for one row and for two, so the over-long runs are clamped both when
  // they end the last row and when a second row follows.
  for (int rows : {1, 2}) {
    // The output holds exactly rows bytes, one per 8-pixel row, so a run of 7680 pixels written
    // unchecked would go past the vector.
    std::vector<uint8_t> out(size_t(rows), 0);  // exactly one byte per row
    const int decoded = tiff::FaxDecode(tiff::TFaxCoding::ModifiedHuffman, false, data.data(), data.size(), 8,
                                        rows, out.data(), 1);
    // At least the first row must be decoded despite its runs being far too long.
    EXPECT_GE(decoded, 1);
    EXPECT_EQ(out[0], 0) << "the first row is white";
  }
}

// Fuzzer-found files: each is refused or decoded at its reported size, and
// none crashes or hangs.
TEST(TiffReader, DamagedFilesFailCleanly) {
  int refused = 0;
  // Every file in the directory is loaded; none has its own expectation, only the rules below.
  for (const auto& entry : fs::directory_iterator(DataPath("tiff/malformed"))) {
    SCOPED_TRACE(entry.path().filename().string());
    TLoad load;
    LoadTiffBytes(ReadBytes(entry.path().string()), load);
    if (!load.ok()) {
      ++refused;
      // A refused file must say why, so a failure never comes without a reason.
      EXPECT_FALSE(load.progress.reason.empty());
    } else {
      // A file that loads must produce a bitmap of the size the parameters report.
      EXPECT_EQ(load.bitmap.Width(), load.params.Width);
      EXPECT_EQ(load.bitmap.Height(), load.params.Height);
    }
  }
  // At least one file must be refused, so a reader that accepted everything, or an empty
  // directory, cannot pass.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace murolux
