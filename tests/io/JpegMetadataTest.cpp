// What the JPEG codec keeps and reads around the pixels: markers, colour
// profile, Photoshop resolution and IPTC, EXIF resolution, orientation and
// thumbnail, XMP.

#include <gtest/gtest.h>

#include <sstream>

#include "io/TIEIPTCInfoList.h"
#include "io/TImageIO.h"
#include "io/exif/ExifBlock.h"
#include "io/jpeg/IptcStandardBuffer.h"
#include "io/jpeg/JpegCodec.h"
#include "io/jpeg/JpegMarkers.h"
#include "io/jpeg/JpegReader.h"
#include "io/jpeg/JpegWriter.h"
#include "JpegPngTestSupport.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;

using Bytes = std::vector<uint8_t>;

// Saves through IEWriteJPEG and expects no abort; the bytes are returned even when it did abort.
Bytes Save(TIEBitmap& bmp, TIOParamsVals& params) {
  std::ostringstream out;
  TTestProgress p;
  IEWriteJPEG(out, bmp, params, p.rec);
  EXPECT_FALSE(p.aborting) << p.reason;
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

// Returns the parameters the reader filled in, which carry markers, IPTC, XMP and EXIF values for
// the checks.
TIOParamsVals Load(const Bytes& file, TIEBitmap& bmp, bool adjustOrientation = false) {
  TIOParamsVals params;
  params.SetEnableAdjustOrientation(adjustOrientation);
  TTestProgress p;
  ReadJpeg(file.data(), file.size(), bmp, params, p.rec);
  EXPECT_FALSE(p.aborting) << p.reason;
  return params;
}

// Little-endian: low byte first, so Put16(b, 0x0102) appends 02 01; Put32 writes its low half
// first, so 0x00010203 becomes 03 02 01 00.
void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// An EXIF block (little-endian TIFF) with the tags asked for; res <= 0 leaves
// the resolution out, an empty thumbnail leaves out the second directory.
Bytes MakeExif(int orientation, double res, int unit, const Bytes& thumbnail = {}) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  // Offsets count from the TIFF header that follows "Exif\0\0": 8 header bytes, 2 for the entry
  // count, 12 per entry and 4 for the next-directory offset give where the rationals start; with
  // orientation and resolution that is 8 + 2 + 48 + 4 = 62, X at 62, Y at 70 and a thumbnail
  // directory at 78.
  const int n0 = (orientation != 0 ? 1 : 0) + (res > 0 ? 3 : 0);
  const uint32_t data = 8 + 2 + 12 * uint32_t(n0) + 4;
  const uint32_t ifd1 = thumbnail.empty() ? 0 : data + (res > 0 ? 16 : 0);
  std::vector<Entry> entries;
  if (orientation != 0) entries.push_back({0x0112, 3, uint32_t(orientation)});
  if (res > 0) {
    entries.push_back({0x011A, 5, data});
    entries.push_back({0x011B, 5, data + 8});
    entries.push_back({0x0128, 3, uint32_t(unit)});
  }
  // "II" marks little-endian order and 42 is the TIFF magic number; the first directory follows at
  // offset 8.
  Bytes b = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
  Put32(b, 8);
  Put16(b, uint32_t(n0));
  for (const Entry& e : entries) {
    // Every entry has a count of 1; for SHORT (type 3) the value sits in the 4-byte field itself,
    // for RATIONAL (type 5) the field holds the offset of the data.
    Put16(b, e.tag), Put16(b, e.type), Put32(b, 1), Put32(b, e.value);
  }
  Put32(b, ifd1);
  if (res > 0)
    for (int i = 0; i < 2; ++i) Put32(b, uint32_t(res * 100)), Put32(b, 100);
  if (!thumbnail.empty()) {
    Put16(b, 2);
    // The thumbnail offset points just past this two-entry directory: 2 count bytes, 24 for the
    // entries and 4 for the closing zero offset.
    Put16(b, 0x0201), Put16(b, 4), Put32(b, 1), Put32(b, ifd1 + 2 + 24 + 4);
    Put16(b, 0x0202), Put16(b, 4), Put32(b, 1), Put32(b, uint32_t(thumbnail.size()));
    Put32(b, 0);
    b.insert(b.end(), thumbnail.begin(), thumbnail.end());
  }
  return b;
}

