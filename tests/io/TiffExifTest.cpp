// EXIF data in TIFF structures: the EXIF and GPS directories written from
// the fields read back alike in both byte orders (and in exiftool and
// libtiff where installed), the tags-only structure and append mode, maker
// notes of each known layout relocated, and a camera JPEG's EXIF block kept
// through a load and save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <fstream>
#include <sstream>

#include "JpegPngTestSupport.h"
#include "TempDir.h"
#include "io/TIOParamsFields.h"
#include "io/TImageIO.h"
#include "io/tiff/TiffCodec.h"
#include "io/tiff/TiffDirectory.h"
#include "io/tiff/TiffMakerNote.h"
#include "io/tiff/TiffMetadata.h"
#include "io/tiff/TiffWriter.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;
using Bytes = std::vector<uint8_t>;

// A tool counts as present when the shell's command -v finds it.
bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  // If popen fails, the output is empty, and any comparison against it fails instead of crashing
  // the test.
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// params is taken by value, so whatever the writer changes in it stays in this function.
Bytes SaveTiff(TIEBitmap& bitmap, TIOParamsVals params, TTestProgress& progress) {
  std::stringstream out;
  IEWriteTIFF(out, bitmap, params, progress.rec);
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

TIOParamsVals LoadTiff(const Bytes& file, TIEBitmap& bitmap, int index = 0) {
  TIOParamsVals params;
  params.SetTIFF_ImageIndex(index);
  TTestProgress progress;
  // A failed read is reported as a test failure, but the params are still returned for the
  // caller's checks.
  IEReadTIFF(file.data(), file.size(), bitmap, params, progress.rec);
  EXPECT_FALSE(progress.aborting) << progress.reason;
  return params;
}

// Every field a writer reads, with values that show sign, fraction and text faults.
TIOParamsVals SampleExif() {
  TIOParamsVals p;
  p.EXIF_HasEXIFData = true;
  p.EXIF_ImageDescription = "harbour at dusk";
  p.SetEXIF_XResolution(240);
  p.SetEXIF_YResolution(180);
  p.SetEXIF_Orientation(6);
  p.EXIF_ResolutionUnit = 2;
  p.EXIF_Software = "murolux test";
  p.EXIF_XPRating = 4;
  p.EXIF_XPTitle = "Hafen \xE2\x80\x93 Abend";
  p.EXIF_XPAuthor = "A";
  p.EXIF_Artist = "Jo";
  p.EXIF_Make = "Maker";
  p.EXIF_Model = "Model 7";
  p.EXIF_DateTime = "2024:05:06 07:08:09";
  p.EXIF_WhitePoint = {0.3127, 0.329};
  p.EXIF_YCbCrPositioning = 2;
  p.EXIF_PrimaryChromaticities = {0.64, 0.33, 0.3, 0.6, 0.15, 0.06};
  p.EXIF_YCbCrCoefficients = {0.299, 0.587, 0.114};
  p.EXIF_ReferenceBlackWhite = {0, 255, 128, 255, 128, 255};
  p.EXIF_Copyright = "(c) nobody";
  p.SetEXIF_ExposureTime(1.0 / 250);
  p.SetEXIF_FNumber(5.6);
  p.SetEXIF_ExposureProgram(2);
  p.EXIF_ISOSpeedRatings = {200, 400};
  p.EXIF_ExifVersion = "0230";
  p.EXIF_DateTimeOriginal = "2024:05:06 07:08:00";
  p.EXIF_DateTimeDigitized = "2024:05:06 07:08:01";
  p.SetEXIF_CompressedBitsPerPixel(2);
  p.SetEXIF_ShutterSpeedValue(-0.5);
  p.SetEXIF_ApertureValue(4.97);
  p.SetEXIF_BrightnessValue(-2.25);
  p.SetEXIF_ExposureBiasValue(-0.7);
  p.SetEXIF_MaxApertureValue(3.6);
  p.SetEXIF_SubjectDistance(12.5);
  p.SetEXIF_MeteringMode(5);
  p.SetEXIF_LightSource(9);
  p.SetEXIF_Flash(16);
  p.SetEXIF_FocalLength(35);
  p.EXIF_SubsecTime = "12";
  p.EXIF_SubsecTimeOriginal = "345";
  p.EXIF_SubsecTimeDigitized = "6789";
  p.EXIF_FlashPixVersion = "0100";
  p.SetEXIF_ColorSpace(1);
  p.SetEXIF_ExifImageWidth(4000);
  p.SetEXIF_ExifImageHeight(3000);
  p.EXIF_RelatedSoundFile = "SND00001.WAV";
  p.SetEXIF_FocalPlaneXResolution(4000.5);
  p.SetEXIF_FocalPlaneYResolution(3000.25);
  p.SetEXIF_FocalPlaneResolutionUnit(3);
  p.SetEXIF_ExposureIndex(100);
  p.SetEXIF_SensingMethod(2);
  p.SetEXIF_FileSource(3);
  p.SetEXIF_SceneType(1);
  p.EXIF_ExposureMode = 1;
  p.EXIF_WhiteBalance = 0;
  p.EXIF_DigitalZoomRatio = 1.5;
  p.EXIF_FocalLengthIn35mmFilm = 52;
  p.EXIF_SceneCaptureType = 2;
  p.EXIF_GainControl = 0;
  p.EXIF_Contrast = 1;
  p.EXIF_Saturation = 2;
  p.EXIF_Sharpness = 0;
  p.EXIF_SubjectDistanceRange = 3;
  p.EXIF_ImageUniqueID = "0123456789abcdef0123456789abcdef";
  p.EXIF_UserCommentCode = std::string("UNICODE\0", 8);
  p.EXIF_UserComment = "gr\xC3\xBC\xC3\x9F dich";
  p.EXIF_GPSVersionID = "2.2.0.0";
  p.EXIF_GPSLatitudeRef = "S";
  p.EXIF_GPSLatitudeDegrees = 33, p.EXIF_GPSLatitudeMinutes = 51, p.EXIF_GPSLatitudeSeconds = 54.36;
  p.EXIF_GPSLongitudeRef = "W";
  p.EXIF_GPSLongitudeDegrees = 151, p.EXIF_GPSLongitudeMinutes = 12, p.EXIF_GPSLongitudeSeconds = 34.5;
  p.EXIF_GPSAltitudeRef = "1";
  p.EXIF_GPSAltitude = 12.75;
  p.EXIF_GPSTimeStampHour = 23, p.EXIF_GPSTimeStampMinute = 59, p.EXIF_GPSTimeStampSecond = 58.5;
  p.EXIF_GPSSatellites = "5";
  p.EXIF_GPSStatus = "A";
  p.EXIF_GPSMeasureMode = "3";
  p.EXIF_GPSDOP = 1.25;
  p.EXIF_GPSSpeedRef = "K";
  p.EXIF_GPSSpeed = 42;
  p.EXIF_GPSTrackRef = "T";
  p.EXIF_GPSTrack = 270.5;
  p.EXIF_GPSImgDirectionRef = "M";
  p.EXIF_GPSImgDirection = 90.25;
  p.EXIF_GPSMapDatum = "WGS-84";
  p.EXIF_GPSDestLatitudeRef = "N";
  p.EXIF_GPSDestLatitudeDegrees = 1, p.EXIF_GPSDestLatitudeMinutes = 2, p.EXIF_GPSDestLatitudeSeconds = 3;
  p.EXIF_GPSDestLongitudeRef = "E";
  p.EXIF_GPSDestLongitudeDegrees = 4, p.EXIF_GPSDestLongitudeMinutes = 5, p.EXIF_GPSDestLongitudeSeconds = 6;
  p.EXIF_GPSDestBearingRef = "T";
  p.EXIF_GPSDestBearing = 7.5;
  p.EXIF_GPSDestDistanceRef = "K";
  p.EXIF_GPSDestDistance = 8.25;
  p.EXIF_GPSDateStamp = "2024:05:06";
  return p;
}

// Every EXIF field, compared through the reporting interface (numbers to
// within the writer's fraction approximation).
void ExpectSameExif(const TIOParamsVals& a, const TIOParamsVals& b) {
  // Each registered field whose name starts with EXIF_ is compared through its getter. EXIF_Tags
  // is left out here because its order may differ.
  for (const TIEParamField& f : IEParamFields()) {
    if (!f.Name.starts_with("EXIF_") || f.Name == "EXIF_Tags") continue;
    const TIEParamValue va = f.Get(a), vb = f.Get(b);
    // Doubles, and each element of a vector of doubles, need only agree within 1e-6. Vector length
    // comes from a, and at() on b throws if b is shorter.
    if (std::holds_alternative<double>(va) && std::holds_alternative<double>(vb))
      EXPECT_NEAR(std::get<double>(va), std::get<double>(vb), 1e-6) << f.Name;
    else if (std::holds_alternative<std::vector<double>>(va) && std::holds_alternative<std::vector<double>>(vb))
      for (size_t i = 0; i < std::get<std::vector<double>>(va).size(); ++i)
        EXPECT_NEAR(std::get<std::vector<double>>(va)[i], std::get<std::vector<double>>(vb).at(i), 1e-6) << f.Name;
    else EXPECT_TRUE(va == vb) << f.Name;
  }
  // Both tag lists are sorted, so they compare equal whatever order the tags were read or written
  // in.
  std::vector<int32_t> ta = a.EXIF_Tags(), tb = b.EXIF_Tags();
  std::sort(ta.begin(), ta.end());
  std::sort(tb.begin(), tb.end());
  EXPECT_EQ(ta, tb);
}

TEST(TiffExif, FieldsReadBackInBothByteOrdersAndLayouts) {
  TIEBitmap bmp;
  bmp.Allocate(8, 6, TIEPixelFormat::ie24RGB);
  const TIOParamsVals written = SampleExif();
  // All four layouts are written: either byte order, classic or BigTIFF.
  for (TIOByteOrder order : {TIOByteOrder::ioLittleEndian, TIOByteOrder::ioBigEndian})
    for (bool bigTiff : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (order == TIOByteOrder::ioBigEndian ? "big-endian" : "little-endian")
                                        << (bigTiff ? " BigTIFF" : ""));
      TIOParamsVals params = written;
      params.TIFF_ByteOrder = order;
      params.TIFF_BigTIFF = bigTiff;
      TTestProgress progress;
      const Bytes file = SaveTiff(bmp, params, progress);
      ASSERT_FALSE(progress.aborting) << progress.reason;
      ASSERT_EQ(file[0], order == TIOByteOrder::ioBigEndian ? 'M' : 'I');
      TIEBitmap back;
      const TIOParamsVals read = LoadTiff(file, back);
      EXPECT_EQ(read.TIFF_ByteOrder, order);
      EXPECT_EQ(read.EXIF_Orientation(), 6);
      ExpectSameExif(written, read);

      // The EXIF standard's signed rationals carry their sign in the type.
      tiff::TTiffHeader header;
      ASSERT_TRUE(tiff::ReadTiffHeader(file.data(), file.size(), header));
      EXPECT_EQ(header.Big, bigTiff);
      const tiff::TTiffBytes bytes(file.data(), file.size(), header.Intel, header.Big);
      tiff::TTiffDirectory ifd0(bytes), exif(bytes);
      ASSERT_TRUE(ifd0.Load(header.FirstIFD));
      // Tag 34665 in the first directory holds the offset of the EXIF directory.
      ASSERT_TRUE(exif.Load(uint64_t(ifd0.Integer(34665))));
      // 37377, 37379 and 37380 are the shutter speed, brightness and exposure bias values. The
      // test wrote negative numbers for all three. 37378, the aperture value, is unsigned.
      for (uint16_t tag : {37377, 37379, 37380}) EXPECT_EQ(exif.Find(tag)->Type, tiff::ttSRational) << tag;
      EXPECT_EQ(exif.Find(37378)->Type, tiff::ttRational);
    }
}

