/*
 * Fills a TTiffFileWriter with the EXIF data held in a TIOParamsVals. AddExifTags first adds the
 * image directory's own tags, then brackets the EXIF tags between BeginDirectory and EndDirectory
 * and records the offset EndDirectory returns as a pointer entry in the image directory; the GPS
 * directory follows the same pattern. The helpers turn parameter values into TIFF field encodings:
 * UTF-8 text to UTF-16 for the XP tags and the user comment, dotted version text to bytes, and
 * table-driven tags written only when their number appears in EXIF_Tags. An unset value is marked
 * by -1 for numbers, by an empty string, or by zero for resolutions, and its tag is then skipped.
 */
#include "io/tiff/TiffExifWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/TIOParamsVals.h"
#include "io/tiff/TiffDirectory.h"
#include "io/tiff/TiffFileWriter.h"
#include "io/tiff/TiffImage.h"
#include "io/tiff/TiffMakerNote.h"

namespace murolux::tiff {

namespace {

// Largest maker note written in full. It also bounds the start position AddMakerNote accepts, so
// that the note's end still fits in 32 bits.
constexpr size_t kMaxMakerNote = 65000;

// UTF-8 to UTF-16 code units; bytes that do not form a character become U+FFFD.
std::u16string Utf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = uint8_t(text[i]);
    // Continuation bytes that follow the lead byte: 0 for ASCII, 1 for 110xxxxx, 2 for 1110xxxx, 3
    // for 11110xxx. A stray continuation byte or any other lead byte gives -1.
    const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // Keeps the lead byte's payload bits; 0x3F >> extra gives 0x1F, 0x0F or 0x07. For "é" (C3 A9):
    // extra 1, c = 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t c = extra < 0 ? 0xFFFD : extra == 0 ? b : b & (0x3F >> extra);
    size_t n = 1;
    for (int k = 0; k < extra; ++k, ++n) {
      // A truncated sequence or a byte that is not a continuation ends the character as U+FFFD. n
      // is not advanced, so the offending byte starts the next character.
      if (i + n >= text.size() || (uint8_t(text[i + n]) & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = c << 6 | (uint8_t(text[i + n]) & 0x3F);
    }
    i += n;
    // Characters above the BMP become a surrogate pair. For U+1F600, 0xF600 >> 10 = 0x3D gives
    // D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      out += char16_t(0xD800 + ((c - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      // A four-byte lead can build values up to 0x1FFFFF; those past U+10FFFF become U+FFFD.
      out += char16_t(c > 0x10FFFF ? 0xFFFD : c);
    }
  }
  return out;
}

void PutUtf16(std::vector<uint8_t>& out, const std::u16string& text, bool intel) {
  for (char16_t c : text) {
    if (intel) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8)});
    else out.insert(out.end(), {uint8_t(c >> 8), uint8_t(c)});
  }
  // A zero code unit (two zero bytes) ends every string, whatever its byte order.
  out.insert(out.end(), {0, 0});
}

// The XP tags hold little-endian UTF-16 and a zero character, typed byte.
void AddXpText(TTiffFileWriter& file, uint16_t tag, const std::string& text) {
  // An empty text adds no tag at all.
  if (text.empty()) return;
  std::vector<uint8_t> data;
  PutUtf16(data, Utf16(text), true);
  file.AddBytes(tag, ttByte, data);
}

template <size_t N>
void AddRationalsUnlessAbsent(TTiffFileWriter& file, uint16_t tag, const std::array<double, N>& values) {
  // -1 in every slot means unset. A single other value writes the whole array, -1 slots included.
  if (std::any_of(values.begin(), values.end(), [](double v) { return v != -1; })) file.AddRationals(tag, values);
}

// The version tags ("0220") are four characters typed undefined, as the EXIF
// standard has them.
void AddVersion(TTiffFileWriter& file, uint16_t tag, const std::string& version) {
  // At most four bytes; a shorter version writes fewer bytes.
  const size_t n = std::min<size_t>(version.size(), 4);
  file.AddBytes(tag, ttUndefined, {reinterpret_cast<const uint8_t*>(version.data()), n});
}

