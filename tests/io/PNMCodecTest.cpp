// The PNM and PAM codec, exercised through the front under code 12.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "tests/io/TempDir.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

// Loads file bytes through the front; the front's bitmap holds the result.
TResult LoadBytes(TImageIO& io, const std::string& bytes, bool native = false) {
  // The native flag must be set before the load because it decides the result's depth. With it on,
  // the tests below get the file's own depth (ie8g, ie16g, ie48RGB). With it off, a P2 file comes
  // back as ie24RGB, as ScalesSamplesByMaxval shows.
  io.SetNativePixelFormat(native);
  // The stream is built from the whole std::string, size included, so raster bytes of zero inside
  // the ""s literals used below reach the reader.
  std::istringstream in(bytes);
  return io.LoadFromStreamPXM(in);
}

// Wraps the bitmap in a front and writes it with SaveToStreamPXM. A failed save is recorded as a
// non-fatal failure, and the bytes written so far are still returned.
std::string SaveBytes(TIEBitmap& bitmap) {
  TImageIO io(&bitmap);
  std::ostringstream out;
  // EXPECT rather than ASSERT is used because gtest allows ASSERT_* only in functions returning
  // void.
  EXPECT_TRUE(testing::Succeeded(io.SaveToStreamPXM(out)));
  return out.str();
}

// Fills every byte of every row (and the alpha channel) with a pattern that
// differs per pixel and per byte.
void FillPattern(TIEBitmap& b, bool alpha) {
  // Each row gets byte i = i*37 + y*101 + 13 mod 256. For example, row 0 starts 13, 50 and row 1
  // starts 114. The row length is ceil(width * bits / 8): 78 bytes for a 13-wide ie48RGB row, 2
  // for a 13-wide ie1g row.
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.Scanline(y);
    const int bytes = (b.Width() * b.BitCount() + 7) / 8;
    for (int i = 0; i < bytes; ++i) row[i] = uint8_t(i * 37 + y * 101 + 13);
  }
  // For width 13, the last byte is index 13/8 = 1 and the mask is uint8_t(0xFF00 >> 5) = 0xF8.
  // This keeps the five high bits (pixels 8 to 12) and clears the three pad bits, which SamePixels
  // would otherwise compare.
  if (b.PixelFormat() == ie1g && b.Width() % 8 != 0) {
    // Pad bits carry no pixels: clear them so whole rows compare.
    for (int y = 0; y < b.Height(); ++y) b.Scanline(y)[b.Width() / 8] &= uint8_t(0xFF00 >> (b.Width() % 8));
  }
  // Alpha values are x*29 + y*7 truncated to a byte, set pixel by pixel in the separate alpha
  // channel.
  if (alpha)
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) b.AlphaChannel()->SetPixel8(x, y, uint8_t(x * 29 + y * 7));
}

// Formats must match exactly. Only the bytes holding pixels are compared on each row, so any
// padding beyond them is ignored, but the pad bits inside the last ie1g byte are not.
bool SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  // The product is computed in size_t so a wide 48-bit row cannot overflow int.
  const size_t bytes = (size_t(a.Width()) * size_t(a.BitCount()) + 7) / 8;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Scanline(y), b.Scanline(y), bytes) != 0) return false;
  return true;
}

// One round-trip case: the pixel format, whether an alpha channel is added, and the first line the
// writer must produce.
struct TRoundTrip {
  TIEPixelFormat Format;
  bool Alpha;
  const char* Magic;  // the file's first line
};

// An empty fixture whose only role is to carry the TRoundTrip parameter.
class PNMRoundTrip : public ::testing::TestWithParam<TRoundTrip> {};

TEST_P(PNMRoundTrip, NativeLoadGivesBackEveryPixel) {
  const TRoundTrip& c = GetParam();
  // 13 ie1g pixels fill two bytes with three pad bits left over.
  TIEBitmap original(13, 5, c.Format);  // an odd width reaches the PBM pad bits
  FillPattern(original, c.Alpha);
  const std::string file = SaveBytes(original);
  // If the file had no newline, find would return npos and the whole file would be compared with
  // the magic.
  EXPECT_EQ(file.substr(0, file.find('\n')), c.Magic);

  TImageIO io;
  // ASSERT stops the case here, since the loaded bitmap is dereferenced next.
  ASSERT_TRUE(testing::Succeeded(LoadBytes(io, file, true)));
  const TIEBitmap& loaded = *io.IEBitmap();
  EXPECT_TRUE(SamePixels(original, loaded)) << PixelFormatName(loaded.PixelFormat());
  // ASSERT guards the alpha-channel dereferences below, which are only reached when both images
  // carry alpha.
  ASSERT_EQ(loaded.HasAlphaChannel(), c.Alpha);
  if (c.Alpha) {
    // ie16g and ie48RGB pair with a 16-bit alpha sample that must come back as the same byte.
    EXPECT_TRUE(SamePixels(*original.AlphaChannelIfAny(), *loaded.AlphaChannelIfAny()));
  }
  // The front records the code of the format it read.
  EXPECT_EQ(io.Params().FileType, 12);
}

