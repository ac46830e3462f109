#include "io/tiff/TiffMetadata.h"

#include <cmath>
#include <span>
#include <string>

#include "image/Limits.h"
#include "io/TIOParamsVals.h"
#include "io/jpeg/IptcStandardBuffer.h"
#include "io/tiff/TiffDirectory.h"
#include "io/tiff/TiffImage.h"

namespace murolux::tiff {

namespace {

void SetText(const TTiffDirectory& dir, uint16_t tag, std::string& field, const char* name,
             TIOParamsVals& params) {
  if (!dir.Has(tag)) return;
  field = dir.Text(tag);
  params.MarkFilled(name);
}

template <size_t N>
void SetNumbers(const TTiffDirectory& dir, uint16_t tag, std::array<double, N>& field, const char* name,
                TIOParamsVals& params) {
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
  return zero == std::string::npos ? s : s.substr(0, zero);
}

void ReadUserComment(const TTiffDirectory& exif, TIOParamsVals& params) {
  std::span<const uint8_t> raw = exif.Raw(37510);
  if (raw.size() < 8) return;
  params.EXIF_UserCommentCode.assign(raw.begin(), raw.begin() + 8);
  std::string text;
  if (std::equal(raw.begin(), raw.begin() + 7, "UNICODE")) {
    // 16-bit characters in the structure's byte order.
    std::u16string wide;
    for (size_t i = 8; i + 1 < raw.size(); i += 2) {
      const char16_t c = exif.Bytes().Intel() ? char16_t(raw[i] | raw[i + 1] << 8)
                                              : char16_t(raw[i] << 8 | raw[i + 1]);
      if (c == 0) break;
      wide += c;
    }
    for (char16_t c : wide) {
      if (c < 0x80) text += char(c);
      else if (c < 0x800) { text += char(0xC0 | c >> 6); text += char(0x80 | (c & 0x3F)); }
      else { text += char(0xE0 | c >> 12); text += char(0x80 | (c >> 6 & 0x3F)); text += char(0x80 | (c & 0x3F)); }
    }
  } else {
    text.assign(raw.begin() + 8, raw.end());
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
  }
  params.EXIF_UserComment = text;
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
      const double v = exif.NumberAt(*e, 0, ok);
      if (ok) (params.*t.SetDouble)(v);
    } else {
      const int64_t v = exif.ValueAt(*e, 0, ok);
      if (ok) (params.*t.SetInt)(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
    }
    if (ok) params.MarkFilled(t.Name);
  }
  for (const TExifPlainInt& t : kPlainIntTags) {
    if (!exif.Has(t.Tag)) continue;
    params.*t.Field = int32_t(std::clamp<int64_t>(exif.Integer(t.Tag, -1), INT32_MIN, INT32_MAX));
    params.MarkFilled(t.Name);
  }
  for (const TExifPlainText& t : kExifTextTags) {
    if (!exif.Has(t.Tag)) continue;
    params.*t.Field = BytesText(exif, t.Tag);
    params.MarkFilled(t.Name);
  }
  if (exif.Has(34855)) {
    params.EXIF_ISOSpeedRatings = {int32_t(exif.Integer(34855, 0, 0)), int32_t(exif.Integer(34855, 0, 1))};
    params.MarkFilled("EXIF_ISOSpeedRatings");
  }
  if (exif.Has(41988)) {
    params.EXIF_DigitalZoomRatio = exif.Number(41988, -1);
    params.MarkFilled("EXIF_DigitalZoomRatio");
  }
  ReadUserComment(exif, params);
  // The maker note's bytes, kept only when they lie wholly inside the data.
  std::span<const uint8_t> note = exif.Raw(37500);
  if (!note.empty()) {
    params.EXIF_MakerNote.assign(note.begin(), note.end());
    params.MarkFilled("EXIF_MakerNote");
  }
}

void ReadGpsDirectory(const TTiffDirectory& gps, TIOParamsVals& params) {
  auto text = [&](uint16_t tag, std::string& field) {
    if (gps.Has(tag)) field = gps.Text(tag);
  };
  auto number = [&](uint16_t tag, double& field, uint32_t i = 0) {
    if (gps.Has(tag)) field = gps.Number(tag, 0, i);
  };
  auto dms = [&](uint16_t tag, double& d, double& m, double& s) {
    number(tag, d, 0);
    number(tag, m, 1);
    number(tag, s, 2);
  };
  if (gps.Has(0)) {
    std::string version;
    for (uint32_t i = 0; i < gps.Count(0) && i < 8; ++i) {
      if (i > 0) version += '.';
      version += std::to_string(gps.Integer(0, 0, i));
    }
    params.EXIF_GPSVersionID = version;
  }
  text(1, params.EXIF_GPSLatitudeRef);
  dms(2, params.EXIF_GPSLatitudeDegrees, params.EXIF_GPSLatitudeMinutes, params.EXIF_GPSLatitudeSeconds);
  text(3, params.EXIF_GPSLongitudeRef);
  dms(4, params.EXIF_GPSLongitudeDegrees, params.EXIF_GPSLongitudeMinutes, params.EXIF_GPSLongitudeSeconds);
  if (gps.Has(5)) params.EXIF_GPSAltitudeRef = std::to_string(gps.Integer(5, 0));
  number(6, params.EXIF_GPSAltitude);
  dms(7, params.EXIF_GPSTimeStampHour, params.EXIF_GPSTimeStampMinute, params.EXIF_GPSTimeStampSecond);
  text(8, params.EXIF_GPSSatellites);
  text(9, params.EXIF_GPSStatus);
  text(10, params.EXIF_GPSMeasureMode);
  number(11, params.EXIF_GPSDOP);
  text(12, params.EXIF_GPSSpeedRef);
  number(13, params.EXIF_GPSSpeed);
  text(14, params.EXIF_GPSTrackRef);
  number(15, params.EXIF_GPSTrack);
  text(16, params.EXIF_GPSImgDirectionRef);
  number(17, params.EXIF_GPSImgDirection);
  text(18, params.EXIF_GPSMapDatum);
  text(19, params.EXIF_GPSDestLatitudeRef);
  dms(20, params.EXIF_GPSDestLatitudeDegrees, params.EXIF_GPSDestLatitudeMinutes,
      params.EXIF_GPSDestLatitudeSeconds);
  text(21, params.EXIF_GPSDestLongitudeRef);
  dms(22, params.EXIF_GPSDestLongitudeDegrees, params.EXIF_GPSDestLongitudeMinutes,
      params.EXIF_GPSDestLongitudeSeconds);
  text(23, params.EXIF_GPSDestBearingRef);
  number(24, params.EXIF_GPSDestBearing);
  text(25, params.EXIF_GPSDestDistanceRef);
  number(26, params.EXIF_GPSDestDistance);
  text(29, params.EXIF_GPSDateStamp);
  if (!params.EXIF_GPSVersionID.empty()) params.MarkFilled("EXIF_GPSVersionID");
  if (gps.Has(2)) params.MarkFilled("EXIF_GPSLatitudeDegrees");
  if (gps.Has(4)) params.MarkFilled("EXIF_GPSLongitudeDegrees");
}

void ReadTiffMetadata(const TTiffDirectory& dir, TIOParamsVals& params) {
  SetText(dir, tagDocumentName, params.TIFF_DocumentName, "TIFF_DocumentName", params);
  SetText(dir, tagImageDescription, params.TIFF_ImageDescription, "TIFF_ImageDescription", params);
  SetText(dir, tagPageName, params.TIFF_PageName, "TIFF_PageName", params);
  if (dir.Has(tagPageNumber)) {
    params.TIFF_PageNumber = int32_t(dir.Integer(tagPageNumber, 0, 0));
    params.TIFF_PageCount = int32_t(dir.Integer(tagPageNumber, 0, 1));
    params.MarkFilled("TIFF_PageNumber");
    params.MarkFilled("TIFF_PageCount");
  }

  // Resolution, in inches; centimetres are converted.
  const double f = dir.Integer(tagResolutionUnit, 2) == 3 ? 2.54 : 1;
  const double x = dir.Number(tagXResolution, IEDefaultDpi().X) * f;
  const double y = dir.Number(tagYResolution, IEDefaultDpi().Y) * f;
  params.SetFileResolution(x, y);
  params.EXIF_ResolutionUnit = int32_t(dir.Integer(tagResolutionUnit, 2));
  params.TIFF_XPos = TruncClamp(dir.Number(tagXPosition, 0) * f, INT32_MIN, INT32_MAX);
  params.TIFF_YPos = TruncClamp(dir.Number(tagYPosition, 0) * f, INT32_MIN, INT32_MAX);
  if (dir.Has(tagXPosition)) params.MarkFilled("TIFF_XPos");
  if (dir.Has(tagYPosition)) params.MarkFilled("TIFF_YPos");

  params.EXIF_ImageDescription = params.TIFF_ImageDescription;
  SetText(dir, tagMake, params.EXIF_Make, "EXIF_Make", params);
  SetText(dir, tagModel, params.EXIF_Model, "EXIF_Model", params);
  SetText(dir, tagDateTime, params.EXIF_DateTime, "EXIF_DateTime", params);
  SetText(dir, tagSoftware, params.EXIF_Software, "EXIF_Software", params);
  SetText(dir, tagArtist, params.EXIF_Artist, "EXIF_Artist", params);
  SetText(dir, 33432, params.EXIF_Copyright, "EXIF_Copyright", params);
  if (dir.Has(18246)) {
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
    params.*t.Field = dir.Ucs2Text(t.Tag);
    params.MarkFilled(t.Name);
  }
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
    TTiffDirectory sub(bytes);
    if (!sub.Load(uint32_t(dir.Integer(pointer, 0)))) continue;
    params.EXIF_HasEXIFData = true;
    if (pointer == tagExifIFD) ReadExifDirectory(sub, params);
    else ReadGpsDirectory(sub, params);
  }
  if (params.EXIF_HasEXIFData) params.MarkFilled("EXIF_HasEXIFData");

  std::span<const uint8_t> iptc = dir.Raw(tagIPTC);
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
