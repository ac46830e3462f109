/*
 * Copies the descriptive tags of a TIFF image directory into TIOParamsVals, marking each filled
 * field by name with MarkFilled; most fields are written only when their tag is present.
 * ReadTiffMetadata handles names, pages, resolution and position, then calls ReadExifImageTags.
 * That function reads the EXIF-named tags of the same directory and loads the EXIF and GPS
 * directories it points to, passing them to ReadExifDirectory and ReadGpsDirectory. Tables pair
 * tag numbers with setters or member pointers, so each EXIF field is read in one loop. Raw blocks
 * (IPTC, XMP, annotations, colour profile) are copied last.
 */
#include "io/tiff/TiffMetadata.h"

#include <cmath>
#include <span>
#include <string>

#include "image/Limits.h"
#include "io/TIOParamsVals.h"
#include "io/jpeg/IptcStandardBuffer.h"
#include "io/tiff/TiffDirectory.h"
#include "io/tiff/TiffImage.h"
#include "io/tiff/TiffMakerNote.h"

namespace murolux::tiff {

namespace {

// A present tag overwrites the field and marks it; an absent tag leaves the field as it was.
void SetText(const TTiffDirectory& dir, uint16_t tag, std::string& field, const char* name,
             TIOParamsVals& params) {
  if (!dir.Has(tag)) return;
  field = dir.Text(tag);
  params.MarkFilled(name);
}

template <size_t N>
void SetNumbers(const TTiffDirectory& dir, uint16_t tag, std::array<double, N>& field, const char* name,
                TIOParamsVals& params) {
  // An entry with fewer than N values leaves the whole array untouched rather than filling only
  // part of it; each value read falls back to -1.
  if (dir.Count(tag) < N) return;
  for (size_t i = 0; i < N; ++i) field[i] = dir.Number(tag, -1, uint32_t(i));
  params.MarkFilled(name);
}

// An EXIF field kept by a setter: read when present.
struct TExifNumberTag {
  uint16_t Tag;
  const char* Name;
  void (TIOParamsVals::*SetDouble)(double);
  void (TIOParamsVals::*SetInt)(int32_t);
};

constexpr TExifNumberTag kListedTags[] = {
    {33434, "EXIF_ExposureTime", &TIOParamsVals::SetEXIF_ExposureTime, nullptr},
    {33437, "EXIF_FNumber", &TIOParamsVals::SetEXIF_FNumber, nullptr},
    {34850, "EXIF_ExposureProgram", nullptr, &TIOParamsVals::SetEXIF_ExposureProgram},
    {37122, "EXIF_CompressedBitsPerPixel", &TIOParamsVals::SetEXIF_CompressedBitsPerPixel, nullptr},
    {37377, "EXIF_ShutterSpeedValue", &TIOParamsVals::SetEXIF_ShutterSpeedValue, nullptr},
    {37378, "EXIF_ApertureValue", &TIOParamsVals::SetEXIF_ApertureValue, nullptr},
    {37379, "EXIF_BrightnessValue", &TIOParamsVals::SetEXIF_BrightnessValue, nullptr},
    {37380, "EXIF_ExposureBiasValue", &TIOParamsVals::SetEXIF_ExposureBiasValue, nullptr},
    {37381, "EXIF_MaxApertureValue", &TIOParamsVals::SetEXIF_MaxApertureValue, nullptr},
    {37382, "EXIF_SubjectDistance", &TIOParamsVals::SetEXIF_SubjectDistance, nullptr},
    {37383, "EXIF_MeteringMode", nullptr, &TIOParamsVals::SetEXIF_MeteringMode},
    {37384, "EXIF_LightSource", nullptr, &TIOParamsVals::SetEXIF_LightSource},
    {37385, "EXIF_Flash", nullptr, &TIOParamsVals::SetEXIF_Flash},
    {37386, "EXIF_FocalLength", &TIOParamsVals::SetEXIF_FocalLength, nullptr},
    {40961, "EXIF_ColorSpace", nullptr, &TIOParamsVals::SetEXIF_ColorSpace},
    {40962, "EXIF_ExifImageWidth", nullptr, &TIOParamsVals::SetEXIF_ExifImageWidth},
    {40963, "EXIF_ExifImageHeight", nullptr, &TIOParamsVals::SetEXIF_ExifImageHeight},
    {41486, "EXIF_FocalPlaneXResolution", &TIOParamsVals::SetEXIF_FocalPlaneXResolution, nullptr},
    {41487, "EXIF_FocalPlaneYResolution", &TIOParamsVals::SetEXIF_FocalPlaneYResolution, nullptr},
    {41488, "EXIF_FocalPlaneResolutionUnit", nullptr, &TIOParamsVals::SetEXIF_FocalPlaneResolutionUnit},
    {41493, "EXIF_ExposureIndex", &TIOParamsVals::SetEXIF_ExposureIndex, nullptr},
    {41495, "EXIF_SensingMethod", nullptr, &TIOParamsVals::SetEXIF_SensingMethod},
    {41728, "EXIF_FileSource", nullptr, &TIOParamsVals::SetEXIF_FileSource},
    {41729, "EXIF_SceneType", nullptr, &TIOParamsVals::SetEXIF_SceneType},
};

// Written through a member pointer of TIEEXIFFields applied to TIOParamsVals, which the language
// allows only because TIOParamsVals is or derives from TIEEXIFFields.
struct TExifPlainInt {
  uint16_t Tag;
  const char* Name;
  int32_t TIEEXIFFields::*Field;
};

constexpr TExifPlainInt kPlainIntTags[] = {
    {41986, "EXIF_ExposureMode", &TIEEXIFFields::EXIF_ExposureMode},
    {41987, "EXIF_WhiteBalance", &TIEEXIFFields::EXIF_WhiteBalance},
    {41989, "EXIF_FocalLengthIn35mmFilm", &TIEEXIFFields::EXIF_FocalLengthIn35mmFilm},
    {41990, "EXIF_SceneCaptureType", &TIEEXIFFields::EXIF_SceneCaptureType},
    {41991, "EXIF_GainControl", &TIEEXIFFields::EXIF_GainControl},
    {41992, "EXIF_Contrast", &TIEEXIFFields::EXIF_Contrast},
    {41993, "EXIF_Saturation", &TIEEXIFFields::EXIF_Saturation},
    {41994, "EXIF_Sharpness", &TIEEXIFFields::EXIF_Sharpness},
    {41996, "EXIF_SubjectDistanceRange", &TIEEXIFFields::EXIF_SubjectDistanceRange},
};

// Text fields go through BytesText, so the entry's declared type does not matter.
struct TExifPlainText {
  uint16_t Tag;
  const char* Name;
  std::string TIEEXIFFields::*Field;
};

constexpr TExifPlainText kExifTextTags[] = {
    {36864, "EXIF_ExifVersion", &TIEEXIFFields::EXIF_ExifVersion},
    {36867, "EXIF_DateTimeOriginal", &TIEEXIFFields::EXIF_DateTimeOriginal},
    {36868, "EXIF_DateTimeDigitized", &TIEEXIFFields::EXIF_DateTimeDigitized},
    {37520, "EXIF_SubsecTime", &TIEEXIFFields::EXIF_SubsecTime},
    {37521, "EXIF_SubsecTimeOriginal", &TIEEXIFFields::EXIF_SubsecTimeOriginal},
    {37522, "EXIF_SubsecTimeDigitized", &TIEEXIFFields::EXIF_SubsecTimeDigitized},
    {40960, "EXIF_FlashPixVersion", &TIEEXIFFields::EXIF_FlashPixVersion},
    {40964, "EXIF_RelatedSoundFile", &TIEEXIFFields::EXIF_RelatedSoundFile},
    {42016, "EXIF_ImageUniqueID", &TIEEXIFFields::EXIF_ImageUniqueID},
};

// Version-like tags (ExifVersion "0220") are often typed undefined: their
// bytes are the text whatever the type.
std::string BytesText(const TTiffDirectory& dir, uint16_t tag) {
  std::span<const uint8_t> raw = dir.Raw(tag);
  std::string s(raw.begin(), raw.end());
  const size_t zero = s.find('\0');
  // Text ends at the first NUL; without a NUL every byte is kept.
  return zero == std::string::npos ? s : s.substr(0, zero);
}

void ReadUserComment(const TTiffDirectory& exif, TIOParamsVals& params) {
  std::span<const uint8_t> raw = exif.Raw(37510);
  // The first 8 bytes are the character code. An entry shorter than that is ignored and marks
  // nothing.
  if (raw.size() < 8) return;
  params.EXIF_UserCommentCode.assign(raw.begin(), raw.begin() + 8);
  std::string text;
  // Only the first 7 bytes of the code are compared; the eighth may be anything.
  if (std::equal(raw.begin(), raw.begin() + 7, "UNICODE")) {
    // 16-bit characters in the structure's byte order.
    std::u16string wide;
    // Pairs are read from byte 8 onward; an odd last byte is dropped, and a zero character ends
    // the text.
    for (size_t i = 8; i + 1 < raw.size(); i += 2) {
      const char16_t c =
          exif.Bytes().Intel() ? char16_t(raw[i] | raw[i + 1] << 8) : char16_t(raw[i] << 8 | raw[i + 1]);
      if (c == 0) break;
      wide += c;
    }
    // Each 16-bit unit becomes one to three UTF-8 bytes by its value alone: 0x00E9 gives 0xC3
    // 0xA9.
    for (char16_t c : wide) {
      if (c < 0x80) text += char(c);
      else if (c < 0x800) {
        text += char(0xC0 | c >> 6);
        text += char(0x80 | (c & 0x3F));
      } else {
        text += char(0xE0 | c >> 12);
        text += char(0x80 | (c >> 6 & 0x3F));
        text += char(0x80 | (c & 0x3F));
      }
    }
  } else {
    // For any other code, the bytes after the code up to the first NUL are taken as they are.
    text.assign(raw.begin() + 8, raw.end());
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
  }
  params.EXIF_UserComment = text;
  // Both fields are marked even when the text comes out empty.
  params.MarkFilled("EXIF_UserCommentCode");
  params.MarkFilled("EXIF_UserComment");
}

}  // namespace

void ReadExifDirectory(const TTiffDirectory& exif, TIOParamsVals& params) {
  for (const TExifNumberTag& t : kListedTags) {
    const TTiffEntry* e = exif.Find(t.Tag);
    if (e == nullptr) continue;
    bool ok = false;
    if (t.SetDouble != nullptr) {
      // ok stays false when the entry yields no first value, and then nothing is set or marked.
      const double v = exif.NumberAt(*e, 0, ok);
      if (ok) (params.*t.SetDouble)(v);
    } else {
      const int64_t v = exif.ValueAt(*e, 0, ok);
      // The value is clamped before narrowing, so 5,000,000,000 becomes INT32_MAX instead of
      // wrapping.
      if (ok) (params.*t.SetInt)(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
    }
    if (ok) params.MarkFilled(t.Name);
  }
  for (const TExifPlainInt& t : kPlainIntTags) {
    if (!exif.Has(t.Tag)) continue;
    // A present tag with no readable value stores -1.
    params.*t.Field = int32_t(std::clamp<int64_t>(exif.Integer(t.Tag, -1), INT32_MIN, INT32_MAX));
    params.MarkFilled(t.Name);
  }
  for (const TExifPlainText& t : kExifTextTags) {
    if (!exif.Has(t.Tag)) continue;
    params.*t.Field = BytesText(exif, t.Tag);
    params.MarkFilled(t.Name);
  }
  if (exif.Has(34855)) {
    // The first two values; a single-value entry leaves the second at the default 0.
    params.EXIF_ISOSpeedRatings = {int32_t(exif.Integer(34855, 0, 0)), int32_t(exif.Integer(34855, 0, 1))};
    params.MarkFilled("EXIF_ISOSpeedRatings");
  }
  if (exif.Has(41988)) {
    // A tag without a readable value gives -1.
    params.EXIF_DigitalZoomRatio = exif.Number(41988, -1);
    params.MarkFilled("EXIF_DigitalZoomRatio");
  }
  ReadUserComment(exif, params);
  // The maker note's bytes, kept only when they lie wholly inside the data.
  const TTiffEntry* note = exif.Find(37500);
  // ValueField is passed as the note's offset in the structure; absolute layouts subtract it from
  // their value offsets. ParseMakerNote clears EXIF_MakerNote even when it fails.
  if (note != nullptr &&
      ParseMakerNote(exif.DataOf(*note), note->ValueField, exif.Bytes().Intel(), params.EXIF_MakerNote))
    params.MarkFilled("EXIF_MakerNote");
}

void ReadGpsDirectory(const TTiffDirectory& gps, TIOParamsVals& params) {
  // In these helpers a present tag without a readable value stores 0.
  auto text = [&](uint16_t tag, std::string& field, const char* name) {
    if (!gps.Has(tag)) return;
    field = gps.Text(tag);
    params.MarkFilled(name);
  };
  auto number = [&](uint16_t tag, double& field, const char* name) {
    if (!gps.Has(tag)) return;
    field = gps.Number(tag, 0);
    params.MarkFilled(name);
  };
  // Degrees, minutes and seconds (or hours, minutes and seconds), each filled field named.
  auto triple = [&](uint16_t tag, std::array<double*, 3> fields, std::array<const char*, 3> names) {
    // All three fields are marked whenever the tag is present, even when it holds fewer than three
    // values (the rest read as 0).
    if (!gps.Has(tag)) return;
    for (uint32_t i = 0; i < 3; ++i) {
      *fields[i] = gps.Number(tag, 0, i);
      params.MarkFilled(names[i]);
    }
  };
  if (gps.Has(0)) {
    std::string version;
    for (uint32_t i = 0; i < gps.Count(0) && i < 8; ++i) {
      if (i > 0) version += '.';
      version += std::to_string(gps.Integer(0, 0, i));
    }
    params.EXIF_GPSVersionID = version;
    params.MarkFilled("EXIF_GPSVersionID");
  }
  TIOParamsVals& p = params;
  text(1, p.EXIF_GPSLatitudeRef, "EXIF_GPSLatitudeRef");
  triple(2, {&p.EXIF_GPSLatitudeDegrees, &p.EXIF_GPSLatitudeMinutes, &p.EXIF_GPSLatitudeSeconds},
         {"EXIF_GPSLatitudeDegrees", "EXIF_GPSLatitudeMinutes", "EXIF_GPSLatitudeSeconds"});
  text(3, p.EXIF_GPSLongitudeRef, "EXIF_GPSLongitudeRef");
  triple(4, {&p.EXIF_GPSLongitudeDegrees, &p.EXIF_GPSLongitudeMinutes, &p.EXIF_GPSLongitudeSeconds},
         {"EXIF_GPSLongitudeDegrees", "EXIF_GPSLongitudeMinutes", "EXIF_GPSLongitudeSeconds"});
  if (gps.Has(5)) {
    // Kept as the decimal text of the integer, such as "1".
    p.EXIF_GPSAltitudeRef = std::to_string(gps.Integer(5, 0));
    p.MarkFilled("EXIF_GPSAltitudeRef");
  }
  number(6, p.EXIF_GPSAltitude, "EXIF_GPSAltitude");
  triple(7, {&p.EXIF_GPSTimeStampHour, &p.EXIF_GPSTimeStampMinute, &p.EXIF_GPSTimeStampSecond},
         {"EXIF_GPSTimeStampHour", "EXIF_GPSTimeStampMinute", "EXIF_GPSTimeStampSecond"});
  text(8, p.EXIF_GPSSatellites, "EXIF_GPSSatellites");
  text(9, p.EXIF_GPSStatus, "EXIF_GPSStatus");
  text(10, p.EXIF_GPSMeasureMode, "EXIF_GPSMeasureMode");
  number(11, p.EXIF_GPSDOP, "EXIF_GPSDOP");
  text(12, p.EXIF_GPSSpeedRef, "EXIF_GPSSpeedRef");
  number(13, p.EXIF_GPSSpeed, "EXIF_GPSSpeed");
  text(14, p.EXIF_GPSTrackRef, "EXIF_GPSTrackRef");
  number(15, p.EXIF_GPSTrack, "EXIF_GPSTrack");
  text(16, p.EXIF_GPSImgDirectionRef, "EXIF_GPSImgDirectionRef");
  number(17, p.EXIF_GPSImgDirection, "EXIF_GPSImgDirection");
  text(18, p.EXIF_GPSMapDatum, "EXIF_GPSMapDatum");
  text(19, p.EXIF_GPSDestLatitudeRef, "EXIF_GPSDestLatitudeRef");
  triple(20, {&p.EXIF_GPSDestLatitudeDegrees, &p.EXIF_GPSDestLatitudeMinutes, &p.EXIF_GPSDestLatitudeSeconds},
         {"EXIF_GPSDestLatitudeDegrees", "EXIF_GPSDestLatitudeMinutes", "EXIF_GPSDestLatitudeSeconds"});
  text(21, p.EXIF_GPSDestLongitudeRef, "EXIF_GPSDestLongitudeRef");
  triple(22, {&p.EXIF_GPSDestLongitudeDegrees, &p.EXIF_GPSDestLongitudeMinutes, &p.EXIF_GPSDestLongitudeSeconds},
         {"EXIF_GPSDestLongitudeDegrees", "EXIF_GPSDestLongitudeMinutes", "EXIF_GPSDestLongitudeSeconds"});
  text(23, p.EXIF_GPSDestBearingRef, "EXIF_GPSDestBearingRef");
  number(24, p.EXIF_GPSDestBearing, "EXIF_GPSDestBearing");
  text(25, p.EXIF_GPSDestDistanceRef, "EXIF_GPSDestDistanceRef");
  number(26, p.EXIF_GPSDestDistance, "EXIF_GPSDestDistance");
  text(29, p.EXIF_GPSDateStamp, "EXIF_GPSDateStamp");
}

void ReadExifImageTags(const TTiffDirectory& dir, TIOParamsVals& params) {
  SetText(dir, tagMake, params.EXIF_Make, "EXIF_Make", params);
  SetText(dir, tagModel, params.EXIF_Model, "EXIF_Model", params);
  SetText(dir, tagDateTime, params.EXIF_DateTime, "EXIF_DateTime", params);
  SetText(dir, tagSoftware, params.EXIF_Software, "EXIF_Software", params);
  SetText(dir, tagArtist, params.EXIF_Artist, "EXIF_Artist", params);
  SetText(dir, 33432, params.EXIF_Copyright, "EXIF_Copyright", params);
  if (dir.Has(18246)) {
    // A present tag without a readable value stores -1.
    params.EXIF_XPRating = int32_t(dir.Integer(18246, -1));
    params.MarkFilled("EXIF_XPRating");
  }
  const struct {
    uint16_t Tag;
    std::string TIEEXIFFields::*Field;
    const char* Name;
  } xp[] = {{40091, &TIEEXIFFields::EXIF_XPTitle, "EXIF_XPTitle"},
            {40092, &TIEEXIFFields::EXIF_XPComment, "EXIF_XPComment"},
            {40093, &TIEEXIFFields::EXIF_XPAuthor, "EXIF_XPAuthor"},
            {40094, &TIEEXIFFields::EXIF_XPKeywords, "EXIF_XPKeywords"},
            {40095, &TIEEXIFFields::EXIF_XPSubject, "EXIF_XPSubject"}};
  for (const auto& t : xp) {
    if (!dir.Has(t.Tag)) continue;
    // These tags are decoded by Ucs2Text rather than Text.
    params.*t.Field = dir.Ucs2Text(t.Tag);
    params.MarkFilled(t.Name);
  }
  // Each of these colour tags is filled only when it holds enough values for the whole array.
  SetNumbers(dir, 318, params.EXIF_WhitePoint, "EXIF_WhitePoint", params);
  SetNumbers(dir, 319, params.EXIF_PrimaryChromaticities, "EXIF_PrimaryChromaticities", params);
  SetNumbers(dir, 529, params.EXIF_YCbCrCoefficients, "EXIF_YCbCrCoefficients", params);
  if (dir.Has(531)) {
    params.EXIF_YCbCrPositioning = int32_t(dir.Integer(531, -1));
    params.MarkFilled("EXIF_YCbCrPositioning");
  }
  SetNumbers(dir, 532, params.EXIF_ReferenceBlackWhite, "EXIF_ReferenceBlackWhite", params);

  const TTiffBytes& bytes = dir.Bytes();
  for (uint16_t pointer : {tagExifIFD, tagGpsIFD}) {
    if (!dir.Has(pointer)) continue;
    // The sub-directory reads the parent's bytes, so the pointer's offset resolves in the same
    // structure.
    TTiffDirectory sub(bytes);
    // A pointer that fails to load is skipped and does not set EXIF_HasEXIFData.
    if (!sub.Load(uint64_t(dir.Integer(pointer, 0)))) continue;
    // Set when either directory loads, the GPS one alone included.
    params.EXIF_HasEXIFData = true;
    if (pointer == tagExifIFD) ReadExifDirectory(sub, params);
    else ReadGpsDirectory(sub, params);
  }
  if (params.EXIF_HasEXIFData) params.MarkFilled("EXIF_HasEXIFData");
}

void ReadTiffMetadata(const TTiffDirectory& dir, TIOParamsVals& params) {
  SetText(dir, tagDocumentName, params.TIFF_DocumentName, "TIFF_DocumentName", params);
  SetText(dir, tagImageDescription, params.TIFF_ImageDescription, "TIFF_ImageDescription", params);
  SetText(dir, tagPageName, params.TIFF_PageName, "TIFF_PageName", params);
  if (dir.Has(tagPageNumber)) {
    // The first value is the page and the second the page count; each defaults to 0.
    params.TIFF_PageNumber = int32_t(dir.Integer(tagPageNumber, 0, 0));
    params.TIFF_PageCount = int32_t(dir.Integer(tagPageNumber, 0, 1));
    params.MarkFilled("TIFF_PageNumber");
    params.MarkFilled("TIFF_PageCount");
  }

  // Resolution, in inches; centimetres are converted.
  const double f = dir.Integer(tagResolutionUnit, 2) == 3 ? 2.54 : 1;
  // A missing resolution tag falls back to IEDefaultDpi.
  const double x = dir.Number(tagXResolution, IEDefaultDpi().X) * f;
  const double y = dir.Number(tagYResolution, IEDefaultDpi().Y) * f;
  params.SetFileResolution(x, y);
  // The stored unit value is kept as read, 2 when the tag is absent.
  params.EXIF_ResolutionUnit = int32_t(dir.Integer(tagResolutionUnit, 2));
  // Positions are scaled by the same f, then truncated and clamped to int32. They are always
  // written (0 when absent) but marked only when their tag is present.
  params.TIFF_XPos = TruncClamp(dir.Number(tagXPosition, 0) * f, INT32_MIN, INT32_MAX);
  params.TIFF_YPos = TruncClamp(dir.Number(tagYPosition, 0) * f, INT32_MIN, INT32_MAX);
  if (dir.Has(tagXPosition)) params.MarkFilled("TIFF_XPos");
  if (dir.Has(tagYPosition)) params.MarkFilled("TIFF_YPos");

  // The EXIF description mirrors the TIFF one, copied whether or not the tag was present and left
  // unmarked.
  params.EXIF_ImageDescription = params.TIFF_ImageDescription;
  ReadExifImageTags(dir, params);

  std::span<const uint8_t> iptc = dir.Raw(tagIPTC);
  // IPTC is marked only when the buffer parses. XMP, annotations and the colour profile below are
  // copied byte for byte whenever they are non-empty.
  if (!iptc.empty() && LoadIptcFromStandardBuffer(params.IPTC_Info, iptc.data(), iptc.size()))
    params.MarkFilled("IPTC_Info");
  std::span<const uint8_t> xmp = dir.Raw(tagXMP);
  if (!xmp.empty()) {
    params.XMP_Info.assign(xmp.begin(), xmp.end());
    params.MarkFilled("XMP_Info");
  }
  std::span<const uint8_t> annot = dir.Raw(tagImagingAnnot);
  if (!annot.empty()) {
    params.ImagingAnnot.assign(annot.begin(), annot.end());
    params.MarkFilled("ImagingAnnot");
  }
  std::span<const uint8_t> icc = dir.Raw(tagICCProfile);
  if (!icc.empty()) {
    params.InputICCProfile.assign(icc.begin(), icc.end());
    params.MarkFilled("InputICCProfile");
  }
}

}  // namespace murolux::tiff