// Nine cases. Without alpha, each depth uses its classic magic (P4 for 1 bit, P5 for grey, P6 for
// RGB). Every depth paired with alpha is written as P7. ie1g appears only without alpha.
INSTANTIATE_TEST_SUITE_P(EachFormat, PNMRoundTrip,
                         ::testing::Values(TRoundTrip{ie1g, false, "P4"}, TRoundTrip{ie8g, false, "P5"},
                                           TRoundTrip{ie16g, false, "P5"}, TRoundTrip{ie24RGB, false, "P6"},
                                           TRoundTrip{ie48RGB, false, "P6"}, TRoundTrip{ie8g, true, "P7"},
                                           TRoundTrip{ie16g, true, "P7"}, TRoundTrip{ie24RGB, true, "P7"},
                                           TRoundTrip{ie48RGB, true, "P7"}));

// Plain (ASCII) PBM digits may run together with no space, as on the second row "001".
TEST(PNMReader, PlainFormatsAndComments) {
  TImageIO io;
  // PBM: 1 is black, which is 0 in ie1g.
  ASSERT_TRUE(testing::Succeeded(LoadBytes(io, "P1\n# made by hand\n3 2\n1 0 1\n001\n")));
  const TIEBitmap& b = *io.IEBitmap();
  ASSERT_EQ(b.PixelFormat(), ie1g);
  EXPECT_FALSE(b.PixelBit(0, 0));
  EXPECT_TRUE(b.PixelBit(1, 0));
  EXPECT_TRUE(b.PixelBit(0, 1));
  EXPECT_FALSE(b.PixelBit(2, 1));
  EXPECT_EQ(io.Params().PXM_Comments, std::vector<std::string>{"made by hand"});
  // PXM_Comments is the only field this load marks as filled.
  EXPECT_EQ(io.Params().FilledFields(), std::vector<std::string>{"PXM_Comments"});

  // A whole P3 header on one line, with a comment between raster samples. TRGB stores b, g, r, so
  // TRGB{30, 20, 10} means red 10, green 20, blue 30, the file's first triple.
  ASSERT_TRUE(testing::Succeeded(LoadBytes(io, "P3 2 1 255  10 20 30 # inline comment\n 40 50 60\n")));
  EXPECT_EQ(io.IEBitmap()->Pixel24(0, 0), (TRGB{30, 20, 10}));
  EXPECT_EQ(io.IEBitmap()->Pixel24(1, 0), (TRGB{60, 50, 40}));
}

// Samples are rescaled from maxval to the stored depth. For example, 7 of 15 becomes (1785 + 7) /
// 15 = 119, and 500 of 1000 becomes 32768. A maxval of 65535 is kept as is natively (0x1234), and
// non-native loading keeps only the high byte.
TEST(PNMReader, ScalesSamplesByMaxval) {
  struct TCase {
    const char* File;
    bool Native;
    TIEPixelFormat Format;
    int Value;  // the first pixel's first channel as stored
  } cases[] = {
      {"P2 1 1 15 7", false, ie24RGB, (7 * 255 + 7) / 15},
      {"P2 1 1 15 15", true, ie8g, 255},
      {"P2 1 1 1000 500", true, ie16g, (500 * 65535 + 500) / 1000},
      {"P2 1 1 65535 4660", true, ie16g, 0x1234},
      {"P2 1 1 65535 4660", false, ie24RGB, 0x12},  // the high byte
      {"P3 1 1 65535 65535 0 0", true, ie48RGB, 65535},
  };
  for (const TCase& c : cases) {
    TImageIO io;
    ASSERT_TRUE(testing::Succeeded(LoadBytes(io, c.File, c.Native))) << c.File;
    const TIEBitmap& b = *io.IEBitmap();
    ASSERT_EQ(b.PixelFormat(), c.Format) << c.File;
    // The accessor follows the expected format, which the ASSERT above has already confirmed.
    int value = c.Format == ie24RGB ? b.Pixel24(0, 0).r
                : c.Format == ie8g  ? b.Pixel8(0, 0)
                : c.Format == ie16g ? b.Pixel16(0, 0)
                                    : b.Pixel48(0, 0).r;
    EXPECT_EQ(value, c.Value) << c.File;
  }
}

