/*
 * Gives each named parameter of TIOParamsVals a function that turns its current value into a
 * TIEParamValue. Field reads a data member and Getter calls a member function; both pass the
 * result to the ToValue overload chosen by its type. Enums become their enumerator names through
 * EnumName. Marker lists become one text line per marker, and buffers and lists of items become
 * counts. IEParamFields returns the fixed table of name and reader pairs, and IEParamFieldByName
 * searches it by name.
 */
#include "io/TIOParamsFields.h"

#include <cstdio>
#include <type_traits>

namespace murolux {

namespace {

// Each EnumName indexes a table by the enumerator's integer value. The table must therefore list
// the names in declaration order, with the enumerators counting up from 0. Adding an enumerator
// means adding its name at the same position.
std::string_view EnumName(TIOJPEGColorspace v) {
  constexpr std::string_view n[] = {"ioJPEG_RGB", "ioJPEG_GRAYLEV", "ioJPEG_YCbCr", "ioJPEG_CMYK",
                                    "ioJPEG_YCbCrK"};
  return n[int(v)];
}
// Only the three DCT methods shown have names here, at indices 0 to 2.
std::string_view EnumName(TIOJPEGDctMethod v) {
  constexpr std::string_view n[] = {"ioJPEG_ISLOW", "ioJPEG_IFAST", "ioJPEG_FLOAT"};
  return n[int(v)];
}
// Chroma subsampling names, with medium at index 0; the order must follow the enum.
std::string_view EnumName(TIOJPEGCromaSubsampling v) {
  constexpr std::string_view n[] = {"ioJPEG_MEDIUM", "ioJPEG_HIGH", "ioJPEG_NONE"};
  return n[int(v)];
}
// Five scale names, from the automatic choice at 0 down to one eighth at 4.
std::string_view EnumName(TIOJPEGScale v) {
  constexpr std::string_view n[] = {"ioJPEG_AUTOCALC", "ioJPEG_FULLSIZE", "ioJPEG_HALF", "ioJPEG_QUARTER",
                                    "ioJPEG_EIGHTH"};
  return n[int(v)];
}
// Fifteen compression names with the unknown kind last. An enumerator inserted between existing
// ones would shift every later name.
std::string_view EnumName(TIOTIFFCompression v) {
  constexpr std::string_view n[] = {"ioTIFF_UNCOMPRESSED", "ioTIFF_CCITT1D", "ioTIFF_G3FAX1D", "ioTIFF_G3FAX2D",
                                    "ioTIFF_G4FAX",        "ioTIFF_LZW",     "ioTIFF_OLDJPEG", "ioTIFF_JPEG",
                                    "ioTIFF_PACKBITS",     "ioTIFF_ZIP",     "ioTIFF_DEFLATE", "ioTIFF_LZMA",
                                    "ioTIFF_ZSTD",         "ioTIFF_WEBP",    "ioTIFF_UNKNOWN"};
  return n[int(v)];
}
// Eight photometric interpretations, white-is-zero at index 0.
std::string_view EnumName(TIOTIFFPhotometInterpret v) {
  constexpr std::string_view n[] = {"ioTIFF_WHITEISZERO", "ioTIFF_BLACKISZERO", "ioTIFF_RGB",
                                    "ioTIFF_RGBPALETTE",  "ioTIFF_TRANSPMASK",  "ioTIFF_CMYK",
                                    "ioTIFF_YCBCR",       "ioTIFF_CIELAB"};
  return n[int(v)];
}
// Every value other than ioBigEndian prints as ioLittleEndian, so no table is needed.
std::string_view EnumName(TIOByteOrder v) {
  return v == TIOByteOrder::ioBigEndian ? "ioBigEndian" : "ioLittleEndian";
}
// Only three PNG filters are named, at indices 0 to 2.
std::string_view EnumName(TIOPNGFilter v) {
  constexpr std::string_view n[] = {"ioPNG_FILTER_NONE", "ioPNG_FILTER_SUB", "ioPNG_FILTER_PAETH"};
  return n[int(v)];
}
// Four BMP header versions, in the enum's order.
std::string_view EnumName(TIOBMPVersion v) {
  constexpr std::string_view n[] = {"ioBMP_BM", "ioBMP_BM3", "ioBMP_BMOS2V1", "ioBMP_BMOS2V2"};
  return n[int(v)];
}
// Any value other than ioBMP_RLE prints as ioBMP_UNCOMPRESSED.
std::string_view EnumName(TIOBMPCompression v) {
  return v == TIOBMPCompression::ioBMP_RLE ? "ioBMP_RLE" : "ioBMP_UNCOMPRESSED";
}
// The four GIF actions, with ioGIF_None at index 0.
std::string_view EnumName(TIEGIFAction v) {
  constexpr std::string_view n[] = {"ioGIF_None", "ioGIF_DontRemove", "ioGIF_DrawBackground", "ioGIF_RestorePrev"};
  return n[int(v)];
}
// Any value other than ioPCX_RLE prints as ioPCX_UNCOMPRESSED.
std::string_view EnumName(TIOPCXCompression v) {
  return v == TIOPCXCompression::ioPCX_RLE ? "ioPCX_RLE" : "ioPCX_UNCOMPRESSED";
}

// APPn codes get their number: 0xE1 gives "APP1" and 0xED gives "APP13". 0xFE is "COM". Anything
// else prints as upper-case hex, so 0xDB gives "0xDB"; eight bytes hold that form and its NUL.
std::string MarkerName(uint8_t code) {
  if (code >= 0xE0 && code <= 0xEF) return "APP" + std::to_string(code - 0xE0);
  if (code == 0xFE) return "COM";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", code);
  return hex;
}

// The ToValue overloads map each member type onto one TIEParamValue alternative. Overload
// resolution on the member's declared type picks the one that Field and Getter use.
TIEParamValue ToValue(bool v) { return v; }
// The variant holds only 64-bit integers, so 32-bit values are widened; 90 stays 90.
TIEParamValue ToValue(int32_t v) { return int64_t(v); }
TIEParamValue ToValue(double v) { return v; }
TIEParamValue ToValue(const std::string& v) { return v; }
TIEParamValue ToValue(const std::vector<std::string>& v) { return v; }
// A byte buffer is reported by its length, not its contents, so a 3144-byte buffer gives 3144.
TIEParamValue ToValue(const std::vector<uint8_t>& v) { return int64_t(v.size()); }
// Integer lists become lists of doubles, the only numeric array alternative, so {1, 2} is printed
// as [1, 2] by JsonValue.
TIEParamValue ToValue(const std::vector<int32_t>& v) { return std::vector<double>(v.begin(), v.end()); }
// A fixed-size array of any element type that converts to double also becomes a list of doubles,
// one per element.
template <typename T, size_t N>
TIEParamValue ToValue(const std::array<T, N>& v) {
  return std::vector<double>(v.begin(), v.end());
}
// A colour becomes the three-number list [r, g, b].
TIEParamValue ToValue(TRGB v) { return std::vector<double>{double(v.r), double(v.g), double(v.b)}; }
// Each field is zero-padded to its width, so month 3 prints as 03 and a four-digit year fills its
// slot.
TIEParamValue ToValue(const TIEDateTime& v) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", v.Year, v.Month, v.Day, v.Hour, v.Minute,
                v.Second);
  return std::string(text);
}
// IPTC data is reported only by its item count.
TIEParamValue ToValue(const TIEIPTCInfoList& v) { return int64_t(v.Count()); }
// A maker note by its entry count.
TIEParamValue ToValue(const TIETagsHandler& v) { return int64_t(v.fEntries.size()); }
// One text line per marker in list order; code 0xE1 with 1024 bytes gives "APP1: 1024 bytes".
TIEParamValue ToValue(const TIEMarkerList& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.Count(); ++i)
    out.push_back(MarkerName(v.MarkerType(i)) + ": " + std::to_string(v.MarkerLength(i)) + " bytes");
  return out;
}
// Every enum goes through its EnumName overload. An enum type with no overload makes the table
// fail to compile instead of printing a number.
template <typename E>
requires std::is_enum_v<E> TIEParamValue ToValue(E v) { return std::string(EnumName(v)); }