// Other readers see the same values: exiftool (signs, fractions, texts,
// GPS) and libtiff (the big-endian structure).
TEST(TiffExif, ExiftoolAndLibtiffReadOurExif) {
  // The test runs when at least one tool is installed, and each check below is guarded by its own
  // tool.
  if (!Have("exiftool") && !Have("tiffinfo")) GTEST_SKIP() << "neither exiftool nor libtiff-tools installed";
  TTempDir dir;
  TIEBitmap bmp;
  bmp.Allocate(8, 6, TIEPixelFormat::ie24RGB);
  for (TIOByteOrder order : {TIOByteOrder::ioLittleEndian, TIOByteOrder::ioBigEndian})
    for (bool bigTiff : {false, true}) {
      TIOParamsVals params = SampleExif();
      params.TIFF_ByteOrder = order;
      params.TIFF_BigTIFF = bigTiff;
      TTestProgress progress;
      const std::string path = dir.File(std::string(order == TIOByteOrder::ioBigEndian ? "mm" : "ii") +
                                        (bigTiff ? "-big.tif" : ".tif"));
      WriteFile(path, SaveTiff(bmp, params, progress));
      if (Have("tiffinfo")) {
        // tiffinfo must exit 0. Its error stream goes to a file that is then read line by line.
        EXPECT_EQ(std::system(("tiffinfo -D '" + path + "' >/dev/null 2>" + dir.File("err.txt")).c_str()), 0);
        // libtiff warns only about tags it does not know (XP texts, rating),
        // and about GainControl, which it takes for a rational.
        std::istringstream err(ReadFileText(dir.File("err.txt")));
        for (std::string line; std::getline(err, line);)
          EXPECT_TRUE(line.find("Unknown field") != std::string::npos ||
                      line.find("GainControl") != std::string::npos)
              << line;
      }
      // exiftool 12 misreads the GPS directory and XP texts of a BigTIFF file
      // that libtiff reads right, so it checks the classic files only.
      if (!Have("exiftool") || bigTiff) continue;
      // -n prints numbers rather than converted text. The shutter speed of -0.5 comes out as 2^0.5
      // = 1.41421 seconds. South latitude 33 + 51/60 + 54.36/3600 = 33.8651 is printed negative.
      // Altitude reference 1 makes 12.75 negative.
      const std::string out = CommandOutput(
          "exiftool -n -s -s -s -ExposureCompensation -BrightnessValue -ShutterSpeedValue "
          "-FNumber -ISO -XPTitle -UserComment -Make -GPSLatitude -GPSLongitude "
          "-GPSAltitude -GPSTimeStamp -Orientation -ExifVersion '" +
          path + "'");
      EXPECT_EQ(out,
                "-0.7\n-2.25\n1.4142135623731\n5.6\n200 400\nHafen \xE2\x80\x93 Abend\ngr\xC3\xBC\xC3\x9F dich\n"
                "Maker\n-33.8651\n-151.209583333333\n-12.75\n23:59:58.5\n6\n0230\n");
      // exiftool's checks find only minor points, and its TIFF rule that asks
      // for a GPS processing method.
      std::istringstream warnings(CommandOutput("exiftool -validate -warning -s -s -s '" + path + "'"));
      std::string line;
      std::getline(warnings, line);  // the summary
      while (std::getline(warnings, line))
        EXPECT_TRUE(line.find("[minor]") != std::string::npos ||
                    line.find("GPSProcessingMethod") != std::string::npos)
            << line;
    }
}

