// The PCX reader and writer: round trips of every depth the writer makes,
// the bytes of its run-length encoding, and the files the reader refuses.

#include <gtest/gtest.h>

#include <sstream>

#include "CodecFileSupport.h"
#include "TempDir.h"
#include "io/LittleEndian.h"
#include "io/TImageIO.h"
#include "io/pcx/PcxCodec.h"
#include "io/pcx/PcxFormat.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;
using enum TIEPixelFormat;

// Write and Read run the PCX entry points through the shared encode and decode helpers.
std::string Write(TIEBitmap& bmp, TIOParamsVals& params) { return EncodeFile(IEWritePCX, bmp, params); }

void Read(const std::string& file, TDecodedFile& r) { DecodeFile(IEReadPCX, file, r); }

// A header for the given layout and size, followed by data.
std::string File(int bits, int planes, int w, int h, int bpl, const std::string& data, int encoding = 1) {
  // The header holds inclusive bounds, so a width w is stored as XMax = w - 1, the last column
  // index. Callers pass bytes per line and raw or RLE data separately, so the tests can build
  // layouts the writer would never make.
  pcx::THeader header;
  header.Encoding = uint8_t(encoding);
  header.BitsPerPixel = uint8_t(bits);
  header.Planes = uint8_t(planes);
  header.XMax = uint16_t(w - 1);
  header.YMax = uint16_t(h - 1);
  header.BytesPerLine = uint16_t(bpl);
  header.DpiX = header.DpiY = 150;
  const auto bytes = pcx::EncodeHeader(header);
  return std::string(bytes.begin(), bytes.end()) + data;
}

// A two-colour ie24RGB image comes back as ie1g with 1 bit. Palette images of 4 and 8 bits come
// back as ie24RGB.
TEST(PcxCodec, EveryDepthRoundTripsRawAndCompressed) {
  TIEBitmap bits(13, 5, ie1g);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) bits.SetPixelBit(x, y, (x * y + x) % 3 == 0);
  TIEBitmap blackWhite;
  blackWhite.Allocate(13, 5, ie24RGB);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) blackWhite.SetPixel24(x, y, (x + y) % 2 ? TRGB{255, 255, 255} : TRGB{});
  TIEBitmap sixteen, twoHundred, photo;
  FillColors(sixteen, 13, 5, 16);
  FillColors(twoHundred, 41, 9, 200);
  FillGradient(photo, 37, 11);
  TIEBitmap gray(7, 3, ie8g);  // a format the file cannot hold: written as 24 bits
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) gray.SetPixel8(x, y, uint8_t(x * 40 + y));

  struct TCase {
    const char* Name;
    TIEBitmap* Image;
    int BitsPerSample, SamplesPerPixel;
    TIEPixelFormat ReadFormat;
  } cases[] = {
      {"1 bit", &bits, 1, 1, ie1g},
      {"black and white", &blackWhite, 1, 1, ie1g},
      {"16 colours", &sixteen, 4, 1, ie24RGB},
      {"256 colours", &twoHundred, 8, 1, ie24RGB},
      {"24 bits", &photo, 8, 3, ie24RGB},
      {"8-bit gray", &gray, 8, 3, ie24RGB},
  };
  // Every case is written twice, run-length encoded and raw. Each must reproduce the pixels and
  // report its bits, samples and compression.
  for (const TCase& c : cases)
    for (auto compression : {TIOPCXCompression::ioPCX_RLE, TIOPCXCompression::ioPCX_UNCOMPRESSED}) {
      TIOParamsVals params;
      params.BitsPerSample = c.BitsPerSample;
      params.SamplesPerPixel = c.SamplesPerPixel;
      params.PCX_Compression = compression;
      const std::string file = Write(*c.Image, params);
      TDecodedFile r;
      Read(file, r);
      ASSERT_FALSE(r.Failed) << c.Name << ": " << r.Reason;
      EXPECT_EQ(r.Bitmap.PixelFormat(), c.ReadFormat) << c.Name;
      EXPECT_TRUE(SamePixels(r.Bitmap, *c.Image)) << c.Name;
      EXPECT_EQ(r.Params.BitsPerSample, c.BitsPerSample) << c.Name;
      EXPECT_EQ(r.Params.SamplesPerPixel, c.SamplesPerPixel) << c.Name;
      EXPECT_EQ(r.Params.PCX_Compression, compression) << c.Name;
      // Byte 2 of the file is the header's encoding field: 1 for RLE, 0 for raw.
      EXPECT_EQ(file[2], compression == TIOPCXCompression::ioPCX_RLE ? 1 : 0) << c.Name;
    }
}