// Markers are added to the save parameters, so they are written alongside the writer's own JFIF
// header.
Bytes Encoded(int w, int h, const std::vector<std::pair<uint8_t, Bytes>>& markers = {}) {
  TIEBitmap src;
  FillGradient(src, w, h);
  TIOParamsVals params;
  for (const auto& [code, data] : markers) params.JPEG_MarkerList.AddMarker(code, data.data(), data.size());
  return Save(src, params);
}

// The final resolution as the front reports it, after its default step.
struct ResolutionCase {
  const char* name;
  int jfifUnit, jfifX, jfifY;
  // exifRes also chooses whether MakeExif is called at all, so 0 and a negative value differ.
  double exifRes;  // 0: no EXIF block, < 0: an EXIF block without resolution
  int exifUnit;
  int dpiX, dpiY;
};

class JpegResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(JpegResolutionTest, FromJfifAndExif) {
  const ResolutionCase c = GetParam();
  std::vector<std::pair<uint8_t, Bytes>> markers;
  if (c.exifRes != 0) markers.push_back({0xE1, MakeExif(1, c.exifRes, c.exifUnit)});
  Bytes file = Encoded(16, 16, markers);
  // The JFIF segment must be first for its unit and densities to be patched at fixed offsets 13 to
  // 17.
  ASSERT_EQ(file[3], 0xE0);
  file[13] = uint8_t(c.jfifUnit);
  file[14] = uint8_t(c.jfifX >> 8), file[15] = uint8_t(c.jfifX);
  file[16] = uint8_t(c.jfifY >> 8), file[17] = uint8_t(c.jfifY);
  TImageIO io;
  std::istringstream in(std::string(file.begin(), file.end()));
  ASSERT_TRUE(testing::Succeeded(io.LoadFromStreamJpeg(in)));
  EXPECT_EQ(io.Params().DpiX(), c.dpiX);
  EXPECT_EQ(io.Params().DpiY(), c.dpiY);
}

