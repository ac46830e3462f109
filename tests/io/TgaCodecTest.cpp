// The TGA reader and writer: round trips of every depth the writer makes,
// origins, mirrored rows, packets across rows, alpha, the version 2
// extension area, and the files the reader refuses.

#include <gtest/gtest.h>

#include <sstream>

#include "CodecFileSupport.h"
#include "TempDir.h"
#include "io/LittleEndian.h"
#include "io/TImageIO.h"
#include "io/tga/TgaCodec.h"
#include "io/tga/TgaExtension.h"
#include "io/tga/TgaFormat.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;
using enum TIEPixelFormat;

std::string Write(TIEBitmap& bmp, TIOParamsVals& params) { return EncodeFile(IEWriteTGA, bmp, params); }

void Read(const std::string& file, TDecodedFile& r) { DecodeFile(IEReadTGA, file, r); }

tga::THeader Header(uint8_t type, uint8_t depth, int w, int h, uint8_t descriptor = tga::kTopToBottom) {
  tga::THeader header;
  header.ImageType = type;
  header.Depth = depth;
  header.Width = uint16_t(w);
  header.Height = uint16_t(h);
  header.Descriptor = descriptor;
  return header;
}

std::string File(const tga::THeader& header, const std::string& rest) {
  const auto bytes = tga::EncodeHeader(header);
  return std::string(bytes.begin(), bytes.end()) + rest;
}

// Each case is written twice, once asking for RLE and once raw, then read back and compared pixel
// for pixel. The writer may change params, so the TGA_Compressed it leaves behind is checked as
// well as the one the reader reports.
TEST(TgaCodec, EveryDepthRoundTrips) {
  TIEBitmap bits(21, 3, ie1g);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 21; ++x) bits.SetPixelBit(x, y, (x * 7 + y) % 5 < 2);
  TIEBitmap blackWhite;
  // Only black and white are used, so the writer can store this 24-bit image at 1 bit, as its case
  // below asks.
  blackWhite.Allocate(21, 3, ie24RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 21; ++x) blackWhite.SetPixel24(x, y, x % 4 == y ? TRGB{} : TRGB{255, 255, 255});
  TIEBitmap sixteen, twoHundred, gray, photo, withAlpha;
  FillColors(sixteen, 300, 4, 16);
  FillColors(twoHundred, 300, 4, 200);
  gray.Allocate(300, 4, ie24RGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 300; ++x) gray.SetPixel24(x, y, TRGB{uint8_t(x / 3), uint8_t(x / 3), uint8_t(x / 3)});
  FillGradient(photo, 300, 4);
  FillGradient(withAlpha, 30, 4);
  // Triplets a, b, b: a literal of one and a run of two, the longest encoding.
  TIEBitmap triplets(300, 4, ie24RGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 300; ++x) {
      // For y = 0, x = 0, 1, 2 give 0, 1, 1 and x = 3, 4, 5 give 2, 3, 3. Each triplet's first
      // value differs from the value before it.
      const uint8_t v = uint8_t(x / 3 * 2 + (x % 3 != 0) + y);
      triplets.SetPixel24(x, y, TRGB{v, v, v});
    }
  TIEBitmap gray8(7, 4, ie8g);  // a format the file cannot hold: written as 24 bits
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) gray8.SetPixel8(x, y, uint8_t(x * 40 + y));
  // Alpha is x * 8 + y, which is zero only at (0, 0). The channel is therefore not all zero, and
  // the reader keeps it.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 30; ++x) withAlpha.SetAlphaPixel(x, y, uint8_t(x * 8 + y));

  struct TCase {
    const char* Name;
    TIEBitmap* Image;
    int BitsPerSample, SamplesPerPixel;
    bool GrayLevel;
    // Neither 1-bit output nor 32-bit output with alpha keeps RLE, so for those two the flag comes
    // back false even when true was asked for.
    bool CompressedKept;  // whether TGA_Compressed survives the save
  } cases[] = {
      {"1 bit", &bits, 1, 1, false, false},
      {"black and white", &blackWhite, 1, 1, false, false},
      {"16 colours", &sixteen, 4, 1, false, true},
      {"256 colours", &twoHundred, 8, 1, false, true},
      {"gray levels", &gray, 8, 1, true, true},
      {"24 bits", &photo, 8, 3, false, true},
      {"32 bits", &withAlpha, 8, 3, false, false},
      {"8-bit gray", &gray8, 8, 3, false, true},
      {"short packets, gray", &triplets, 8, 1, true, true},
      {"short packets, 24 bits", &triplets, 8, 3, false, true},
  };
  for (const TCase& c : cases)
    for (bool compressed : {true, false}) {
      TIOParamsVals params;
      params.BitsPerSample = c.BitsPerSample;
      params.SamplesPerPixel = c.SamplesPerPixel;
      params.TGA_GrayLevel = c.GrayLevel;
      params.TGA_Compressed = compressed;
      const std::string file = Write(*c.Image, params);
      EXPECT_EQ(params.TGA_Compressed, compressed && c.CompressedKept) << c.Name;
      TDecodedFile r;
      Read(file, r);
      ASSERT_FALSE(r.Failed) << c.Name << ": " << r.Reason;
      EXPECT_TRUE(SamePixels(r.Bitmap, *c.Image)) << c.Name << (compressed ? " RLE" : " raw");
      EXPECT_EQ(r.Params.TGA_Compressed, compressed && c.CompressedKept) << c.Name;
      EXPECT_EQ(r.Params.TGA_GrayLevel, c.GrayLevel) << c.Name;
      ASSERT_EQ(r.Bitmap.HasAlphaChannel(), c.Image->HasAlphaChannel()) << c.Name;
      if (!r.Bitmap.HasAlphaChannel()) continue;
      // Only row 3, the last row, is compared. For a bottom-to-top file that row is stored first.
      for (int x = 0; x < c.Image->Width(); ++x)
        EXPECT_EQ(r.Bitmap.AlphaChannel()->Pixel8(x, 3), c.Image->AlphaChannel()->Pixel8(x, 3)) << x;
    }
}