// Bytes per line is rounded up to even, so 3 becomes 4. Bytes of 0xC0 and above need a count byte
// even alone: a lone 200 becomes C1 C8. Runs become C0+n then the value: two 7s give C2 07. The
// pad byte goes out on its own after the green run of three zeros.
TEST(PcxCodec, RunLengthLinesExpandToTheirEvenBytesPerLine) {
  // Red plane: a byte of 200 alone, then a run of two; odd length, so a pad byte.
  TIEBitmap bmp(3, 1, ie24RGB);
  bmp.SetPixel24(0, 0, TRGB{.b = 1, .g = 0, .r = 200});
  bmp.SetPixel24(1, 0, TRGB{.b = 2, .g = 0, .r = 7});
  bmp.SetPixel24(2, 0, TRGB{.b = 3, .g = 0, .r = 7});
  TIOParamsVals params;
  const std::string file = Write(bmp, params);
  // Offset 66 is the header's bytes-per-line field.
  EXPECT_EQ(GetLE16(reinterpret_cast<const uint8_t*>(file.data()) + 66), 4);  // bytes per line
  const std::string expected(
      "\xC1\xC8\xC2\x07\x00"  // red
      "\xC3\x00\x00"          // green
      "\x01\x02\x03\x00",
      12);  // blue
  EXPECT_EQ(file.substr(pcx::kHeaderSize), expected);

  // A run of 100 is cut at 63.
  TIEBitmap wide(100, 1, ie24RGB);
  wide.Fill(0);
  // 100 zero bytes per plane line give a run of 63 (FF 00) and then one of 37 (E5 00).
  const std::string runs = Write(wide, params).substr(pcx::kHeaderSize, 4);
  EXPECT_EQ(runs, std::string("\xFF\x00\xE5\x00", 4));
}

// A run does not stop at the end of a plane line. Here C4 0A writes four bytes of 10, filling the
// two red and two green bytes, and 01 02 become the blue line.
TEST(PcxCodec, RunsCarryOverIntoTheNextPlaneLineAndStopAtTheLast) {
  // 2 x 1, 24 bits: one run of four fills the red and the green line.
  TDecodedFile r;
  Read(File(8, 3, 2, 1, 2, std::string("\xC4\x0A\x01\x02", 4)), r);
  ASSERT_FALSE(r.Failed) << r.Reason;
  EXPECT_EQ(r.Bitmap.Pixel24(0, 0), (TRGB{.b = 1, .g = 10, .r = 10}));
  EXPECT_EQ(r.Bitmap.Pixel24(1, 0), (TRGB{.b = 2, .g = 10, .r = 10}));

  // A run of 63 for the 6 bytes of the image: the rest is dropped.
  TDecodedFile past;
  // FF 0B asks for 63 bytes of 11 where the image holds only 6. The surplus is discarded, not
  // taken as an error.
  Read(File(8, 3, 2, 1, 2, std::string("\xFF\x0B", 2)), past);
  ASSERT_FALSE(past.Failed) << past.Reason;
  EXPECT_EQ(past.Bitmap.Pixel24(1, 0), (TRGB{11, 11, 11}));
}

// Each file is checked for its bits, planes and palette size. Palette images of 2 to 8 bits are
// read as ie24RGB, and 8 bits in 4 planes also gains an alpha channel.
TEST(PcxCodec, ReadReportsTheFileLayout) {
  struct TCase {
    const char* File;
    int BitsPerSample, SamplesPerPixel, ColorMapCount;
    TIEPixelFormat Format;
    bool Alpha;
  } cases[] = {
      {"pcx/kimageformats/read/mono.pcx", 1, 1, 2, ie1g, false},
      {"pcx/kryptan/cga/CGA_FSD.PCX", 2, 1, 4, ie24RGB, false},
      {"pcx/kimageformats/read/ICONDOC.pcx", 3, 1, 8, ie24RGB, false},
      {"pcx/kimageformats/read/16color.pcx", 4, 1, 16, ie24RGB, false},
      {"pcx/kimageformats/read/indexed4.pcx", 4, 1, 16, ie24RGB, false},
      {"pcx/kimageformats/read/indexed8.pcx", 8, 1, 256, ie24RGB, false},
      {"pcx/kimageformats/read/rgb.pcx", 8, 3, 0, ie24RGB, false},
      {"pcx/kimageformats/read/dice_rgba.pcx", 8, 4, 0, ie24RGB, true},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> data = ReadBytes(DataPath(c.File));
    TDecodedFile r;
    Read(std::string(data.begin(), data.end()), r);
    ASSERT_FALSE(r.Failed) << c.File << ": " << r.Reason;
    EXPECT_EQ(r.Params.BitsPerSample, c.BitsPerSample) << c.File;
    EXPECT_EQ(r.Params.SamplesPerPixel, c.SamplesPerPixel) << c.File;
    EXPECT_EQ(r.Params.ColorMapCount(), c.ColorMapCount) << c.File;
    EXPECT_EQ(r.Bitmap.PixelFormat(), c.Format) << c.File;
    EXPECT_EQ(r.Bitmap.HasAlphaChannel(), c.Alpha) << c.File;
    EXPECT_EQ(r.Params.ImageCount(), 1);
  }
}