bool Listed(const TIOParamsVals& params, int32_t tag) {
  const std::vector<int32_t>& tags = params.EXIF_Tags();
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The comment's data begin with an 8-byte character-code field. An empty code defaults to UNICODE,
// and a code of any length other than 8 drops the comment.
void AddUserComment(TTiffFileWriter& file, const TIOParamsVals& params) {
  if (params.EXIF_UserComment.empty()) return;
  std::string code = params.EXIF_UserCommentCode;
  if (code.empty()) code = std::string("UNICODE\0", 8);
  if (code.size() != 8) return;
  std::vector<uint8_t> data(code.begin(), code.end());
  if (code == std::string("ASCII\0\0\0", 8)) {
    data.insert(data.end(), params.EXIF_UserComment.begin(), params.EXIF_UserComment.end());
    // ASCII comments carry a closing zero byte after the text.
    data.push_back(0);
  } else if (code == std::string("UNICODE\0", 8)) {
    // In the structure's byte order, as the reader takes it.
    PutUtf16(data, Utf16(params.EXIF_UserComment), file.Intel());
  } else {
    return;  // a character code we cannot encode to
  }
  file.AddBytes(37510, ttUndefined, data);
}

void AddMakerNote(TTiffFileWriter& file, const TIOParamsVals& params) {
  // The note's own offsets are 32-bit: in a BigTIFF file it is left out where
  // it could end past 4 GiB.
  if (params.EXIF_MakerNote.Empty() || file.Position() > UINT32_MAX - kMaxMakerNote) return;
  // The padding comes before the position is read, so the note is built for the offset it will
  // actually occupy.
  file.PadEven();
  const std::vector<uint8_t> note = BuildMakerNote(params.EXIF_MakerNote, uint32_t(file.Position()), file.Intel());
  // An oversized note still gets tag 37500, but with a count of 0 and no data.
  if (note.size() > kMaxMakerNote) file.AddData(37500, ttUndefined, 0, {});
  else file.AddData(37500, ttUndefined, uint32_t(note.size()), note);
}

// An EXIF field whose tag is written when listed in EXIF_Tags.
struct TListedTag {
  // Kind picks the field type and which getter is used: GetDouble for the rational kinds, GetInt
  // for the rest. The other getter is null.
  uint16_t Tag;
  enum { Rational, SRational, Short, Long, Undefined } Kind;
  double (TIOParamsVals::*GetDouble)() const;
  int32_t (TIOParamsVals::*GetInt)() const;
};

void AddListed(TTiffFileWriter& file, const TIOParamsVals& params, const TListedTag& t) {
  // Tags absent from EXIF_Tags are skipped whatever their value.
  if (!Listed(params, t.Tag)) return;
  switch (t.Kind) {
    case TListedTag::Rational:
      file.AddRational(t.Tag, (params.*t.GetDouble)());
      break;
    case TListedTag::SRational:
      file.AddRational(t.Tag, (params.*t.GetDouble)(), true);
      break;
    case TListedTag::Short:
      // The cast keeps the low 16 bits, so -1 is written as 65535. Long keeps 32 bits and
      // Undefined keeps one byte.
      file.AddShort(t.Tag, uint16_t((params.*t.GetInt)()));
      break;
    case TListedTag::Long:
      file.AddLong(t.Tag, uint32_t((params.*t.GetInt)()));
      break;
    case TListedTag::Undefined: {
      const uint8_t value = uint8_t((params.*t.GetInt)());
      file.AddBytes(t.Tag, ttUndefined, {&value, 1});
      break;
    }
  }
}

using P = TIOParamsVals;
// The EXIF standard types ShutterSpeedValue, BrightnessValue and
// ExposureBiasValue as signed rationals: a negative bias or brightness must
// not be lost.
const TListedTag kListedBefore[] = {
    {33434, TListedTag::Rational, &P::EXIF_ExposureTime, nullptr},
    {33437, TListedTag::Rational, &P::EXIF_FNumber, nullptr},
    {34850, TListedTag::Short, nullptr, &P::EXIF_ExposureProgram},
};
const TListedTag kListedMiddle[] = {
    {37122, TListedTag::Rational, &P::EXIF_CompressedBitsPerPixel, nullptr},
    {37377, TListedTag::SRational, &P::EXIF_ShutterSpeedValue, nullptr},
    {37378, TListedTag::Rational, &P::EXIF_ApertureValue, nullptr},
    {37379, TListedTag::SRational, &P::EXIF_BrightnessValue, nullptr},
    {37380, TListedTag::SRational, &P::EXIF_ExposureBiasValue, nullptr},
    {37381, TListedTag::Rational, &P::EXIF_MaxApertureValue, nullptr},
    {37382, TListedTag::Rational, &P::EXIF_SubjectDistance, nullptr},
    {37383, TListedTag::Short, nullptr, &P::EXIF_MeteringMode},
    {37384, TListedTag::Short, nullptr, &P::EXIF_LightSource},
    {37385, TListedTag::Short, nullptr, &P::EXIF_Flash},
    {37386, TListedTag::Rational, &P::EXIF_FocalLength, nullptr},
};
const TListedTag kListedAfter[] = {
    {40961, TListedTag::Short, nullptr, &P::EXIF_ColorSpace},
    // Long, as the standard allows, so that sizes beyond 65535 are kept.
    {40962, TListedTag::Long, nullptr, &P::EXIF_ExifImageWidth},
    {40963, TListedTag::Long, nullptr, &P::EXIF_ExifImageHeight},
    {41486, TListedTag::Rational, &P::EXIF_FocalPlaneXResolution, nullptr},
    {41487, TListedTag::Rational, &P::EXIF_FocalPlaneYResolution, nullptr},
    {41488, TListedTag::Short, nullptr, &P::EXIF_FocalPlaneResolutionUnit},
    {41493, TListedTag::Rational, &P::EXIF_ExposureIndex, nullptr},
    {41495, TListedTag::Short, nullptr, &P::EXIF_SensingMethod},
    {41728, TListedTag::Undefined, nullptr, &P::EXIF_FileSource},
    {41729, TListedTag::Undefined, nullptr, &P::EXIF_SceneType},
};

void AddExifDirectoryTags(TTiffFileWriter& file, const TIOParamsVals& params) {
  for (const TListedTag& t : kListedBefore) AddListed(file, params, t);
  const auto& iso = params.EXIF_ISOSpeedRatings;
  // Two ISO values when the second is nonzero, one when only the first is, and none when both are
  // zero.
  if (iso[1] != 0) {
    const uint16_t v[2] = {uint16_t(iso[0]), uint16_t(iso[1])};
    file.AddShorts(34855, v);
  } else if (iso[0] != 0) {
    file.AddShort(34855, uint16_t(iso[0]));
  }
  AddVersion(file, 36864, params.EXIF_ExifVersion);
  file.AddAscii(36867, params.EXIF_DateTimeOriginal);
  file.AddAscii(36868, params.EXIF_DateTimeDigitized);
  for (const TListedTag& t : kListedMiddle) AddListed(file, params, t);
  file.AddAscii(37520, params.EXIF_SubsecTime);
  file.AddAscii(37521, params.EXIF_SubsecTimeOriginal);
  file.AddAscii(37522, params.EXIF_SubsecTimeDigitized);
  AddVersion(file, 40960, params.EXIF_FlashPixVersion);
  file.AddAscii(40964, params.EXIF_RelatedSoundFile);
  for (const TListedTag& t : kListedAfter) AddListed(file, params, t);
  const std::pair<uint16_t, int32_t> shorts[] = {{41986, params.EXIF_ExposureMode},
                                                 {41987, params.EXIF_WhiteBalance},
                                                 {41989, params.EXIF_FocalLengthIn35mmFilm},
                                                 {41990, params.EXIF_SceneCaptureType},
                                                 {41991, params.EXIF_GainControl},
                                                 {41992, params.EXIF_Contrast},
                                                 {41993, params.EXIF_Saturation},
                                                 {41994, params.EXIF_Sharpness},
                                                 {41996, params.EXIF_SubjectDistanceRange}};
  for (const auto& [tag, v] : shorts) {
    // DigitalZoomRatio (41988) is written just before 41989 is handled, and only when it is not
    // -1.
    if (tag == 41989 && params.EXIF_DigitalZoomRatio != -1) file.AddRational(41988, params.EXIF_DigitalZoomRatio);
    if (v != -1) file.AddShort(tag, uint16_t(v));
  }
  file.AddAscii(42016, params.EXIF_ImageUniqueID);
  // The maker note comes last in this directory; AddMakerNote pads and builds the note from the
  // writer's current position.
  AddUserComment(file, params);
  AddMakerNote(file, params);
}

// "2.2.0.0" gives the bytes 2, 2, 0, 0; text that is not a number gives 0.
std::vector<uint8_t> VersionBytes(const std::string& version) {
  std::vector<uint8_t> out;
  size_t start = 0;
  while (start <= version.size()) {
    const size_t dot = std::min(version.find('.', start), version.size());
    out.push_back(uint8_t(std::atoi(version.substr(start, dot - start).c_str())));
    start = dot + 1;
  }
  return out;
}

void AddGpsDirectoryTags(TTiffFileWriter& file, const TIOParamsVals& p) {
  // GPSVersionID is tag 0. AddExifTags calls this only when the version text is non-empty.
  file.AddBytes(0, ttByte, VersionBytes(p.EXIF_GPSVersionID));
  const std::pair<uint16_t, const std::string*> refs[] = {
      {1, &p.EXIF_GPSLatitudeRef},      {3, &p.EXIF_GPSLongitudeRef},     {9, &p.EXIF_GPSStatus},
      {10, &p.EXIF_GPSMeasureMode},     {12, &p.EXIF_GPSSpeedRef},        {14, &p.EXIF_GPSTrackRef},
      {16, &p.EXIF_GPSImgDirectionRef}, {19, &p.EXIF_GPSDestLatitudeRef}, {21, &p.EXIF_GPSDestLongitudeRef},
      {23, &p.EXIF_GPSDestBearingRef},  {25, &p.EXIF_GPSDestDistanceRef}};
  for (const auto& [tag, text] : refs) file.AddAscii(tag, *text);
  const std::pair<uint16_t, std::array<double, 3>> triples[] = {
      {2, {p.EXIF_GPSLatitudeDegrees, p.EXIF_GPSLatitudeMinutes, p.EXIF_GPSLatitudeSeconds}},
      {4, {p.EXIF_GPSLongitudeDegrees, p.EXIF_GPSLongitudeMinutes, p.EXIF_GPSLongitudeSeconds}},
      {7, {p.EXIF_GPSTimeStampHour, p.EXIF_GPSTimeStampMinute, p.EXIF_GPSTimeStampSecond}},
      {20, {p.EXIF_GPSDestLatitudeDegrees, p.EXIF_GPSDestLatitudeMinutes, p.EXIF_GPSDestLatitudeSeconds}},
      {22, {p.EXIF_GPSDestLongitudeDegrees, p.EXIF_GPSDestLongitudeMinutes, p.EXIF_GPSDestLongitudeSeconds}}};
  // Degree/minute/second and hour/minute/second triples are written unconditionally as three
  // rationals each.
  for (const auto& [tag, values] : triples) file.AddRationals(tag, values);
  // The altitude reference text is parsed as a number and stored as one byte; non-numeric text
  // gives 0.
  const uint8_t altitudeRef = uint8_t(std::atoi(p.EXIF_GPSAltitudeRef.c_str()));
  file.AddBytes(5, ttByte, {&altitudeRef, 1});
  const std::pair<uint16_t, double> singles[] = {{6, p.EXIF_GPSAltitude},      {11, p.EXIF_GPSDOP},
                                                 {13, p.EXIF_GPSSpeed},        {15, p.EXIF_GPSTrack},
                                                 {17, p.EXIF_GPSImgDirection}, {24, p.EXIF_GPSDestBearing},
                                                 {26, p.EXIF_GPSDestDistance}};
  // These single rationals are added with no unset check.
  for (const auto& [tag, v] : singles) file.AddRational(tag, v);
  file.AddAscii(8, p.EXIF_GPSSatellites);
  file.AddAscii(18, p.EXIF_GPSMapDatum);
  file.AddAscii(29, p.EXIF_GPSDateStamp);
}

}  // namespace