// A 4-bit palette goes out as 8-bit indices, with a colour map of exactly 16 entries of 24 bits.
// The header is decoded directly from the written bytes.
TEST(TgaCodec, SixteenColoursGoOutAsBytesWithASixteenEntryMap) {
  TIEBitmap bmp;
  FillColors(bmp, 10, 2, 16);
  TIOParamsVals params;
  params.BitsPerSample = 4;
  params.SamplesPerPixel = 1;
  params.TGA_Compressed = false;
  const std::string file = Write(bmp, params);
  tga::THeader h;
  ASSERT_TRUE(tga::DecodeHeader(reinterpret_cast<const uint8_t*>(file.data()), file.size(), h));
  EXPECT_EQ(h.ImageType, tga::kColorMapped);
  EXPECT_EQ(h.Depth, 8);
  EXPECT_EQ(h.MapLength, 16);
  EXPECT_EQ(h.MapEntryBits, 24);
  EXPECT_EQ(params.ColorMapCount(), 16);
}

TEST(TgaCodec, OriginAndDirectionPlaceTheStoredRows) {
  // 2 x 2, 24 bits, stored pixels A B / C D.
  const std::string pixels("\x01\x00\x00\x02\x00\x00\x03\x00\x00\x04\x00\x00", 12);
  struct TCase {
    uint8_t Descriptor;
    uint8_t TopLeft, TopRight, BottomLeft, BottomRight;  // blue values read
  } cases[] = {
      {0x00, 3, 4, 1, 2},  // bottom-left origin: the first stored row is the bottom one
      {0x20, 1, 2, 3, 4},
      {0x10, 4, 3, 2, 1},
      {0x30, 2, 1, 4, 3},
  };
  for (const TCase& c : cases) {
    TDecodedFile r;
    Read(File(Header(tga::kTrueColor, 24, 2, 2, c.Descriptor), pixels), r);
    ASSERT_FALSE(r.Failed) << r.Reason;
    EXPECT_EQ(r.Bitmap.Pixel24(0, 0).b, c.TopLeft) << int(c.Descriptor);
    EXPECT_EQ(r.Bitmap.Pixel24(1, 0).b, c.TopRight) << int(c.Descriptor);
    EXPECT_EQ(r.Bitmap.Pixel24(0, 1).b, c.BottomLeft) << int(c.Descriptor);
    EXPECT_EQ(r.Bitmap.Pixel24(1, 1).b, c.BottomRight) << int(c.Descriptor);
  }

  // A mirrored 1-bit row of 10 pixels: 1100000001 read right to left.
  TDecodedFile bits;
  Read(File(Header(tga::kGray, 1, 10, 1, 0x30), std::string("\xC0\x40", 2)), bits);
  ASSERT_FALSE(bits.Failed) << bits.Reason;
  // Stored bits 0 and 1 are set, and so is stored bit 9, the first bit of the second byte. Read
  // right to left, x = 9 - stored position, so x = 0, 8 and 9 are set.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(bits.Bitmap.PixelBit(x, 0), x == 0 || x >= 8) << x;
}