// The 16-bit field at offset 14 is one of the two resolution fields. Zeroing it alone must send
// both axes to the default, not just one.
TEST(PcxCodec, ResolutionZeroOnOneAxisGivesTheDefaultOnBoth) {
  std::string file = File(8, 3, 1, 1, 2, std::string("\x01\x02\x03\x04\x05\x06", 6), 0);
  PutLE16(reinterpret_cast<uint8_t*>(file.data()) + 14, 0);
  TDecodedFile r;
  Read(file, r);
  ASSERT_FALSE(r.Failed) << r.Reason;
  EXPECT_EQ(r.Params.DpiX(), IEDefaultDpi().X);
  EXPECT_EQ(r.Params.DpiY(), IEDefaultDpi().Y);
  EXPECT_EQ(r.Params.PCX_Version, 5);
}

TEST(PcxCodec, MalformedFilesFailWithAReason) {
  // Byte 0 is the maker byte. Any value other than the one PCX uses must be refused.
  std::string wrongMaker = File(8, 3, 1, 1, 2, std::string(6, '\0'), 0);
  wrongMaker[0] = 11;
  std::string backwards = File(8, 3, 4, 1, 4, std::string(12, '\0'), 0);
  // Offset 4 is xmin. Setting it to 9 puts it past xmax 3.
  PutLE16(reinterpret_cast<uint8_t*>(backwards.data()) + 4, 9);  // xmin past xmax
  struct TCase {
    const char* Name;
    std::string File;
    const char* Reason;
  } cases[] = {
      {"shorter than the header", std::string(100, '\x0A'), "shorter than the PCX header"},
      {"not PCX", wrongMaker, "not a PCX file"},
      {"encoding 2", File(8, 3, 1, 1, 2, "", 2), "unknown PCX encoding 2"},
      {"8 bits in 2 planes", File(8, 2, 1, 1, 2, std::string(4, '\0')), "unsupported PCX layout"},
      {"xmax below xmin", backwards, "end lies before its start"},
      {"bytes per line too few", File(8, 1, 88, 1, 12, std::string(900, '\0')), "bytes per line 12 too few"},
      {"palette inside the header", File(8, 1, 2, 1, 2, std::string(600, '\0')),
       "too short for the 256-colour palette"},
      {"pixel data ends early", File(8, 3, 4, 2, 4, "\xC9\x01\xC9\x01"), "pixel data ends at row 1"},
      {"run value missing", File(8, 3, 4, 1, 4, "\xC9"), "pixel data ends at row 0"},
      {"a huge size from a few bytes", File(8, 3, 30000, 30000, 30000, "\xFF\x00"), "too short for its image"},
  };
  for (const TCase& c : cases) {
    TDecodedFile r;
    // The read runs over a bitmap that already holds an image, as a caller's might.
    r.Bitmap.Allocate(2, 2, ie8g);
    Read(c.File, r);
    EXPECT_TRUE(r.Failed) << c.Name;
    // Only a fragment of each reason is matched. For instance, two C9 01 runs give 18 bytes
    // against 12 per row, so the data stops inside row 1. A 30000-square image from two bytes
    // fails before any large allocation is checked for.
    EXPECT_NE(r.Reason.find(c.Reason), std::string::npos) << c.Name << ": " << r.Reason;
  }
}