void AddExifTags(TTiffFileWriter& file, const TIOParamsVals& params) {
  file.AddAscii(tagImageDescription, params.EXIF_ImageDescription);
  // A zero resolution means unset and writes no tag.
  if (params.EXIF_XResolution() != 0) file.AddRational(tagXResolution, params.EXIF_XResolution());
  if (params.EXIF_YResolution() != 0) file.AddRational(tagYResolution, params.EXIF_YResolution());
  // A reset record holds orientation 0, which no reader accepts: it means upright.
  const int32_t orientation = params.TIFF_Orientation();
  // Any value outside 1 to 8 is written as 1. For example, a stored 0 becomes 1.
  file.AddShort(tagOrientation, uint16_t(orientation >= 1 && orientation <= 8 ? orientation : 1));
  file.AddShort(tagResolutionUnit, 2);
  file.AddAscii(tagSoftware, params.EXIF_Software);
  // A negative XP rating means unset.
  if (params.EXIF_XPRating >= 0) file.AddShort(18246, uint16_t(params.EXIF_XPRating));
  AddXpText(file, 40091, params.EXIF_XPTitle);
  AddXpText(file, 40092, params.EXIF_XPComment);
  AddXpText(file, 40093, params.EXIF_XPAuthor);
  AddXpText(file, 40094, params.EXIF_XPKeywords);
  AddXpText(file, 40095, params.EXIF_XPSubject);
  file.AddAscii(tagArtist, params.EXIF_Artist);
  file.AddAscii(tagMake, params.EXIF_Make);
  file.AddAscii(tagModel, params.EXIF_Model);
  file.AddAscii(tagDateTime, params.EXIF_DateTime);
  AddRationalsUnlessAbsent(file, 318, params.EXIF_WhitePoint);
  // Both 0 and -1 mean unset here.
  if (params.EXIF_YCbCrPositioning != 0 && params.EXIF_YCbCrPositioning != -1)
    file.AddShort(531, uint16_t(params.EXIF_YCbCrPositioning));
  AddRationalsUnlessAbsent(file, 319, params.EXIF_PrimaryChromaticities);
  AddRationalsUnlessAbsent(file, 529, params.EXIF_YCbCrCoefficients);
  AddRationalsUnlessAbsent(file, 532, params.EXIF_ReferenceBlackWhite);
  file.AddAscii(33432, params.EXIF_Copyright);

  // Tags added between BeginDirectory and EndDirectory go into the new EXIF directory rather than
  // the image directory. Only after EndDirectory returns its offset can the pointer entry be
  // added.
  file.BeginDirectory();
  AddExifDirectoryTags(file, params);
  file.AddOffset(tagExifIFD, file.EndDirectory());
  // The GPS directory and its pointer exist only when EXIF_GPSVersionID is set.
  if (!params.EXIF_GPSVersionID.empty()) {
    file.BeginDirectory();
    AddGpsDirectoryTags(file, params);
    file.AddOffset(tagGpsIFD, file.EndDirectory());
  }
}

}  // namespace murolux::tiff