// Member is a pointer to a data member; each table row instantiates its own copy. A member type
// with no matching ToValue fails at compile time.
template <auto Member>
TIEParamValue Field(const TIOParamsVals& p) {
  return ToValue(p.*Member);
}
// Method is a member function pointer that must be callable on a const object; its return value,
// not a stored field, is what gets converted.
template <auto Method>
TIEParamValue Getter(const TIOParamsVals& p) {
  return ToValue((p.*Method)());
}

}  // namespace

std::span<const TIEParamField> IEParamFields() {
  // A function-local static, built once on first use. Each row pairs a name, spelled like the
  // member it reads, with Field for a stored member or Getter for a computed one.
  // IEParamFieldByName returns the first row that matches, so a repeated name would hide the later
  // row.
  static const TIEParamField fields[] = {
      {"JPEG_GetExifThumbnail", Getter<&TIOParamsVals::JPEG_GetExifThumbnail>},
      {"JPEG_EnableAdjustOrientation", Field<&TIOParamsVals::JPEG_EnableAdjustOrientation>},
      {"JPEG_ColorSpace", Field<&TIOParamsVals::JPEG_ColorSpace>},
      {"JPEG_Quality", Field<&TIOParamsVals::JPEG_Quality>},
      {"JPEG_DCTMethod", Field<&TIOParamsVals::JPEG_DCTMethod>},
      {"JPEG_CromaSubsampling", Field<&TIOParamsVals::JPEG_CromaSubsampling>},
      {"JPEG_OptimalHuffman", Field<&TIOParamsVals::JPEG_OptimalHuffman>},
      {"JPEG_Smooth", Field<&TIOParamsVals::JPEG_Smooth>},
      {"JPEG_Progressive", Field<&TIOParamsVals::JPEG_Progressive>},
      {"JPEG_Scale", Field<&TIOParamsVals::JPEG_Scale>},
      {"JPEG_Scale_Used", Field<&TIOParamsVals::JPEG_Scale_Used>},
      {"JPEG_MarkerList", Field<&TIOParamsVals::JPEG_MarkerList>},
      {"JPEG_WarningTot", Field<&TIOParamsVals::JPEG_WarningTot>},
      {"JPEG_WarningCode", Field<&TIOParamsVals::JPEG_WarningCode>},
      {"TIFF_ImageIndex", Getter<&TIOParamsVals::TIFF_ImageIndex>},
      {"TIFF_ImageCount", Getter<&TIOParamsVals::TIFF_ImageCount>},
      {"TIFF_EnableAdjustOrientation", Field<&TIOParamsVals::TIFF_EnableAdjustOrientation>},
      {"TIFF_Compression", Field<&TIOParamsVals::TIFF_Compression>},
      {"TIFF_PhotometInterpret", Field<&TIOParamsVals::TIFF_PhotometInterpret>},
      {"TIFF_PlanarConf", Field<&TIOParamsVals::TIFF_PlanarConf>},
      {"TIFF_SubIndex", Field<&TIOParamsVals::TIFF_SubIndex>},
      {"TIFF_XPos", Field<&TIOParamsVals::TIFF_XPos>},
      {"TIFF_YPos", Field<&TIOParamsVals::TIFF_YPos>},
      {"TIFF_GetTile", Field<&TIOParamsVals::TIFF_GetTile>},
      {"TIFF_DocumentName", Field<&TIOParamsVals::TIFF_DocumentName>},
      {"TIFF_ImageDescription", Field<&TIOParamsVals::TIFF_ImageDescription>},
      {"TIFF_PageName", Field<&TIOParamsVals::TIFF_PageName>},
      {"TIFF_PageNumber", Field<&TIOParamsVals::TIFF_PageNumber>},
      {"TIFF_PageCount", Field<&TIOParamsVals::TIFF_PageCount>},
      {"TIFF_Orientation", Getter<&TIOParamsVals::TIFF_Orientation>},
      {"TIFF_JPEGQuality", Field<&TIOParamsVals::TIFF_JPEGQuality>},
      {"TIFF_JPEGColorSpace", Field<&TIOParamsVals::TIFF_JPEGColorSpace>},
      {"TIFF_FillOrder", Field<&TIOParamsVals::TIFF_FillOrder>},
      {"TIFF_ZIPCompression", Field<&TIOParamsVals::TIFF_ZIPCompression>},
      {"TIFF_ByteOrder", Field<&TIOParamsVals::TIFF_ByteOrder>},
      {"TIFF_BigTIFF", Field<&TIOParamsVals::TIFF_BigTIFF>},
      {"PNG_Interlaced", Field<&TIOParamsVals::PNG_Interlaced>},
      {"PNG_Background", Field<&TIOParamsVals::PNG_Background>},
      {"PNG_Filter", Field<&TIOParamsVals::PNG_Filter>},
      {"PNG_Compression", Field<&TIOParamsVals::PNG_Compression>},
      {"PNG_TextKeys", Field<&TIOParamsVals::PNG_TextKeys>},
      {"PNG_TextValues", Field<&TIOParamsVals::PNG_TextValues>},
      {"BMP_Version", Field<&TIOParamsVals::BMP_Version>},
      {"BMP_Compression", Field<&TIOParamsVals::BMP_Compression>},
      {"BMP_HandleTransparency", Field<&TIOParamsVals::BMP_HandleTransparency>},
      {"GIF_ImageIndex", Getter<&TIOParamsVals::GIF_ImageIndex>},
      {"GIF_ImageCount", Getter<&TIOParamsVals::GIF_ImageCount>},
      {"GIF_Version", Field<&TIOParamsVals::GIF_Version>},
      {"GIF_XPos", Field<&TIOParamsVals::GIF_XPos>},
      {"GIF_YPos", Field<&TIOParamsVals::GIF_YPos>},
      {"GIF_DelayTime", Field<&TIOParamsVals::GIF_DelayTime>},
      {"GIF_FlagTranspColor", Field<&TIOParamsVals::GIF_FlagTranspColor>},
      {"GIF_TranspColor", Field<&TIOParamsVals::GIF_TranspColor>},
      {"GIF_Interlaced", Field<&TIOParamsVals::GIF_Interlaced>},
      {"GIF_WinWidth", Field<&TIOParamsVals::GIF_WinWidth>},
      {"GIF_WinHeight", Field<&TIOParamsVals::GIF_WinHeight>},
      {"GIF_Background", Field<&TIOParamsVals::GIF_Background>},
      {"GIF_Ratio", Field<&TIOParamsVals::GIF_Ratio>},
      {"GIF_Comments", Field<&TIOParamsVals::GIF_Comments>},
      {"GIF_Action", Field<&TIOParamsVals::GIF_Action>},
      {"PCX_Version", Field<&TIOParamsVals::PCX_Version>},
      {"PCX_Compression", Field<&TIOParamsVals::PCX_Compression>},
      {"TGA_XPos", Field<&TIOParamsVals::TGA_XPos>},
      {"TGA_YPos", Field<&TIOParamsVals::TGA_YPos>},
      {"TGA_Compressed", Field<&TIOParamsVals::TGA_Compressed>},
      {"TGA_Descriptor", Field<&TIOParamsVals::TGA_Descriptor>},
      {"TGA_Author", Field<&TIOParamsVals::TGA_Author>},
      {"TGA_ImageName", Field<&TIOParamsVals::TGA_ImageName>},
      {"TGA_Date", Field<&TIOParamsVals::TGA_Date>},
      {"TGA_Background", Field<&TIOParamsVals::TGA_Background>},
      {"TGA_AspectRatio", Field<&TIOParamsVals::TGA_AspectRatio>},
      {"TGA_Gamma", Field<&TIOParamsVals::TGA_Gamma>},
      {"TGA_GrayLevel", Field<&TIOParamsVals::TGA_GrayLevel>},
      {"PXM_Comments", Field<&TIOParamsVals::PXM_Comments>},
      {"PXM_PAM", Field<&TIOParamsVals::PXM_PAM>},
      {"WEBP_Quality", Field<&TIOParamsVals::WEBP_Quality>},
      {"WEBP_Lossless", Field<&TIOParamsVals::WEBP_Lossless>},
      {"WEBP_Method", Field<&TIOParamsVals::WEBP_Method>},
      {"HEIF_Quality", Field<&TIOParamsVals::HEIF_Quality>},
      {"IPTC_Info", Field<&TIOParamsVals::IPTC_Info>},
      {"ImagingAnnot", Field<&TIOParamsVals::ImagingAnnot>},
      {"XMP_Info", Field<&TIOParamsVals::XMP_Info>},
      {"InputICCProfile", Field<&TIOParamsVals::InputICCProfile>},
      {"InputICCDescription", Field<&TIOParamsVals::InputICCDescription>},
      {"KeepInputICCProfile", Field<&TIOParamsVals::KeepInputICCProfile>},
      {"EXIF_HasEXIFData", Field<&TIOParamsVals::EXIF_HasEXIFData>},
      {"EXIF_ImageDescription", Field<&TIOParamsVals::EXIF_ImageDescription>},
      {"EXIF_Make", Field<&TIOParamsVals::EXIF_Make>},
      {"EXIF_Model", Field<&TIOParamsVals::EXIF_Model>},
      {"EXIF_DateTime", Field<&TIOParamsVals::EXIF_DateTime>},
      {"EXIF_Software", Field<&TIOParamsVals::EXIF_Software>},
      {"EXIF_Artist", Field<&TIOParamsVals::EXIF_Artist>},
      {"EXIF_Copyright", Field<&TIOParamsVals::EXIF_Copyright>},
      {"EXIF_ResolutionUnit", Field<&TIOParamsVals::EXIF_ResolutionUnit>},
      {"EXIF_XPRating", Field<&TIOParamsVals::EXIF_XPRating>},
      {"EXIF_XPTitle", Field<&TIOParamsVals::EXIF_XPTitle>},
      {"EXIF_XPComment", Field<&TIOParamsVals::EXIF_XPComment>},
      {"EXIF_XPAuthor", Field<&TIOParamsVals::EXIF_XPAuthor>},
      {"EXIF_XPKeywords", Field<&TIOParamsVals::EXIF_XPKeywords>},
      {"EXIF_XPSubject", Field<&TIOParamsVals::EXIF_XPSubject>},
      {"EXIF_WhitePoint", Field<&TIOParamsVals::EXIF_WhitePoint>},
      {"EXIF_PrimaryChromaticities", Field<&TIOParamsVals::EXIF_PrimaryChromaticities>},
      {"EXIF_YCbCrCoefficients", Field<&TIOParamsVals::EXIF_YCbCrCoefficients>},
      {"EXIF_YCbCrPositioning", Field<&TIOParamsVals::EXIF_YCbCrPositioning>},
      {"EXIF_ReferenceBlackWhite", Field<&TIOParamsVals::EXIF_ReferenceBlackWhite>},
      {"EXIF_ISOSpeedRatings", Field<&TIOParamsVals::EXIF_ISOSpeedRatings>},
      {"EXIF_ExifVersion", Field<&TIOParamsVals::EXIF_ExifVersion>},
      {"EXIF_DateTimeOriginal", Field<&TIOParamsVals::EXIF_DateTimeOriginal>},
      {"EXIF_DateTimeDigitized", Field<&TIOParamsVals::EXIF_DateTimeDigitized>},
      {"EXIF_SubsecTime", Field<&TIOParamsVals::EXIF_SubsecTime>},
      {"EXIF_SubsecTimeOriginal", Field<&TIOParamsVals::EXIF_SubsecTimeOriginal>},
      {"EXIF_SubsecTimeDigitized", Field<&TIOParamsVals::EXIF_SubsecTimeDigitized>},
      {"EXIF_FlashPixVersion", Field<&TIOParamsVals::EXIF_FlashPixVersion>},
      {"EXIF_RelatedSoundFile", Field<&TIOParamsVals::EXIF_RelatedSoundFile>},
      {"EXIF_ExposureMode", Field<&TIOParamsVals::EXIF_ExposureMode>},
      {"EXIF_WhiteBalance", Field<&TIOParamsVals::EXIF_WhiteBalance>},
      {"EXIF_DigitalZoomRatio", Field<&TIOParamsVals::EXIF_DigitalZoomRatio>},
      {"EXIF_FocalLengthIn35mmFilm", Field<&TIOParamsVals::EXIF_FocalLengthIn35mmFilm>},
      {"EXIF_SceneCaptureType", Field<&TIOParamsVals::EXIF_SceneCaptureType>},
      {"EXIF_GainControl", Field<&TIOParamsVals::EXIF_GainControl>},
      {"EXIF_Contrast", Field<&TIOParamsVals::EXIF_Contrast>},
      {"EXIF_Saturation", Field<&TIOParamsVals::EXIF_Saturation>},
      {"EXIF_Sharpness", Field<&TIOParamsVals::EXIF_Sharpness>},
      {"EXIF_SubjectDistanceRange", Field<&TIOParamsVals::EXIF_SubjectDistanceRange>},
      {"EXIF_ImageUniqueID", Field<&TIOParamsVals::EXIF_ImageUniqueID>},
      {"EXIF_UserCommentCode", Field<&TIOParamsVals::EXIF_UserCommentCode>},
      {"EXIF_UserComment", Field<&TIOParamsVals::EXIF_UserComment>},
      {"EXIF_MakerNote", Field<&TIOParamsVals::EXIF_MakerNote>},
      {"EXIF_GPSVersionID", Field<&TIOParamsVals::EXIF_GPSVersionID>},
      {"EXIF_GPSLatitudeRef", Field<&TIOParamsVals::EXIF_GPSLatitudeRef>},
      {"EXIF_GPSLatitudeDegrees", Field<&TIOParamsVals::EXIF_GPSLatitudeDegrees>},
      {"EXIF_GPSLatitudeMinutes", Field<&TIOParamsVals::EXIF_GPSLatitudeMinutes>},
      {"EXIF_GPSLatitudeSeconds", Field<&TIOParamsVals::EXIF_GPSLatitudeSeconds>},
      {"EXIF_GPSLongitudeRef", Field<&TIOParamsVals::EXIF_GPSLongitudeRef>},
      {"EXIF_GPSLongitudeDegrees", Field<&TIOParamsVals::EXIF_GPSLongitudeDegrees>},
      {"EXIF_GPSLongitudeMinutes", Field<&TIOParamsVals::EXIF_GPSLongitudeMinutes>},
      {"EXIF_GPSLongitudeSeconds", Field<&TIOParamsVals::EXIF_GPSLongitudeSeconds>},
      {"EXIF_GPSAltitudeRef", Field<&TIOParamsVals::EXIF_GPSAltitudeRef>},
      {"EXIF_GPSAltitude", Field<&TIOParamsVals::EXIF_GPSAltitude>},
      {"EXIF_GPSTimeStampHour", Field<&TIOParamsVals::EXIF_GPSTimeStampHour>},
      {"EXIF_GPSTimeStampMinute", Field<&TIOParamsVals::EXIF_GPSTimeStampMinute>},
      {"EXIF_GPSTimeStampSecond", Field<&TIOParamsVals::EXIF_GPSTimeStampSecond>},
      {"EXIF_GPSSatellites", Field<&TIOParamsVals::EXIF_GPSSatellites>},
      {"EXIF_GPSStatus", Field<&TIOParamsVals::EXIF_GPSStatus>},
      {"EXIF_GPSMeasureMode", Field<&TIOParamsVals::EXIF_GPSMeasureMode>},
      {"EXIF_GPSDOP", Field<&TIOParamsVals::EXIF_GPSDOP>},
      {"EXIF_GPSSpeedRef", Field<&TIOParamsVals::EXIF_GPSSpeedRef>},
      {"EXIF_GPSSpeed", Field<&TIOParamsVals::EXIF_GPSSpeed>},
      {"EXIF_GPSTrackRef", Field<&TIOParamsVals::EXIF_GPSTrackRef>},
      {"EXIF_GPSTrack", Field<&TIOParamsVals::EXIF_GPSTrack>},
      {"EXIF_GPSImgDirectionRef", Field<&TIOParamsVals::EXIF_GPSImgDirectionRef>},
      {"EXIF_GPSImgDirection", Field<&TIOParamsVals::EXIF_GPSImgDirection>},
      {"EXIF_GPSMapDatum", Field<&TIOParamsVals::EXIF_GPSMapDatum>},
      {"EXIF_GPSDestLatitudeRef", Field<&TIOParamsVals::EXIF_GPSDestLatitudeRef>},
      {"EXIF_GPSDestLatitudeDegrees", Field<&TIOParamsVals::EXIF_GPSDestLatitudeDegrees>},
      {"EXIF_GPSDestLatitudeMinutes", Field<&TIOParamsVals::EXIF_GPSDestLatitudeMinutes>},
      {"EXIF_GPSDestLatitudeSeconds", Field<&TIOParamsVals::EXIF_GPSDestLatitudeSeconds>},
      {"EXIF_GPSDestLongitudeRef", Field<&TIOParamsVals::EXIF_GPSDestLongitudeRef>},
      {"EXIF_GPSDestLongitudeDegrees", Field<&TIOParamsVals::EXIF_GPSDestLongitudeDegrees>},
      {"EXIF_GPSDestLongitudeMinutes", Field<&TIOParamsVals::EXIF_GPSDestLongitudeMinutes>},
      {"EXIF_GPSDestLongitudeSeconds", Field<&TIOParamsVals::EXIF_GPSDestLongitudeSeconds>},
      {"EXIF_GPSDestBearingRef", Field<&TIOParamsVals::EXIF_GPSDestBearingRef>},
      {"EXIF_GPSDestBearing", Field<&TIOParamsVals::EXIF_GPSDestBearing>},
      {"EXIF_GPSDestDistanceRef", Field<&TIOParamsVals::EXIF_GPSDestDistanceRef>},
      {"EXIF_GPSDestDistance", Field<&TIOParamsVals::EXIF_GPSDestDistance>},
      {"EXIF_GPSDateStamp", Field<&TIOParamsVals::EXIF_GPSDateStamp>},
      {"EXIF_XResolution", Getter<&TIOParamsVals::EXIF_XResolution>},
      {"EXIF_YResolution", Getter<&TIOParamsVals::EXIF_YResolution>},
      {"EXIF_Orientation", Getter<&TIOParamsVals::EXIF_Orientation>},
      {"EXIF_Tags", Getter<&TIOParamsVals::EXIF_Tags>},
      {"EXIF_ExposureTime", Getter<&TIOParamsVals::EXIF_ExposureTime>},
      {"EXIF_FNumber", Getter<&TIOParamsVals::EXIF_FNumber>},
      {"EXIF_ExposureProgram", Getter<&TIOParamsVals::EXIF_ExposureProgram>},
      {"EXIF_CompressedBitsPerPixel", Getter<&TIOParamsVals::EXIF_CompressedBitsPerPixel>},
      {"EXIF_ShutterSpeedValue", Getter<&TIOParamsVals::EXIF_ShutterSpeedValue>},
      {"EXIF_ApertureValue", Getter<&TIOParamsVals::EXIF_ApertureValue>},
      {"EXIF_BrightnessValue", Getter<&TIOParamsVals::EXIF_BrightnessValue>},
      {"EXIF_ExposureBiasValue", Getter<&TIOParamsVals::EXIF_ExposureBiasValue>},
      {"EXIF_MaxApertureValue", Getter<&TIOParamsVals::EXIF_MaxApertureValue>},
      {"EXIF_SubjectDistance", Getter<&TIOParamsVals::EXIF_SubjectDistance>},
      {"EXIF_MeteringMode", Getter<&TIOParamsVals::EXIF_MeteringMode>},
      {"EXIF_LightSource", Getter<&TIOParamsVals::EXIF_LightSource>},
      {"EXIF_Flash", Getter<&TIOParamsVals::EXIF_Flash>},
      {"EXIF_FocalLength", Getter<&TIOParamsVals::EXIF_FocalLength>},
      {"EXIF_ColorSpace", Getter<&TIOParamsVals::EXIF_ColorSpace>},
      {"EXIF_ExifImageWidth", Getter<&TIOParamsVals::EXIF_ExifImageWidth>},
      {"EXIF_ExifImageHeight", Getter<&TIOParamsVals::EXIF_ExifImageHeight>},
      {"EXIF_FocalPlaneXResolution", Getter<&TIOParamsVals::EXIF_FocalPlaneXResolution>},
      {"EXIF_FocalPlaneYResolution", Getter<&TIOParamsVals::EXIF_FocalPlaneYResolution>},
      {"EXIF_FocalPlaneResolutionUnit", Getter<&TIOParamsVals::EXIF_FocalPlaneResolutionUnit>},
      {"EXIF_ExposureIndex", Getter<&TIOParamsVals::EXIF_ExposureIndex>},
      {"EXIF_SensingMethod", Getter<&TIOParamsVals::EXIF_SensingMethod>},
      {"EXIF_FileSource", Getter<&TIOParamsVals::EXIF_FileSource>},
      {"EXIF_SceneType", Getter<&TIOParamsVals::EXIF_SceneType>},
  };
  // The array converts to a span over every row; its static storage keeps the span valid for the
  // life of the program.
  return fields;
}

// A linear scan with exact, case-sensitive comparison: "JPEG_Quality" is found and "jpeg_quality"
// returns nullptr.
const TIEParamField* IEParamFieldByName(std::string_view name) {
  for (const TIEParamField& f : IEParamFields())
    if (f.Name == name) return &f;
  return nullptr;
}

}  // namespace murolux