// Layouts PCX lacks are raised or cut to one it holds: 16-bit or 2- and 4-sample output becomes
// 8x3, 2 bits becomes 4, and 1 bit wins over any sample count. Bytes 3 and 65 of the file hold
// bits and planes.
TEST(PcxCodec, DepthsTheFormatLacksAreRaisedToOneItHolds) {
  TIEBitmap photo;
  FillGradient(photo, 9, 4);
  TIEBitmap four;
  FillColors(four, 9, 4, 4);
  struct TCase {
    int BitsPerSample, SamplesPerPixel;
    TIEBitmap* Image;
    int FileBits, FilePlanes;
  } cases[] = {
      {16, 3, &photo, 8, 3},  // 48 bits
      {8, 2, &photo, 8, 3},   // 16 bits
      {8, 4, &photo, 8, 3},   // samples limited to 3
      {2, 1, &four, 4, 1},    // 4 colours
      {1, 3, &four, 1, 1},    // 1 bit wins
      {0, 3, &photo, 8, 3},
  };
  for (const TCase& c : cases) {
    TIOParamsVals params;
    params.BitsPerSample = c.BitsPerSample;
    params.SamplesPerPixel = c.SamplesPerPixel;
    const std::string file = Write(*c.Image, params);
    ASSERT_GT(file.size(), pcx::kHeaderSize);
    EXPECT_EQ(file[3], c.FileBits) << c.BitsPerSample << "x" << c.SamplesPerPixel;
    EXPECT_EQ(file[65], c.FilePlanes) << c.BitsPerSample << "x" << c.SamplesPerPixel;
    TDecodedFile r;
    Read(file, r);
    ASSERT_FALSE(r.Failed) << r.Reason;
    // A 1-bit file cannot hold four colours, so pixels are compared only for the deeper files.
    if (c.FileBits > 1) {
      EXPECT_TRUE(SamePixels(r.Bitmap, *c.Image)) << c.BitsPerSample << "x" << c.SamplesPerPixel;
    }
  }
}

// Red appears first in each row, yet white must still be the set bit. The palette at offset 16
// holds red (C8 00 00 in R, G, B order) at entry 0 and white at entry 1.
TEST(PcxCodec, TwoColoursKeepTheirPolarityAndGoIntoThePalette) {
  // White paper with red ink: white must stay the set bit, whichever comes first.
  TIEBitmap bmp(8, 2, ie24RGB);
  const TRGB white{255, 255, 255}, red{.b = 0, .g = 0, .r = 200};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) bmp.SetPixel24(x, y, x == 3 ? red : white);
  TIOParamsVals params;
  params.BitsPerSample = 1;
  const std::string file = Write(bmp, params);
  EXPECT_EQ(file.substr(16, 6), std::string("\xC8\x00\x00\xFF\xFF\xFF", 6));  // entries 0 and 1
  TDecodedFile r;
  Read(file, r);
  ASSERT_FALSE(r.Failed) << r.Reason;
  EXPECT_FALSE(r.Bitmap.PixelBit(3, 1));
  EXPECT_TRUE(r.Bitmap.PixelBit(0, 0));
  EXPECT_TRUE(r.Bitmap.PixelBit(7, 1));
}

// 65537 columns cannot fit the 16-bit XMax. The writer reports this through the progress record's
// abort flag and reason, not through a return value.
TEST(PcxCodec, ImagesTooLargeForTheHeaderAreRefused) {
  TIEBitmap wide(65537, 1, ie1g);
  TIOParamsVals params;
  std::ostringstream out;
  TTestProgress p;
  IEWritePCX(out, wide, params, p.rec);
  EXPECT_TRUE(p.aborting);
  EXPECT_EQ(p.reason, "a PCX file cannot hold an image of 65537 x 1");
}

// The front chooses PCX from the extension, here in upper case, and records the format's code on
// reading. The bitmap's default DPI of 300 survives the round trip.
TEST(PcxCodec, TheFrontReadsAndWritesByExtension) {
  TTempDir dir;
  TImageIO io;
  FillGradient(*io.IEBitmap(), 20, 10);
  ASSERT_TRUE(testing::Succeeded(io.SaveToFile(dir.File("a.PCX"))));
  TImageIO back;
  ASSERT_TRUE(testing::Succeeded(back.LoadFromFile(dir.File("a.PCX"))));
  EXPECT_EQ(back.Params().FileType, 4);
  EXPECT_TRUE(SamePixels(*back.IEBitmap(), *io.IEBitmap()));
  EXPECT_EQ(back.Params().DpiX(), 300);
}

}  // namespace
}  // namespace murolux