// PAM headers name the layout through DEPTH, MAXVAL and TUPLTYPE.
TEST(PNMReader, PAMTupleTypes) {
  struct TCase {
    const char* Header;  // after "P7\nWIDTH 1\nHEIGHT 1\n"
    std::string Raster;
    TIEPixelFormat Format;
    bool Alpha;
    TRGB Pixel;
  } cases[] = {
      {"DEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n", std::string("\x01", 1), ie1g, false, {255, 255, 255}},
      {"DEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\n", "\x80", ie24RGB, false, {128, 128, 128}},
      {"DEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\n", "\x01\x02\x03", ie24RGB, false, {3, 2, 1}},
      {"DEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\n", "\x40\x20", ie24RGB, true, {64, 64, 64}},
      {"DEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n", "\x01\x02\x03\x20", ie24RGB, true, {3, 2, 1}},
      {"DEPTH 4\nMAXVAL 255\n", "\x01\x02\x03\x20", ie24RGB, true, {3, 2, 1}},  // by depth
  };
  for (const TCase& c : cases) {
    TImageIO io;
    // In PAM BLACKANDWHITE, a sample of 1 reads as white (255), the opposite of plain PBM, where 1
    // is black. With no TUPLTYPE, a depth of 4 is read as RGB with alpha.
    const std::string file = std::string("P7\nWIDTH 1\nHEIGHT 1\n") + c.Header + "ENDHDR\n" + c.Raster;
    ASSERT_TRUE(testing::Succeeded(LoadBytes(io, file))) << c.Header;
    const TIEBitmap& b = *io.IEBitmap();
    EXPECT_EQ(b.PixelFormat(), c.Format) << c.Header;
    EXPECT_EQ(b.PixelRGB(0, 0), c.Pixel) << c.Header;
    ASSERT_EQ(b.HasAlphaChannel(), c.Alpha) << c.Header;
    // The alpha sample 0x20 lands in the separate alpha channel, not in the RGB pixel.
    if (c.Alpha) {
      EXPECT_EQ(b.AlphaChannelIfAny()->Pixel8(0, 0), 0x20);
    }
  }
}

// Every input here must fail and carry a message, from empty input through a bad magic, zero,
// negative or overflowing sizes, bad maxvals, short rasters and samples above maxval, to PAM
// headers with no ENDHDR, a depth that disagrees with the tuple type, or an unknown key.
TEST(PNMReader, MalformedFilesFailCleanly) {
  using namespace std::string_literals;
  // The ""s literals keep embedded zero bytes, which a plain const char* would cut off.
  const std::string cases[] = {
      ""s,
      "P"s,
      "P8\n1 1\n255\n\0\0\0"s,
      "P61 1\n255\n\0\0\0"s,
      "P6\n"s,
      "P6\n1"s,
      "P6\n0 1\n255\n"s,
      "P6\n1 0\n255\n"s,
      "P6\n-1 1\n255\n\0\0\0"s,
      "P6\n1 1\n0\n\0\0\0"s,
      "P6\n1 1\n65536\n\0\0\0\0\0\0"s,
      "P6\n99999999999999999999 1\n255\n\0\0\0"s,
      "P6\n100000 100000\n255\n\0\0\0"s,  // above the pixel limit
      "P6\n2 2\n255\n\0\0\0"s,            // truncated raster
      "P5\n2 1\n65535\n\0\0\0"s,          // truncated 16-bit raster
      "P5\n1 1\n255"s,                    // no byte after maxval
      "P5\n1 1\n10\n\x0b"s,               // raw sample above maxval
      "P4\n9 1\n\0"s,                     // a 9-pixel row needs two bytes
      "P1\n2 1\n0 2\n"s,
      "P2\n2 1\n10\n5 11\n"s,      // plain sample above maxval
      "P3\n1 1\n255\n1 2\n"s,      // truncated plain raster
      "P7\nWIDTH 1\nHEIGHT 1\n"s,  // no ENDHDR
      "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nENDHDR\n\0"s,
      "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n\0\0\0"s,
      "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n\0\0\0\0"s,
      "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE BLACKANDWHITE\nENDHDR\n\0"s,
      "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 9\nMAXVAL 255\nENDHDR\n\0\0\0\0\0\0\0\0\0"s,
      "P7\nWIDTH x\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\0"s,
      "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nCOLOUR red\nENDHDR\n\0"s,
  };
  // A fresh front for each case means no state from an earlier load can let a later one pass.
  for (const std::string& c : cases) {
    TImageIO io;
    const TResult loaded = LoadBytes(io, c);
    // PrintToString escapes zero and control bytes so the failing input stays readable.
    EXPECT_TRUE(loaded.Failed()) << "accepted: " << ::testing::PrintToString(c);
    EXPECT_FALSE(loaded.Message().empty()) << ::testing::PrintToString(c);
  }
}