// An image directory with tags only (as inside a JPEG EXIF block), and
// images added to existing files at the index asked for.
TEST(TiffExif, TagsOnlyStructureAndAppendMode) {
  TIOParamsVals exif = SampleExif();
  std::stringstream tags;
  TTestProgress p;
  // Only the tag directories are written, with no image data. This is the structure placed inside
  // a JPEG EXIF block.
  tiff::WriteTiffTags(tags, exif, p.rec);
  ASSERT_FALSE(p.aborting) << p.reason;
  const std::string s = tags.str();
  const Bytes tagsOnly(s.begin(), s.end());
  tiff::TTiffHeader header;
  ASSERT_TRUE(tiff::ReadTiffHeader(tagsOnly.data(), tagsOnly.size(), header));
  // This directory reader is built without the BigTIFF flag, so it reads the classic layout.
  const tiff::TTiffBytes bytes(tagsOnly.data(), tagsOnly.size(), header.Intel);
  tiff::TTiffDirectory ifd0(bytes);
  ASSERT_TRUE(ifd0.Load(header.FirstIFD));
  // Tag 256, the image width, is absent because there is no image, while tag 271, the make, is
  // present.
  EXPECT_FALSE(ifd0.Has(256));
  EXPECT_EQ(ifd0.Text(271), "Maker");
  TIOParamsVals read;
  // The GPS and EXIF fields are read back through the first directory.
  tiff::ReadExifImageTags(ifd0, read);
  EXPECT_EQ(read.EXIF_GPSLatitudeRef, "S");
  EXPECT_DOUBLE_EQ(read.EXIF_ExposureBiasValue(), -0.7);

  // Pages told apart by their width.
  auto page = [](int width) {
    auto bmp = std::make_unique<TIEBitmap>();
    bmp->Allocate(width, 3, TIEPixelFormat::ie8g);
    return bmp;
  };
  for (TIOByteOrder order : {TIOByteOrder::ioLittleEndian, TIOByteOrder::ioBigEndian})
    for (bool bigTiff : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (order == TIOByteOrder::ioBigEndian ? "big-endian" : "little-endian")
                                        << (bigTiff ? " BigTIFF" : ""));
      TIOParamsVals first;
      first.TIFF_ByteOrder = order;
      first.TIFF_BigTIFF = bigTiff;
      TTestProgress progress;
      const Bytes one = SaveTiff(*page(10), first, progress);
      std::stringstream file(std::string(one.begin(), one.end()), std::ios::in | std::ios::out | std::ios::binary);
      // Starting from a file holding only width 10: inserting 20 at index 0 gives 20, 10. Index 9
      // is past the end, so 30 is appended, giving 20, 10, 30. Inserting 40 at index 1 gives 20,
      // 40, 10, 30. Each count is the page total after the step.
      const struct { int width, index, count; } steps[] = {{20, 0, 2}, {30, 9, 3}, {40, 1, 4}};
      for (const auto& step : steps) {
        TIOParamsVals params;  // little-endian and classic: the file's own layout wins
        params.SetTIFF_ImageIndex(step.index);
        // Each append starts reading the stream from its beginning to find the existing header.
        file.seekg(0);
        EXPECT_EQ(tiff::AppendTiff(file, *page(step.width), params, progress.rec), step.count);
      }
      ASSERT_FALSE(progress.aborting) << progress.reason;
      const std::string all = file.str();
      const Bytes pages(all.begin(), all.end());
      EXPECT_EQ(pages[0], order == TIOByteOrder::ioBigEndian ? 'M' : 'I');
      const int widths[] = {20, 40, 10, 30};
      for (int i = 0; i < 4; ++i) {
        TIEBitmap back;
        const TIOParamsVals params = LoadTiff(pages, back, i);
        EXPECT_EQ(params.ImageCount(), 4);
        EXPECT_EQ(params.TIFF_BigTIFF, bigTiff);
        EXPECT_EQ(back.Width(), widths[i]) << i;
      }
    }
  std::stringstream notTiff(std::string("P5 1 1 255 x"), std::ios::in | std::ios::out | std::ios::binary);
  TTestProgress refused;
  TIOParamsVals params;
  // A stream that is not TIFF yields 0 pages and an abort, and the stream's contents are left
  // untouched.
  EXPECT_EQ(tiff::AppendTiff(notTiff, *page(5), params, refused.rec), 0);
  EXPECT_TRUE(refused.aborting);
  EXPECT_EQ(notTiff.str(), "P5 1 1 255 x");
}