// Worked cases: 118 per centimetre x 2.54 = 299.7, reported as 299; no unit, or an aspect ratio
// only, gives the default 300; EXIF unit 3 at 30 gives 76.2, reported as 76, and EXIF wins over
// JFIF; EXIF with no resolution leaves the JFIF 96.
INSTANTIATE_TEST_SUITE_P(Cases, JpegResolutionTest,
                         ::testing::Values(ResolutionCase{"inches", 1, 96, 72, 0, 0, 96, 72},
                                           ResolutionCase{"centimetres", 2, 118, 118, 0, 0, 299, 299},
                                           ResolutionCase{"no_unit", 0, 1, 1, 0, 0, 300, 300},
                                           ResolutionCase{"aspect_ratio_only", 0, 2, 1, 0, 0, 300, 300},
                                           ResolutionCase{"exif_inches", 0, 1, 1, 72, 2, 72, 72},
                                           ResolutionCase{"exif_centimetres", 1, 96, 96, 30, 3, 76, 76},
                                           ResolutionCase{"exif_without_resolution", 1, 96, 96, -1, 2, 96, 96}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegMetadataTest, MarkersSurviveALoadAndSave) {
  const Bytes comment = {'h', 'i'}, app0 = {'A', 'B', 'C'}, app5(300, 0x55);
  // The markers are added as COM, APP5, APP0, but the loaded list holds them in the order APP0,
  // APP5, COM.
  const Bytes file = Encoded(16, 16, {{0xFE, comment}, {0xE5, app5}, {0xE0, app0}});
  TIEBitmap bmp;
  TIOParamsVals first = Load(file, bmp);
  // The library's own JFIF header is dropped; a later APP0 is kept.
  ASSERT_EQ(first.JPEG_MarkerList.Count(), 3);
  EXPECT_EQ(first.JPEG_MarkerList.MarkerType(0), 0xE0);
  EXPECT_EQ(first.JPEG_MarkerList.MarkerData(0), app0);
  EXPECT_EQ(first.JPEG_MarkerList.MarkerData(1), app5);
  EXPECT_EQ(first.JPEG_MarkerList.MarkerData(2), comment);
  // Saving with the loaded parameters and loading again must give the same list, so nothing is
  // added or doubled on a second pass.
  const Bytes again = Save(bmp, first);
  TIEBitmap bmp2;
  TIOParamsVals second = Load(again, bmp2);
  EXPECT_EQ(second.JPEG_MarkerList, first.JPEG_MarkerList);
}

TEST(JpegMetadataTest, MarkerTooLongForOneSegmentRefusesTheSave) {
  TIEBitmap src;
  FillGradient(src, 8, 8);
  TIOParamsVals params;
  // kMaxMarkerPayload is the most one segment can carry; the first marker alone saves, and one
  // more byte in a second marker must refuse the whole save.
  const Bytes fits(kMaxMarkerPayload, 1), tooLong(kMaxMarkerPayload + 1, 1);
  params.JPEG_MarkerList.AddMarker(0xE9, fits.data(), fits.size());
  Save(src, params);
  params.JPEG_MarkerList.AddMarker(0xEA, tooLong.data(), tooLong.size());
  std::ostringstream out;
  TTestProgress p;
  IEWriteJPEG(out, src, params, p.rec);
  EXPECT_TRUE(p.aborting);
  EXPECT_NE(p.reason.find("marker"), std::string::npos) << p.reason;
  // The refusal comes before any byte reaches the stream.
  EXPECT_TRUE(out.str().empty());
}

// A file: start marker, the given APP2 ICC chunks (sequence, count, bytes),
// a frame header.
Bytes IccFile(const std::vector<std::tuple<int, int, Bytes>>& chunks, bool zeroLengthFirst = false) {
  Bytes f = {0xFF, 0xD8};
  if (zeroLengthFirst) f.insert(f.end(), {0xFF, 0xE3, 0x00, 0x00});
  for (const auto& [seq, count, payload] : chunks) {
    // The length counts its own 2 bytes, 14 for the 12-byte "ICC_PROFILE" with its NUL plus
    // sequence and count bytes, and the payload; chunk a gives 2 + 14 + 3 = 19.
    const size_t len = 2 + 14 + payload.size();
    f.insert(f.end(), {0xFF, 0xE2, uint8_t(len >> 8), uint8_t(len)});
    const char tag[] = "ICC_PROFILE";
    f.insert(f.end(), tag, tag + 12);
    f.push_back(uint8_t(seq));
    f.push_back(uint8_t(count));
    f.insert(f.end(), payload.begin(), payload.end());
  }
  // A frame header whose length is just its own 2 bytes, then the end marker; nothing beyond the
  // ICC chunks is meant to be read.
  f.insert(f.end(), {0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9});
  return f;
}

TEST(JpegMetadataTest, IccProfileChunksMustBeConsistent) {
  const Bytes a = {1, 2, 3}, b = {4, 5};
  struct Case {
    const char* name;
    Bytes file;
    Bytes expected;
  };
  // Chunks are joined in sequence order whatever their order in the file; sequence 0, a repeated
  // or out-of-range sequence, a changing count, a missing chunk or a zero-length segment ahead of
  // them all give an empty profile.
  const Case cases[] = {
      {"in order", IccFile({{1, 2, a}, {2, 2, b}}), {1, 2, 3, 4, 5}},
      {"reversed", IccFile({{2, 2, b}, {1, 2, a}}), {1, 2, 3, 4, 5}},
      {"sequence 0", IccFile({{0, 1, a}}), {}},
      {"repeated", IccFile({{1, 2, a}, {1, 2, b}}), {}},
      {"above count", IccFile({{3, 2, a}, {1, 2, b}}), {}},
      {"count changes", IccFile({{1, 2, a}, {2, 3, b}}), {}},
      {"incomplete", IccFile({{1, 2, a}}), {}},
      {"zero length segment", IccFile({{1, 1, a}}, true), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadJpegIccProfile(c.file.data(), c.file.size()), c.expected) << c.name;
}

TEST(JpegMetadataTest, PhotoshopResolutionIsWrittenInsideItsResource) {
  // Resource name "ab" (length byte + 2 = 3, padded to 4), then size 16.
  Bytes block = {'P', 'h', 'o', 't', 'o',  's',  'h', 'o', 'p', ' ', '3', '.', '0', 0,
                 '8', 'B', 'I', 'M', 0x03, 0xED, 2,   'a', 'b', 0,   0,   0,   0,   16};
  const size_t res = block.size();
  // The 16 data bytes are filled with 0xEE and a 0x77 follows, to show the resolution is written
  // exactly into the resource and nothing past it.
  block.resize(res + 16, 0xEE);
  block.push_back(0x77);
  TIOParamsVals params;
  params.SetDpiX(150);
  params.SetDpiY(75);
  params.JPEG_MarkerList.AddMarker(0xED, block.data(), block.size());
  PrepareJpegSave(params);
  const Bytes& out = params.JPEG_MarkerList.MarkerData(0);
  // Each axis becomes a big-endian 16.16 fixed-point value (0x00960000 is 150.0) followed by two
  // 16-bit fields of 1, X first and Y at 75.
  EXPECT_EQ(Bytes(out.begin() + ptrdiff_t(res), out.begin() + ptrdiff_t(res) + 16),
            (Bytes{0, 150, 0, 0, 0, 1, 0, 1, 0, 75, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(out.back(), 0x77);
  // A resource shorter than it claims is left alone.
  Bytes shortBlock(block.begin(), block.begin() + ptrdiff_t(res) + 10);
  const Bytes before = shortBlock;
  EXPECT_FALSE(SetPhotoshopResolution(shortBlock, 150, 75));
  EXPECT_EQ(shortBlock, before);
}

TEST(JpegMetadataTest, IptcRoundTripsThroughApp13) {
  TIEIPTCInfoList list;
  list.AddStringItem(2, 5, "Title");
  list.AddStringItem(2, 120, "A caption");
  const Bytes big(40000, 'x');
  list.AddBufferItem(2, 202, big.data(), big.size());
  const Bytes bare = SaveIptcToStandardBuffer(list, false);
  // The buffer opens with a dataset 2:0 of two bytes holding 2, written ahead of the three listed
  // items; the loaded list counts only those three.
  EXPECT_EQ(Bytes(bare.begin(), bare.begin() + 7), (Bytes{0x1C, 2, 0, 0, 2, 0, 2}));

  TIEBitmap src;
  FillGradient(src, 8, 8);
  TIOParamsVals params;
  params.IPTC_Info.Assign(list);
  params.IPTC_Info.SetUserChanged(true);
  const Bytes file = Save(src, params);
  TIEBitmap bmp;
  TIOParamsVals back = Load(file, bmp);
  ASSERT_EQ(back.IPTC_Info.Count(), 3);
  EXPECT_EQ(back.IPTC_Info.DataSet(1), 120);
  // The 40000-byte item has to come back whole after the save and load.
  EXPECT_EQ(back.IPTC_Info.GetItemData(2), big);
  EXPECT_FALSE(back.IPTC_Info.UserChanged());

  // A dataset reaching past the buffer ends the reading; earlier ones stay.
  const Bytes withHeader = SaveIptcToStandardBuffer(list, true);
  TIEIPTCInfoList cut;
  EXPECT_TRUE(LoadIptcFromStandardBuffer(cut, withHeader.data(), withHeader.size() - 100));
  EXPECT_EQ(cut.Count(), 2);
}

TEST(JpegMetadataTest, XmpRoundTrips) {
  TIEBitmap src;
  FillGradient(src, 8, 8);
  TIOParamsVals params;
  params.XMP_Info = "<x:xmpmeta>poster</x:xmpmeta>";
  const Bytes file = Save(src, params);
  TIEBitmap bmp;
  EXPECT_EQ(Load(file, bmp).XMP_Info, params.XMP_Info);
}

// Left half red, right half blue, stored with each orientation: turned
// upright, the red half must end where the tag says.
TEST(JpegMetadataTest, OrientationTurnsTheImageUpright) {
  TIEBitmap src;
  src.Allocate(64, 32, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      src.SetPixel24(x, y, x < 32 ? TRGB{.b = 0, .g = 0, .r = 255} : TRGB{.b = 255, .g = 0, .r = 0});
  struct Case {
    int orientation, w, h;
    int redX, redY;  // a point that must be red after turning
  };
  // Orientations 1 and 4 leave the red half on the left, 2 and 3 move it right; 5 to 8 swap to 32
  // x 64, where 5 and 6 put red at the top and 7 and 8 at the bottom.
  for (const Case c :
       {Case{1, 64, 32, 5, 16}, Case{2, 64, 32, 60, 16}, Case{3, 64, 32, 60, 16}, Case{4, 64, 32, 5, 16},
        Case{5, 32, 64, 16, 5}, Case{6, 32, 64, 16, 5}, Case{7, 32, 64, 16, 60}, Case{8, 32, 64, 16, 60}}) {
    TIOParamsVals wp;
    const Bytes exif = MakeExif(c.orientation, 0, 0);
    wp.JPEG_MarkerList.AddMarker(0xE1, exif.data(), exif.size());
    const Bytes file = Save(src, wp);
    TIEBitmap bmp;
    TIOParamsVals rp = Load(file, bmp, true);
    ASSERT_EQ(bmp.Width(), c.w) << c.orientation;
    ASSERT_EQ(bmp.Height(), c.h);
    EXPECT_GT(bmp.Pixel24(c.redX, c.redY).r, 200) << c.orientation;
    // After turning the reported orientation is 1.
    EXPECT_EQ(rp.EXIF_Orientation(), 1);
    // Saved again, the kept EXIF block says the pixels are upright now.
    const Bytes again = Save(bmp, rp);
    TIEBitmap bmp2;
    TIOParamsVals rp2 = Load(again, bmp2, true);
    EXPECT_EQ(bmp2.Width(), c.w);
    EXPECT_GT(bmp2.Pixel24(c.redX, c.redY).r, 200) << c.orientation;
  }
}

TEST(JpegMetadataTest, ExifThumbnailLoadsWhenAsked) {
  const Bytes thumbnail = Encoded(16, 12);
  const Bytes file = Encoded(64, 48, {{0xE1, MakeExif(1, 72, 2, thumbnail)}});
  Bytes broken = thumbnail;
  broken.resize(20);
  const Bytes brokenFile = Encoded(64, 48, {{0xE1, MakeExif(1, 72, 2, broken)}});
  // Each variant sets one thing: a 20-byte cut thumbnail, orientation 6, or a 401-pixel-wide
  // thumbnail.
  const Bytes turnedFile = Encoded(64, 48, {{0xE1, MakeExif(6, 72, 2, thumbnail)}});
  const Bytes oversizedFile = Encoded(64, 48, {{0xE1, MakeExif(1, 72, 2, Encoded(401, 8))}});
  struct Case {
    const Bytes* file;
    bool ask;
    int w;
  };
  // When asked, the 16-wide thumbnail loads; not asked, or with the cut or the 401-wide thumbnail,
  // the 64-wide main image loads without an abort; with orientation 6 the thumbnail comes back 12
  // wide, turned.
  for (const Case c : {Case{&file, true, 16}, Case{&file, false, 64}, Case{&brokenFile, true, 64},
                       Case{&turnedFile, true, 12}, Case{&oversizedFile, true, 64}}) {
    TIEBitmap bmp;
    TIOParamsVals params;
    params.SetGetThumbnail(c.ask);
    TTestProgress p;
    ReadJpeg(c.file->data(), c.file->size(), bmp, params, p.rec);
    EXPECT_FALSE(p.aborting) << p.reason;
    EXPECT_EQ(bmp.Width(), c.w);
    // params.Width reports the size of what was loaded, thumbnail or main image.
    EXPECT_EQ(params.Width, c.w);
  }
}

TEST(JpegMetadataTest, ExifReaderStaysInsideTheBlock) {
  const Bytes good = MakeExif(6, 72, 2);
  // Every prefix of the block is read; short ones may fail, and only the full block must give
  // orientation 6 and 72.
  for (size_t cut = 0; cut <= good.size(); ++cut) {
    TIOParamsVals params;
    const bool read = ReadExifBlock({good.data(), cut}, params);
    if (cut == good.size()) {
      ASSERT_TRUE(read);
      EXPECT_EQ(params.EXIF_Orientation(), 6);
      EXPECT_EQ(params.EXIF_XResolution(), 72);
    }
  }
  Bytes badOffset = good;
  // Byte 10 is the low byte of the little-endian first-directory offset (after 6 bytes of
  // "Exif\0\0" and 4 of "II" and 42); 0xF0 points to 240, well past the 84-byte block.
  badOffset[10] = 0xF0;  // IFD0 offset far outside
  TIOParamsVals params;
  EXPECT_FALSE(ReadExifBlock(badOffset, params));
  EXPECT_FALSE(params.EXIF_HasEXIFData);
}

}  // namespace
}  // namespace murolux