// The source is ie8p with pixel 0 at index 0 and pixel 1 at index 1. Both go out as R, G, B bytes:
// entry {b1, g2, r3} as 03 02 01 and {b200, g100, r50} as 32 64 C8. The header is 11 bytes plus 6
// pixel bytes, 17 in total.
TEST(PNMWriter, OtherFormatsGoOutAsRGBAndTheSourceStays) {
  TIEBitmap palette(2, 1, ie8p);
  palette.SetPalette(0, TRGB{1, 2, 3});
  palette.SetPalette(1, TRGB{200, 100, 50});
  palette.SetPixel8(1, 0, 1);
  const std::string file = SaveBytes(palette);
  EXPECT_EQ(file, std::string("P6\n2 1\n255\n\x03\x02\x01\x32\x64\xc8", 17));
  EXPECT_EQ(palette.PixelFormat(), ie8p);
}

// A comment holding a newline is written on one "# " line, with the newline turned into a space,
// and reads back in that form.
TEST(PNMWriter, CommentsRoundTripOnOneLineEach) {
  TIEBitmap b(1, 1, ie8g);
  TImageIO io(&b);
  io.Params().PXM_Comments = {"first", "two\nlines"};
  std::ostringstream out;
  ASSERT_TRUE(testing::Succeeded(io.SaveToStreamPXM(out)));
  // The raster byte is appended as char(0), since a zero inside the literal would end the string
  // early.
  EXPECT_EQ(out.str(), std::string("P5\n# first\n# two lines\n1 1\n255\n") + char(0));

  TImageIO reader;
  ASSERT_TRUE(testing::Succeeded(LoadBytes(reader, out.str())));
  EXPECT_EQ(reader.Params().PXM_Comments, (std::vector<std::string>{"first", "two lines"}));
}

// A bitmap with no pixels is refused with this exact message.
TEST(PNMWriter, EmptyImageFails) {
  TIEBitmap empty;
  TImageIO io(&empty);
  std::ostringstream out;
  const TResult saved = io.SaveToStreamPXM(out);
  EXPECT_TRUE(saved.Failed());
  EXPECT_EQ(saved.Message(), "the image is empty");
}

// A 64x64 ie24RGB copy needs 12288 bytes, above the 1024-byte block limit, and fragmenting and
// disk fallback are both off. The write therefore fails and nothing reaches the stream.
TEST(PNMWriter, FailsWhenTheRGBCopyCannotBeMade) {
  TIEBitmap source(64, 64, ie32RGB);
  // The settings are global. No ASSERT sits between the change and the restore below, so later
  // tests always see the saved values.
  const TIEImageSettings saved = IEGlobalSettings();
  // No store can be found for the ie24RGB copy the writer needs.
  IEGlobalSettings().MaxContiguousBlock = 1024;
  IEGlobalSettings().AutoFragmentBitmap = false;
  IEGlobalSettings().UseDiskOnMemoryFailure = false;
  TImageIO io(&source);
  std::ostringstream out;
  const TResult written = io.SaveToStreamPXM(out);
  IEGlobalSettings() = saved;
  EXPECT_TRUE(written.Failed());
  EXPECT_EQ(out.str(), "");
}

// The .pam extension selects P7 for every format. A native reload must give back the same format.
TEST(PNMWriter, PamNameAlwaysGivesAP7File) {
  for (TIEPixelFormat format : {TIEPixelFormat::ie1g, TIEPixelFormat::ie8g, TIEPixelFormat::ie24RGB}) {
    TIEBitmap bitmap(9, 2, format);
    bitmap.Fill(0);
    // After Fill(0) every ie1g pixel is black. Pixel (8,1) lies in the second byte of the row, so
    // the bit checks below cover the byte boundary.
    if (format == TIEPixelFormat::ie1g) bitmap.SetPixelBit(8, 1, true);  // one white pixel
    TImageIO io(&bitmap);
    testing::TTempDir dir;
    ASSERT_TRUE(testing::Succeeded(io.SaveToFile(dir.File("out.pam"))));
    const std::string text = testing::ReadFileText(dir.File("out.pam"));
    EXPECT_EQ(text.substr(0, 3), "P7\n") << int(format);
    TImageIO back;
    back.SetNativePixelFormat(true);
    ASSERT_TRUE(testing::Succeeded(back.LoadFromFile(dir.File("out.pam"))));
    EXPECT_EQ(back.IEBitmap()->PixelFormat(), format);
    if (format == TIEPixelFormat::ie1g) {
      EXPECT_TRUE(back.IEBitmap()->PixelBit(8, 1));
      EXPECT_FALSE(back.IEBitmap()->PixelBit(7, 1));
    }
    // The same image under a .pbm/.pgm/.ppm name stays a classic Netpbm file.
    ASSERT_TRUE(testing::Succeeded(io.SaveToFile(dir.File("out.pnm"))));
    EXPECT_NE(testing::ReadFileText(dir.File("out.pnm")).substr(0, 2), "P7");
  }
}

}  // namespace
}  // namespace murolux