TEST(TgaCodec, PacketsContinueOnTheNextRowAndStopAtTheLast) {
  // 3 x 2 gray: a run of 4 that ends on the second row, then a literal of 2;
  // then a file whose one run passes the end of the image.
  TDecodedFile r;
  // 0x83 is a run of 3 + 1 = 4 of value 9. It fills row 0 and the first pixel of row 1. 0x01 is a
  // literal of 2 (7 and 8), which completes the six pixels. The run packet after it is never
  // reached.
  Read(File(Header(tga::kGray | tga::kCompressedType, 8, 3, 2), std::string("\x83\x09\x01\x07\x08\xE3\x05", 7)),
       r);
  ASSERT_FALSE(r.Failed) << r.Reason;
  const uint8_t expected[2][3] = {{9, 9, 9}, {9, 7, 8}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(r.Bitmap.Pixel24(x, y).g, expected[y][x]) << x << "," << y;

  TDecodedFile past;
  // A single run of 128 over a 6-pixel image. The reader stops at the last pixel, does not fail,
  // and that pixel holds the run's value.
  Read(File(Header(tga::kGray | tga::kCompressedType, 8, 3, 2), std::string("\xFF\x05", 2)), past);
  ASSERT_FALSE(past.Failed) << past.Reason;
  EXPECT_EQ(past.Bitmap.Pixel24(2, 1).g, 5);
}

TEST(TgaCodec, AlphaOfZeroEverywhereIsDropped) {
  for (uint8_t a : {0, 255}) {
    const std::string pixel{'\x10', '\x20', '\x30', char(a)};
    TDecodedFile r;
    // Descriptor 0x28 is top-to-bottom with 8 attribute bits. Two identical pixels have either
    // alpha 0 or 255. All-zero alpha yields no channel, and 255 yields a channel of 255.
    Read(File(Header(tga::kTrueColor, 32, 2, 1, 0x28), pixel + pixel), r);
    ASSERT_FALSE(r.Failed) << r.Reason;
    EXPECT_EQ(r.Bitmap.Pixel24(1, 0), (TRGB{0x10, 0x20, 0x30}));
    ASSERT_EQ(r.Bitmap.HasAlphaChannel(), a != 0);
    if (a != 0) {
      EXPECT_EQ(r.Bitmap.AlphaChannel()->Pixel8(1, 0), 255);
    }
  }
}

TEST(TgaCodec, SixteenBitPixelsScaleFiveBitsToFull) {
  // 0x7FFF white, 0x8000 black with the attribute bit, 0x0421 the lowest step.
  TDecodedFile r;
  // Descriptor 0x21 is top-to-bottom with 1 attribute bit. 0x0421 has 1 in each 5-bit channel,
  // which scales from 1 of 31 to 8. The attribute bit of the second pixel still produces no alpha
  // channel.
  Read(File(Header(tga::kTrueColor, 16, 3, 1, 0x21), std::string("\xFF\x7F\x00\x80\x21\x04", 6)), r);
  ASSERT_FALSE(r.Failed) << r.Reason;
  EXPECT_EQ(r.Bitmap.Pixel24(0, 0), (TRGB{255, 255, 255}));
  EXPECT_EQ(r.Bitmap.Pixel24(1, 0), (TRGB{0, 0, 0}));
  EXPECT_EQ(r.Bitmap.Pixel24(2, 0), (TRGB{8, 8, 8}));
  EXPECT_FALSE(r.Bitmap.HasAlphaChannel());
  // The reader reports the file's 5 bits per channel, not the 8 it expands them to.
  EXPECT_EQ(r.Params.BitsPerSample, 5);
}

TEST(TgaCodec, FourBitIndicesDecodeThroughTheColourMap) {
  tga::THeader h = Header(tga::kColorMapped, 4, 3, 1);
  h.ColorMapType = 1;
  // The map starts at index 1, so index 1 selects its first entry and index 2 selects its second.
  h.MapFirst = 1;
  h.MapLength = 2;
  h.MapEntryBits = 24;
  const std::string map("\x0A\x0B\x0C\x1A\x1B\x1C", 6);
  TDecodedFile r;
  // The bytes 0x12 0x10 carry indices 1, 2, 1, 0, high nibble first. Only the first three are
  // pixels of this 3-pixel row.
  Read(File(h, map + std::string("\x12\x10", 2)), r);
  ASSERT_FALSE(r.Failed) << r.Reason;
  EXPECT_EQ(r.Bitmap.Pixel24(0, 0), (TRGB{0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(r.Bitmap.Pixel24(1, 0), (TRGB{0x1A, 0x1B, 0x1C}));
  EXPECT_EQ(r.Bitmap.Pixel24(2, 0), (TRGB{0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(r.Params.ColorMapCount(), 2);
}

TEST(TgaCodec, MalformedFilesFailWithAReason) {
  tga::THeader mapped = Header(tga::kColorMapped, 8, 2, 1);
  mapped.ColorMapType = 1;
  mapped.MapEntryBits = 24;
  tga::THeader pastEnd = mapped;
  // 200 + 57 = 257 entries, one more than an 8-bit index can reach. The data holds 57 three-byte
  // entries and two pixel bytes.
  pastEnd.MapFirst = 200;
  pastEnd.MapLength = 57;
  tga::THeader smallMap = mapped;
  // The map has two entries, 0 and 1, so the second pixel's index 2 lies outside it.
  smallMap.MapLength = 2;
  tga::THeader byteEntries = mapped;
  byteEntries.MapLength = 2;
  byteEntries.MapEntryBits = 8;
  tga::THeader withId = Header(tga::kTrueColor, 24, 1, 1);
  withId.IdLength = 40;
  struct TCase {
    const char* Name;
    std::string File;
    const char* Reason;
  } cases[] = {
      {"shorter than the header", std::string(17, '\x02'), "shorter than the TGA header"},
      {"type 4", File(Header(4, 24, 1, 1), "abc"), "unsupported TGA image type 4"},
      {"depth 15", File(Header(tga::kTrueColor, 15, 1, 1), "ab"), "unsupported TGA pixel depth 15"},
      {"zero width", File(Header(tga::kTrueColor, 24, 0, 1), ""), "empty image"},
      {"map past index 255", File(pastEnd, std::string(57 * 3 + 2, '\0')), "pass index 255"},
      {"index outside the map", File(smallMap, std::string(6, '\0') + "\x01\x02"), "palette index 2 outside"},
      {"8-bit map entries", File(byteEntries, std::string(4, '\0')), "colour map entry size 8"},
      {"16-bit indices", File(Header(tga::kColorMapped, 16, 1, 1), "ab"), "16-bit indices"},
      {"4 bits without a map", File(Header(tga::kGray, 4, 2, 1), "a"), "without a colour map"},
      {"id field past the end", File(withId, "abc"), "identification field"},
      {"raw pixels cut short", File(Header(tga::kTrueColor, 24, 4, 4), std::string(40, '\0')),
       "too short for its image"},
      {"packets cut short",
       File(Header(tga::kTrueColor | tga::kCompressedType, 24, 4, 4), "\x83\x01\x02\x03\x03\x01"),
       "pixel data ends at row 1"},
  };
  for (const TCase& c : cases) {
    TDecodedFile r;
    Read(c.File, r);
    EXPECT_TRUE(r.Failed) << c.Name;
    // Each reason is matched as a substring, so the expected text may be only part of the message.
    EXPECT_NE(r.Reason.find(c.Reason), std::string::npos) << c.Name << ": " << r.Reason;
  }
}

TEST(TgaCodec, ExtensionAreaRoundTripsAndDefaultsWithoutIt) {
  TIEBitmap bmp;
  FillGradient(bmp, 4, 3);
  TIOParamsVals params;
  params.TGA_Author = "Ada";
  params.TGA_ImageName = "Poster";
  params.TGA_Date = TIEDateTime{2024, 2, 29, 23, 59, 58};
  params.TGA_Background = TRGB{.b = 3, .g = 2, .r = 1};
  params.TGA_AspectRatio = 0.5;
  params.TGA_Descriptor = "made here";
  const std::string file = Write(bmp, params);
  // The footer's first four bytes give the extension area's offset. Here the area lies directly
  // before the footer, at the end of the file.
  const size_t ext = GetLE32(reinterpret_cast<const uint8_t*>(file.data()) + file.size() - tga::kFooterSize);
  ASSERT_EQ(ext + tga::kExtensionSize + tga::kFooterSize, file.size());
  const uint8_t* e = reinterpret_cast<const uint8_t*>(file.data()) + ext;
  EXPECT_EQ(GetLE16(e), tga::kExtensionSize);
  // Gamma is stored as a numerator and a denominator, 22000 / 10000 = 2.2, even though no gamma
  // was set on the params.
  EXPECT_EQ(GetLE16(e + 478), 22000);  // gamma 2.2
  EXPECT_EQ(GetLE16(e + 480), 10000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 471), 3), "\x01\x02\x03");

  TDecodedFile r;
  Read(file, r);
  ASSERT_FALSE(r.Failed) << r.Reason;
  EXPECT_EQ(r.Params.TGA_Author, "Ada");
  EXPECT_EQ(r.Params.TGA_ImageName, "Poster");
  EXPECT_EQ(r.Params.TGA_Date, (TIEDateTime{2024, 2, 29, 23, 59, 58}));
  EXPECT_EQ(r.Params.TGA_Background, (TRGB{.b = 3, .g = 2, .r = 1}));
  EXPECT_DOUBLE_EQ(r.Params.TGA_AspectRatio, 0.5);
  EXPECT_DOUBLE_EQ(r.Params.TGA_Gamma, 2.2);
  EXPECT_EQ(r.Params.TGA_Descriptor, "made here");

  // A date that is no day, an offset past the end, and no footer: the defaults.
  std::string badDate = file;
  // The month and day fields of the extension's date are overwritten to make a date that does not
  // exist.
  PutLE16(reinterpret_cast<uint8_t*>(badDate.data()) + ext + 367, 2);  // February 31
  PutLE16(reinterpret_cast<uint8_t*>(badDate.data()) + ext + 369, 31);
  std::string badOffset = file;
  // The offset is set to the file size, so the extension area would start past the last byte.
  PutLE32(reinterpret_cast<uint8_t*>(badOffset.data()) + file.size() - tga::kFooterSize, uint32_t(file.size()));
  std::string noFooter = file.substr(0, ext);
  for (const std::string* f : {&badDate, &badOffset, &noFooter}) {
    TDecodedFile d;
    // Gamma is preset to 1.0 so that the later check proves the reader resets it to its default of
    // 2.2.
    d.Params.TGA_Gamma = 1.0;
    Read(*f, d);
    ASSERT_FALSE(d.Failed) << d.Reason;
    EXPECT_EQ(d.Params.TGA_Date, TIEDateTime::Today());
    // A bad date resets only the date. The other extension fields still read, so only the other
    // two files are checked for defaults.
    if (f != &badDate) {
      EXPECT_EQ(d.Params.TGA_Author, "");
      EXPECT_DOUBLE_EQ(d.Params.TGA_AspectRatio, 1.0);
      EXPECT_DOUBLE_EQ(d.Params.TGA_Gamma, 2.2);
    }
  }
}

TEST(TgaCodec, AlphaIsWrittenUncompressedAtThirtyTwoBits) {
  TIEBitmap bmp;
  FillGradient(bmp, 5, 2);
  bmp.SetAlphaPixel(1, 1, 7);
  TIOParamsVals params;
  // RLE is the default, yet an image with alpha is stored uncompressed.
  ASSERT_TRUE(params.TGA_Compressed);
  const std::string file = Write(bmp, params);
  // Header bytes 2, 16 and 17 are the image type, the pixel depth and the descriptor: uncompressed
  // true colour, 32 bits, top-to-bottom with 8 attribute bits.
  EXPECT_EQ(file[2], tga::kTrueColor);
  EXPECT_EQ(file[16], 32);
  EXPECT_EQ(file[17], 0x28);
  EXPECT_FALSE(params.TGA_Compressed);
  const size_t ext = GetLE32(reinterpret_cast<const uint8_t*>(file.data()) + file.size() - tga::kFooterSize);
  EXPECT_EQ(file[ext + 494], 3);  // attributes type: useful alpha
}

TEST(TgaCodec, WriterKeepsItsFieldsWithinTheirBytes) {
  TIEBitmap bmp(2, 1, ie1g);
  TIOParamsVals params;
  // A 300-character text goes into the identification field, whose length is held in one byte.
  params.TGA_Descriptor = std::string(300, 'x');
  std::string file = Write(bmp, params);
  EXPECT_EQ(uint8_t(file[0]), 255);
  // 254 characters and a terminating zero fill the 255 bytes, so 46 characters are dropped.
  EXPECT_EQ(file.substr(18, 255), std::string(254, 'x') + '\0');
  TDecodedFile r;
  Read(file, r);
  ASSERT_FALSE(r.Failed) << r.Reason;
  EXPECT_EQ(r.Params.TGA_Descriptor, std::string(254, 'x'));

  struct TCase {
    int Width, XPos;
    const char* Reason;
  } cases[] = {
      {65536, 0, "a TGA file cannot hold an image of 65536 x 1"},
      {2, 70000, "TGA origin out of the range 0 to 65535"},
  };
  // Width and origin are 16-bit fields in the header. An image width of 65536 or an X origin of
  // 70000 makes the writer abort with a reason instead of writing.
  for (const TCase& c : cases) {
    TIEBitmap big(c.Width, 1, ie1g);
    TIOParamsVals p;
    p.TGA_XPos = c.XPos;
    std::ostringstream out;
    TTestProgress progress;
    IEWriteTGA(out, big, p, progress.rec);
    EXPECT_TRUE(progress.aborting);
    EXPECT_EQ(progress.reason, c.Reason);
  }
}

TEST(TgaCodec, TheFrontReadsAndWritesByExtension) {
  TTempDir dir;
  TImageIO io;
  FillGradient(*io.IEBitmap(), 20, 10);
  // The extension is matched without regard to case, and the second name is a different extension.
  // Both load back as FileType 11.
  for (const char* name : {"a.tga", "b.VST"}) {
    ASSERT_TRUE(testing::Succeeded(io.SaveToFile(dir.File(name))));
    TImageIO back;
    ASSERT_TRUE(testing::Succeeded(back.LoadFromFile(dir.File(name))));
    EXPECT_EQ(back.Params().FileType, 11);
    EXPECT_TRUE(SamePixels(*back.IEBitmap(), *io.IEBitmap())) << name;
    EXPECT_TRUE(back.Params().TGA_Compressed);
  }
}

}  // namespace
}  // namespace murolux