// A maker note of three entries (a short in the entry, an 8-byte text and
// two longs out of line) after prefix, its directory at dirAt, each data
// offset written as its position in the note + delta.
Bytes MakerNote(const std::string& prefix, bool intel, size_t dirAt, int64_t delta) {
  Bytes b(prefix.begin(), prefix.end());
  // The prefix is padded with zeros up to dirAt, so the directory starts exactly there.
  b.resize(dirAt, 0);
  auto put16 = [&](uint16_t v) {
    intel ? b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}) : b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
  };
  // A 32-bit value is written as two 16-bit halves, low half first for little-endian and high half
  // first for big-endian.
  auto put32 = [&](uint32_t v) { put16(uint16_t(intel ? v : v >> 16)), put16(uint16_t(intel ? v >> 16 : v)); };
  // Out-of-line data starts after the entry count (2), three 12-byte entries (36) and the
  // next-directory offset (4), so at dirAt + 42.
  const uint32_t data = uint32_t(dirAt + 2 + 3 * 12 + 4);
  put16(3);
  // Tag 1 is a SHORT of count 1, so its value sits in the entry itself, padded to 4 bytes.
  put16(1), put16(3), put32(1), put16(0x1234), put16(0);
  // Tag 2 is 8 ASCII bytes and tag 3 is 2 LONGs. Both are too large for the entry, so they hold
  // offsets.
  put16(2), put16(2), put32(8), put32(uint32_t(data + delta));
  put16(3), put16(4), put32(2), put32(uint32_t(data + 8 + delta));
  put32(0);
  for (char c : std::string("ABCDEFG")) b.push_back(uint8_t(c));
  b.push_back(0);
  put32(0x01020304), put32(0x05060708);
  return b;
}

TEST(TiffMakerNote, KnownLayoutsParseAndRoundTripRelocated) {
  constexpr uint32_t kNoteAt = 1000;  // where the note lay in its file
  const struct {
    const char* name;
    Bytes note;
    bool enclosingIntel;
  } cases[] = {
      {"unknown make, little-endian file", MakerNote("", true, 0, kNoteAt), true},
      {"unknown make, big-endian file", MakerNote("", false, 0, kNoteAt), false},
      {"Nikon with its own big-endian header",
       MakerNote(std::string("Nikon\0\x02\x10\0\0MM\0\x2a\0\0\0\x08", 18), false, 18, -10), true},
      {"big-endian layout", MakerNote(std::string("QVC\0\0\0", 6), false, 6, kNoteAt), true},
      {"directory offset layout", MakerNote(std::string("FUJIFILM\x0c\0\0\0", 12), true, 12, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIETagsHandler note;
    ASSERT_TRUE(tiff::ParseMakerNote(c.note, kNoteAt, c.enclosingIntel, note));
    ASSERT_EQ(note.fEntries.size(), 3u);
    // Parsed entry data comes out little-endian whatever the note's byte order: 0x1234 as 34 12,
    // and each LONG reversed.
    EXPECT_EQ(note.fEntries[0].Data, (Bytes{0x34, 0x12}));
    EXPECT_EQ(note.fEntries[1].Data, (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}));
    EXPECT_EQ(note.fEntries[2].Data, (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
    // After parsing, the note is written into a TIFF of each byte order and read back. Tag, count
    // and data must all match.
    for (TIOByteOrder order : {TIOByteOrder::ioLittleEndian, TIOByteOrder::ioBigEndian}) {
      TIOParamsVals params;
      params.EXIF_HasEXIFData = true;
      params.EXIF_MakerNote = note;
      params.TIFF_ByteOrder = order;
      TIEBitmap bmp;
      bmp.Allocate(4, 4, TIEPixelFormat::ie8g);
      TTestProgress progress;
      const Bytes file = SaveTiff(bmp, params, progress);
      TIEBitmap back;
      const TIOParamsVals read = LoadTiff(file, back);
      const TIETagsHandler& again = read.EXIF_MakerNote;
      EXPECT_EQ(again.fEXIFMakerInfo.signature, note.fEXIFMakerInfo.signature);
      ASSERT_EQ(again.fEntries.size(), 3u);
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.fEntries[i].Tag, note.fEntries[i].Tag);
        EXPECT_EQ(again.fEntries[i].Count, note.fEntries[i].Count);
        EXPECT_EQ(again.fEntries[i].Data, note.fEntries[i].Data);
      }
    }
  }
}

TEST(TiffMakerNote, UnsoundNotesAndEntriesAreDropped) {
  TIETagsHandler note;
  // More than 256 entries: not kept at all.
  Bytes crowded = MakerNote("", true, 0, 1000);
  // The entry count becomes 0x0101 = 257, and the buffer grows to hold that many empty entries.
  crowded[0] = 1, crowded[1] = 1;  // 257 entries
  crowded.resize(2 + 257 * 12 + 4, 0);
  EXPECT_FALSE(tiff::ParseMakerNote(crowded, 1000, true, note));
  EXPECT_TRUE(note.Empty());
  EXPECT_TRUE(note.fUnparsedData.empty());
  // An entry whose data lie before the note is kept with count 0.
  EXPECT_TRUE(tiff::ParseMakerNote(MakerNote("", true, 0, 0), 1000, true, note));
  EXPECT_EQ(note.fEntries[0].Count, 1u);
  EXPECT_EQ(note.fEntries[1].Count, 0u);
  EXPECT_TRUE(note.fEntries[1].Data.empty());
  // A note of more than 65000 bytes is written with count 0 and reads back as none.
  note.fEntries[1] = {7, tiff::ttUndefined, 70000, Bytes(70000, 0x55)};
  TIOParamsVals params;
  params.EXIF_HasEXIFData = true;
  params.EXIF_MakerNote = note;
  TIEBitmap bmp;
  bmp.Allocate(4, 4, TIEPixelFormat::ie8g);
  TTestProgress progress;
  const Bytes file = SaveTiff(bmp, params, progress);
  EXPECT_LT(file.size(), 65000u);
  TIEBitmap back;
  EXPECT_TRUE(LoadTiff(file, back).EXIF_MakerNote.Empty());
}

// A camera JPEG (Canon maker note, GPS, thumbnail, negative exposure bias)
// loaded and saved keeps its EXIF data, in our reader and in exiftool.
TEST(JpegExif, CameraFileKeepsItsExifThroughLoadAndSave) {
  TTempDir dir;
  const std::string in = DataPath("jpeg/sumo-exif-gps.jpg"), out = dir.File("copy.jpg");
  TImageIO first;
  ASSERT_TRUE(testing::Succeeded(first.LoadFromFile(in)));
  const TIOParamsVals& p = first.Params();
  EXPECT_EQ(p.EXIF_Model, "Canon PowerShot A70");
  EXPECT_DOUBLE_EQ(p.EXIF_ExposureBiasValue(), -0.7);
  EXPECT_EQ(p.EXIF_GPSLatitudeRef, "N");
  // The source file's maker note has 14 entries, and its thumbnail is 32 pixels wide.
  EXPECT_EQ(p.EXIF_MakerNote.fEntries.size(), 14u);
  ASSERT_TRUE(p.EXIF_Bitmap);
  EXPECT_EQ(p.EXIF_Bitmap->Width(), 32);
  ASSERT_TRUE(testing::Succeeded(first.SaveToFile(out)));

  TImageIO second;
  ASSERT_TRUE(testing::Succeeded(second.LoadFromFile(out)));
  // The saved copy must read back with the same EXIF fields and a thumbnail of the same width.
  ExpectSameExif(first.Params(), second.Params());
  ASSERT_TRUE(second.Params().EXIF_Bitmap);
  EXPECT_EQ(second.Params().EXIF_Bitmap->Width(), 32);

  if (!Have("exiftool")) GTEST_SKIP() << "exiftool not installed";
  // Every tag of these groups survives, but for the few the EXIF fields do not hold.
  const std::string list = "exiftool -a -G1 -s -IFD0:all -ExifIFD:all -GPS:all -Canon:all ";
  std::istringstream before(CommandOutput(list + "'" + in + "'"));
  const std::string after = CommandOutput(list + "'" + out + "'");
  int lines = 0;
  // lines counts every line, skipped ones included. Requiring more than 100 guards against an
  // empty listing that would pass trivially.
  for (std::string line; std::getline(before, line); ++lines) {
    if (line.find("RatingPercent") != std::string::npos ||
        line.find("ComponentsConfiguration") != std::string::npos ||
        line.find("CustomRendered") != std::string::npos)
      continue;
    // Each listed line must appear whole in the copy's listing, with the same group, name and
    // value.
    EXPECT_NE(after.find(line + "\n"), std::string::npos) << line;
  }
  EXPECT_GT(lines, 100);
}

// The thumbnail, held upright, comes back upright after a save whatever
// the orientation tag says.
TEST(JpegExif, ThumbnailStaysUprightThroughASave) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    TIOParamsVals params;
    params.EXIF_HasEXIFData = true;
    params.SetEXIF_Orientation(orientation);
    auto thumbnail = std::make_unique<TIEBitmap>();
    thumbnail->Allocate(32, 16, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        thumbnail->SetPixel24(x, y, x < 8 && y < 8 ? TRGB{0, 0, 255} : TRGB{255, 255, 255});
    params.EXIF_Bitmap.reset(std::move(thumbnail));
    TIEBitmap image;
    image.Allocate(40, 30, TIEPixelFormat::ie24RGB);
    std::stringstream file;
    TImageIO io(&image);
    io.Params().Assign(params);
    ASSERT_TRUE(testing::Succeeded(io.SaveToStreamJpeg(file)));
    TImageIO back;
    ASSERT_TRUE(testing::Succeeded(back.LoadFromStreamJpeg(file)));
    const TIEBitmap* read = back.Params().EXIF_Bitmap.get();
    ASSERT_NE(read, nullptr) << orientation;
    // The width stays 32 for all eight orientations, so the thumbnail is not rotated to 16 wide.
    EXPECT_EQ(read->Width(), 32) << orientation;
    // The red corner stays top left.
    EXPECT_GT(read->Pixel24(2, 2).r, 200) << orientation;
    EXPECT_LT(read->Pixel24(2, 2).b, 60) << orientation;
    EXPECT_GT(read->Pixel24(29, 13).b, 200) << orientation;
  }
}

}  // namespace
}  // namespace murolux
