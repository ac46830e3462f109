#pragma once
// The per-format parameters of one I/O front: what a save uses (JPEG quality,
// TIFF compression, ...) and what a load reports (size, resolution, metadata).
//
// Fields without side effects are public members named as the format fields
// are known (JPEG_Quality, TGA_Compressed). Fields whose setters write more
// than one field (ImageIndex, DpiX, EXIF_XResolution, the listed EXIF tags ...)
// are private, read by a getter of the same name and written by SetX.

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/IETypes.h"
#include "io/TIEIPTCInfoList.h"
#include "io/TIEMarkerList.h"
#include "io/TIETagsHandler.h"

namespace murolux {

class TIEBitmap;
class TImageIO;

enum class TIOJPEGColorspace : uint8_t { ioJPEG_RGB, ioJPEG_GRAYLEV, ioJPEG_YCbCr, ioJPEG_CMYK, ioJPEG_YCbCrK };
enum class TIOJPEGDctMethod : uint8_t { ioJPEG_ISLOW, ioJPEG_IFAST, ioJPEG_FLOAT };
enum class TIOJPEGCromaSubsampling : uint8_t { ioJPEG_MEDIUM, ioJPEG_HIGH, ioJPEG_NONE };
enum class TIOJPEGScale : uint8_t { ioJPEG_AUTOCALC, ioJPEG_FULLSIZE, ioJPEG_HALF, ioJPEG_QUARTER, ioJPEG_EIGHTH };

enum class TIOTIFFCompression : uint8_t {
  ioTIFF_UNCOMPRESSED,
  ioTIFF_CCITT1D,
  ioTIFF_G3FAX1D,
  ioTIFF_G3FAX2D,
  ioTIFF_G4FAX,
  ioTIFF_LZW,
  ioTIFF_OLDJPEG,
  ioTIFF_JPEG,
  ioTIFF_PACKBITS,
  ioTIFF_ZIP,
  ioTIFF_DEFLATE,
  ioTIFF_LZMA,
  ioTIFF_ZSTD,
  ioTIFF_WEBP,
  ioTIFF_UNKNOWN
};
// Ordinals 0..6 match the TIFF tag values; ioTIFF_CIELAB stands for tag value 8.
enum class TIOTIFFPhotometInterpret : uint8_t {
  ioTIFF_WHITEISZERO,
  ioTIFF_BLACKISZERO,
  ioTIFF_RGB,
  ioTIFF_RGBPALETTE,
  ioTIFF_TRANSPMASK,
  ioTIFF_CMYK,
  ioTIFF_YCBCR,
  ioTIFF_CIELAB
};
enum class TIOByteOrder : uint8_t { ioBigEndian, ioLittleEndian };

enum class TIOPNGFilter : uint8_t { ioPNG_FILTER_NONE, ioPNG_FILTER_SUB, ioPNG_FILTER_PAETH };
enum class TIOBMPVersion : uint8_t { ioBMP_BM, ioBMP_BM3, ioBMP_BMOS2V1, ioBMP_BMOS2V2 };
enum class TIOBMPCompression : uint8_t { ioBMP_UNCOMPRESSED, ioBMP_RLE };
// The GIF disposal method 0..3.
enum class TIEGIFAction : uint8_t { ioGIF_None, ioGIF_DontRemove, ioGIF_DrawBackground, ioGIF_RestorePrev };
enum class TIOPCXCompression : uint8_t { ioPCX_UNCOMPRESSED, ioPCX_RLE };

// A calendar date and time of day (local time), as TGA files store it.
struct TIEDateTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  static TIEDateTime Today();  // today's date, time 00:00:00
  friend bool operator==(const TIEDateTime&, const TIEDateTime&) = default;
};

// Replaceable LZW coders. An empty function means the codec's built-in coder.
// GIF: decode the sub-blocks starting at pos (the minimum-code-size byte) into
// Width * Height bytes; encode Width * Height index bytes.
using TGIFLZWDecompFunc = std::function<bool(const uint8_t*& pos, const uint8_t* end, int Height, int Width,
                                             uint8_t* Output, bool Interlaced)>;
using TGIFLZWCompFunc = std::function<bool(std::ostream& Stream, int Height, int Width, int BitsPerPixel,
                                           const uint8_t* Input, bool Interlaced)>;
// TIFF: one decoded row of LineSize bytes per call (nullptr on error); called
// with no data and a state, it frees the state. The encoder ends the strip
// when called with no data.
using TTIFFLZWDecompFunc = std::function<const uint8_t*(const uint8_t* CompBuf, size_t CompLen, int LineSize,
                                                        std::shared_ptr<void>& Id, int FillOrder)>;
using TTIFFLZWCompFunc =
    std::function<void(const uint8_t* indata, int inputlen, std::ostream& outstream, std::shared_ptr<void>& id)>;

// The process-wide default resolution, 300 x 300 unless changed at start-up.
struct TIEDefaultDpi {
  int X = 300;
  int Y = 300;
};
TIEDefaultDpi& IEDefaultDpi();

// A bitmap owned by one record: copying the record copies the pixels.
class TIEOwnedBitmap {
 public:
  TIEOwnedBitmap();
  TIEOwnedBitmap(const TIEOwnedBitmap& other);
  TIEOwnedBitmap& operator=(const TIEOwnedBitmap& other);
  ~TIEOwnedBitmap();
  TIEBitmap* get() const { return fBitmap.get(); }
  TIEBitmap* operator->() const { return fBitmap.get(); }
  explicit operator bool() const { return fBitmap != nullptr; }
  void reset(std::unique_ptr<TIEBitmap> bitmap = nullptr);

 private:
  std::unique_ptr<TIEBitmap> fBitmap;
};

// EXIF fields without side effects; ResetEXIF sets them back to these values,
// which mean absent.
struct TIEEXIFFields {
  bool EXIF_HasEXIFData = false;
  TIEOwnedBitmap EXIF_Bitmap;  // thumbnail
  std::string EXIF_ImageDescription;
  std::string EXIF_Make;
  std::string EXIF_Model;
  std::string EXIF_DateTime;
  std::string EXIF_Software;
  std::string EXIF_Artist;
  std::string EXIF_Copyright;
  int32_t EXIF_ResolutionUnit = 0;
  int32_t EXIF_XPRating = -1;
  std::string EXIF_XPTitle;  // the XP texts as UTF-8
  std::string EXIF_XPComment;
  std::string EXIF_XPAuthor;
  std::string EXIF_XPKeywords;
  std::string EXIF_XPSubject;
  std::array<double, 2> EXIF_WhitePoint{-1, -1};
  std::array<double, 6> EXIF_PrimaryChromaticities{-1, -1, -1, -1, -1, -1};
  std::array<double, 3> EXIF_YCbCrCoefficients{-1, -1, -1};
  int32_t EXIF_YCbCrPositioning = -1;
  std::array<double, 6> EXIF_ReferenceBlackWhite{-1, -1, -1, -1, -1, -1};
  std::array<int32_t, 2> EXIF_ISOSpeedRatings{0, 0};
  std::string EXIF_ExifVersion;
  std::string EXIF_DateTimeOriginal;
  std::string EXIF_DateTimeDigitized;
  std::string EXIF_SubsecTime;
  std::string EXIF_SubsecTimeOriginal;
  std::string EXIF_SubsecTimeDigitized;
  std::string EXIF_FlashPixVersion;
  std::string EXIF_RelatedSoundFile;
  int32_t EXIF_ExposureMode = -1;
  int32_t EXIF_WhiteBalance = -1;
  double EXIF_DigitalZoomRatio = -1;
  int32_t EXIF_FocalLengthIn35mmFilm = -1;
  int32_t EXIF_SceneCaptureType = -1;
  int32_t EXIF_GainControl = -1;
  int32_t EXIF_Contrast = -1;
  int32_t EXIF_Saturation = -1;
  int32_t EXIF_Sharpness = -1;
  int32_t EXIF_SubjectDistanceRange = -1;
  std::string EXIF_ImageUniqueID;
  std::string EXIF_UserCommentCode;  // the 8-byte character code prefix
  std::string EXIF_UserComment;      // UTF-8
  TIETagsHandler EXIF_MakerNote;
  // GPS directory; written whenever EXIF_GPSVersionID is not empty.
  std::string EXIF_GPSVersionID;
  std::string EXIF_GPSLatitudeRef;
  double EXIF_GPSLatitudeDegrees = 0, EXIF_GPSLatitudeMinutes = 0, EXIF_GPSLatitudeSeconds = 0;
  std::string EXIF_GPSLongitudeRef;
  double EXIF_GPSLongitudeDegrees = 0, EXIF_GPSLongitudeMinutes = 0, EXIF_GPSLongitudeSeconds = 0;
  std::string EXIF_GPSAltitudeRef;
  double EXIF_GPSAltitude = 0;
  double EXIF_GPSTimeStampHour = 0, EXIF_GPSTimeStampMinute = 0, EXIF_GPSTimeStampSecond = 0;
  std::string EXIF_GPSSatellites;
  std::string EXIF_GPSStatus;
  std::string EXIF_GPSMeasureMode;
  double EXIF_GPSDOP = 0;
  std::string EXIF_GPSSpeedRef;
  double EXIF_GPSSpeed = 0;
  std::string EXIF_GPSTrackRef;
  double EXIF_GPSTrack = 0;
  std::string EXIF_GPSImgDirectionRef;
  double EXIF_GPSImgDirection = 0;
  std::string EXIF_GPSMapDatum;
  std::string EXIF_GPSDestLatitudeRef;
  double EXIF_GPSDestLatitudeDegrees = 0, EXIF_GPSDestLatitudeMinutes = 0, EXIF_GPSDestLatitudeSeconds = 0;
  std::string EXIF_GPSDestLongitudeRef;
  double EXIF_GPSDestLongitudeDegrees = 0, EXIF_GPSDestLongitudeMinutes = 0, EXIF_GPSDestLongitudeSeconds = 0;
  std::string EXIF_GPSDestBearingRef;
  double EXIF_GPSDestBearing = 0;
  std::string EXIF_GPSDestDistanceRef;
  double EXIF_GPSDestDistance = 0;
  std::string EXIF_GPSDateStamp;
};

class TIOParamsVals : public TIEEXIFFields {
 public:
  // Starts with the defaults of SetDefaultParams.
  explicit TIOParamsVals(TImageIO* IEIO = nullptr);
  TIOParamsVals(const TIOParamsVals&) = default;
  TIOParamsVals& operator=(const TIOParamsVals&) = default;

  void SetDefaultParams();
  // Clears what a load reports as metadata (markers, EXIF, texts, comments, profile).
  void ResetInfo();
  void ResetEXIF();
  // Copies every field; this record stays with its own front.
  void Assign(const TIOParamsVals& Source);
  void FreeColorMap() { ColorMap.clear(); }
  // EXIF_Bitmap becomes the front's image resampled to 160 pixels wide; the
  // image itself is not changed.
  void UpdateEXIFThumbnail();

  TImageIO* ImageIO() const { return fImageIO; }

  // --- fields a codec filled on the last load, by name, for reporting ---
  // Names are the field names above; ResetInfo empties the list.
  void MarkFilled(std::string_view fieldName);
  // A field a load emptied again after a codec had filled it.
  void UnmarkFilled(std::string_view fieldName);
  const std::vector<std::string>& FilledFields() const { return fFilledFields; }

  // --- common fields ---
  std::string FileName;  // UTF-8; empty after a stream operation
  int32_t FileType = 0;
  int32_t BitsPerSample = 8;
  int32_t SamplesPerPixel = 3;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DpiX() const { return fDpiX; }
  int32_t DpiY() const { return fDpiY; }
  // Also stores the value in EXIF_XResolution (EXIF_YResolution).
  void SetDpiX(int32_t v);
  void SetDpiY(int32_t v);
  void SetDpi(int32_t v);

  // One index shared by ImageIndex, TIFF_ImageIndex and GIF_ImageIndex.
  int32_t ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int32_t v) { fImageIndex = v; }
  int32_t TIFF_ImageIndex() const { return fImageIndex; }
  void SetTIFF_ImageIndex(int32_t v) { SetImageIndex(v); }
  int32_t GIF_ImageIndex() const { return fImageIndex; }
  void SetGIF_ImageIndex(int32_t v) { SetImageIndex(v); }

  // One count shared by ImageCount, TIFF_ImageCount and GIF_ImageCount.
  int32_t ImageCount() const { return fImageCount; }
  void SetImageCount(int32_t v) { fImageCount = v; }
  int32_t TIFF_ImageCount() const { return fImageCount; }
  void SetTIFF_ImageCount(int32_t v) { SetImageCount(v); }
  int32_t GIF_ImageCount() const { return fImageCount; }
  void SetGIF_ImageCount(int32_t v) { SetImageCount(v); }

  // Shared with JPEG_GetExifThumbnail.
  bool GetThumbnail() const { return fGetThumbnail; }
  void SetGetThumbnail(bool v) { fGetThumbnail = v; }
  bool JPEG_GetExifThumbnail() const { return fGetThumbnail; }
  void SetJPEG_GetExifThumbnail(bool v) { fGetThumbnail = v; }

  bool IsResource = false;

  // Sets the TIFF and JPEG flags too; each of those can also be set alone.
  bool EnableAdjustOrientation() const { return fEnableAdjustOrientation; }
  void SetEnableAdjustOrientation(bool v);
  bool TIFF_EnableAdjustOrientation = false;
  bool JPEG_EnableAdjustOrientation = false;

  int32_t OriginalWidth = 0;
  int32_t OriginalHeight = 0;
  bool IsNativePixelFormat = false;
  std::vector<TRGB> ColorMap;  // palette of the file read
  int32_t ColorMapCount() const { return int32_t(ColorMap.size()); }
  bool PSD_LoadLayers = false;

  // --- JPEG ---
  TIOJPEGColorspace JPEG_ColorSpace = TIOJPEGColorspace::ioJPEG_YCbCr;
  int32_t JPEG_Quality = 80;
  TIOJPEGDctMethod JPEG_DCTMethod = TIOJPEGDctMethod::ioJPEG_ISLOW;
  TIOJPEGCromaSubsampling JPEG_CromaSubsampling = TIOJPEGCromaSubsampling::ioJPEG_HIGH;
  bool JPEG_OptimalHuffman = false;
  int32_t JPEG_Smooth = 0;
  bool JPEG_Progressive = false;
  TIOJPEGScale JPEG_Scale = TIOJPEGScale::ioJPEG_FULLSIZE;
  int32_t JPEG_Scale_Used = 1;
  TIEMarkerList JPEG_MarkerList;
  int32_t JPEG_WarningTot = 0;
  int32_t JPEG_WarningCode = 0;

  // --- TIFF ---
  TIOTIFFCompression TIFF_Compression = TIOTIFFCompression::ioTIFF_UNCOMPRESSED;
  TIOTIFFPhotometInterpret TIFF_PhotometInterpret = TIOTIFFPhotometInterpret::ioTIFF_RGB;
  int32_t TIFF_PlanarConf = 1;
  int32_t TIFF_SubIndex = -1;
  int32_t TIFF_XPos = 0;
  int32_t TIFF_YPos = 0;
  int32_t TIFF_GetTile = -1;
  std::string TIFF_DocumentName;
  std::string TIFF_ImageDescription;
  std::string TIFF_PageName;
  int32_t TIFF_PageNumber = -1;
  int32_t TIFF_PageCount = -1;
  // One value shared with EXIF_Orientation.
  int32_t TIFF_Orientation() const { return fOrientation; }
  void SetTIFF_Orientation(int32_t v) { fOrientation = v; }
  TTIFFLZWDecompFunc TIFF_LZWDecompFunc;
  TTIFFLZWCompFunc TIFF_LZWCompFunc;
  int32_t TIFF_JPEGQuality = 80;
  TIOJPEGColorspace TIFF_JPEGColorSpace = TIOJPEGColorspace::ioJPEG_YCbCr;
  int32_t TIFF_FillOrder = 1;
  int32_t TIFF_ZIPCompression = 1;
  TIOByteOrder TIFF_ByteOrder = TIOByteOrder::ioLittleEndian;
  // 64-bit offsets (BigTIFF); files that could pass 4 GiB get them anyway.
  bool TIFF_BigTIFF = false;

  // --- PNG ---
  bool PNG_Interlaced = false;
  TRGB PNG_Background{};
  TIOPNGFilter PNG_Filter = TIOPNGFilter::ioPNG_FILTER_NONE;
  int32_t PNG_Compression = 5;
  std::vector<std::string> PNG_TextKeys;  // index-aligned with PNG_TextValues
  std::vector<std::string> PNG_TextValues;

  // --- BMP ---
  TIOBMPVersion BMP_Version = TIOBMPVersion::ioBMP_BM3;
  TIOBMPCompression BMP_Compression = TIOBMPCompression::ioBMP_UNCOMPRESSED;
  bool BMP_HandleTransparency = false;

  // --- GIF ---
  std::string GIF_Version = "GIF89a";
  int32_t GIF_XPos = 0;
  int32_t GIF_YPos = 0;
  int32_t GIF_DelayTime = 0;
  bool GIF_FlagTranspColor = false;
  TRGB GIF_TranspColor{};
  bool GIF_Interlaced = false;
  int32_t GIF_WinWidth = 0;
  int32_t GIF_WinHeight = 0;
  TRGB GIF_Background{};
  int32_t GIF_Ratio = 0;
  TGIFLZWDecompFunc GIF_LZWDecompFunc;
  TGIFLZWCompFunc GIF_LZWCompFunc;
  std::vector<std::string> GIF_Comments;
  TIEGIFAction GIF_Action = TIEGIFAction::ioGIF_DrawBackground;

  // --- PCX ---
  int32_t PCX_Version = 5;
  TIOPCXCompression PCX_Compression = TIOPCXCompression::ioPCX_RLE;

  // --- TGA ---
  int32_t TGA_XPos = 0;
  int32_t TGA_YPos = 0;
  bool TGA_Compressed = true;
  std::string TGA_Descriptor;
  std::string TGA_Author;
  std::string TGA_ImageName;
  TIEDateTime TGA_Date;
  TRGB TGA_Background{};
  double TGA_AspectRatio = 1.0;
  double TGA_Gamma = 2.2;
  bool TGA_GrayLevel = false;

  // --- PNM and PAM ---
  std::vector<std::string> PXM_Comments;
  // Write a P7 PAM whatever the image; the front sets it from the file name.
  bool PXM_PAM = false;

  // --- WebP ---
  int32_t WEBP_Quality = 75;  // 0..100, for lossy files
  bool WEBP_Lossless = false;
  int32_t WEBP_Method = 4;  // 0 (fast) .. 6 (smallest files)

  // --- HEIF and AVIF ---
  int32_t HEIF_Quality = 60;  // 0..100, for the AVIF writer

  // --- metadata shared by several formats ---
  TIEIPTCInfoList IPTC_Info;
  std::vector<uint8_t> ImagingAnnot;  // TIFF imaging annotations, as stored
  std::string XMP_Info;
  std::vector<uint8_t> InputICCProfile;  // the file's colour profile, as stored
  std::string InputICCDescription;       // its description, also when it was converted
  // Keep the pixels as stored, with their profile, instead of converting them
  // to sRGB on load; writers that can hold a profile then write it.
  bool KeepInputICCProfile = false;

  // --- EXIF (plain fields in TIEEXIFFields) ---
  // Setting a resolution also sets DpiX (DpiY) to its truncated value.
  double EXIF_XResolution() const { return fEXIF_XResolution; }
  void SetEXIF_XResolution(double v);
  double EXIF_YResolution() const { return fEXIF_YResolution; }
  void SetEXIF_YResolution(double v);
  // A file's resolution in dots per inch: EXIF_XResolution and
  // EXIF_YResolution keep it exactly, DpiX and DpiY get it rounded (0
  // becoming the default resolution).
  void SetFileResolution(double x, double y);
  int32_t EXIF_Orientation() const { return fOrientation; }
  void SetEXIF_Orientation(int32_t v) { fOrientation = v; }

  // The fields below keep EXIF_Tags: a value other than the absent one lists
  // the field's tag number, the absent value removes it.
  const std::vector<int32_t>& EXIF_Tags() const { return fListed.Tags; }
  double EXIF_ExposureTime() const { return fListed.ExposureTime; }
  void SetEXIF_ExposureTime(double v);
  double EXIF_FNumber() const { return fListed.FNumber; }
  void SetEXIF_FNumber(double v);
  int32_t EXIF_ExposureProgram() const { return fListed.ExposureProgram; }
  void SetEXIF_ExposureProgram(int32_t v);
  double EXIF_CompressedBitsPerPixel() const { return fListed.CompressedBitsPerPixel; }
  void SetEXIF_CompressedBitsPerPixel(double v);
  double EXIF_ShutterSpeedValue() const { return fListed.ShutterSpeedValue; }
  void SetEXIF_ShutterSpeedValue(double v);
  double EXIF_ApertureValue() const { return fListed.ApertureValue; }
  void SetEXIF_ApertureValue(double v);
  double EXIF_BrightnessValue() const { return fListed.BrightnessValue; }
  void SetEXIF_BrightnessValue(double v);
  double EXIF_ExposureBiasValue() const { return fListed.ExposureBiasValue; }
  void SetEXIF_ExposureBiasValue(double v);
  double EXIF_MaxApertureValue() const { return fListed.MaxApertureValue; }
  void SetEXIF_MaxApertureValue(double v);
  double EXIF_SubjectDistance() const { return fListed.SubjectDistance; }
  void SetEXIF_SubjectDistance(double v);
  int32_t EXIF_MeteringMode() const { return fListed.MeteringMode; }
  void SetEXIF_MeteringMode(int32_t v);
  int32_t EXIF_LightSource() const { return fListed.LightSource; }
  void SetEXIF_LightSource(int32_t v);
  int32_t EXIF_Flash() const { return fListed.Flash; }
  void SetEXIF_Flash(int32_t v);
  double EXIF_FocalLength() const { return fListed.FocalLength; }
  void SetEXIF_FocalLength(double v);
  int32_t EXIF_ColorSpace() const { return fListed.ColorSpace; }
  void SetEXIF_ColorSpace(int32_t v);
  int32_t EXIF_ExifImageWidth() const { return fListed.ExifImageWidth; }
  void SetEXIF_ExifImageWidth(int32_t v);
  int32_t EXIF_ExifImageHeight() const { return fListed.ExifImageHeight; }
  void SetEXIF_ExifImageHeight(int32_t v);
  double EXIF_FocalPlaneXResolution() const { return fListed.FocalPlaneXResolution; }
  void SetEXIF_FocalPlaneXResolution(double v);
  double EXIF_FocalPlaneYResolution() const { return fListed.FocalPlaneYResolution; }
  void SetEXIF_FocalPlaneYResolution(double v);
  int32_t EXIF_FocalPlaneResolutionUnit() const { return fListed.FocalPlaneResolutionUnit; }
  void SetEXIF_FocalPlaneResolutionUnit(int32_t v);
  double EXIF_ExposureIndex() const { return fListed.ExposureIndex; }
  void SetEXIF_ExposureIndex(double v);
  int32_t EXIF_SensingMethod() const { return fListed.SensingMethod; }
  void SetEXIF_SensingMethod(int32_t v);
  int32_t EXIF_FileSource() const { return fListed.FileSource; }
  void SetEXIF_FileSource(int32_t v);
  int32_t EXIF_SceneType() const { return fListed.SceneType; }
  void SetEXIF_SceneType(int32_t v);

 private:
  struct TNoDefaults {};
  explicit TIOParamsVals(TNoDefaults) {}  // member initialisers only
  template <typename T>
  void SetListedEXIF(T& field, T value, T absent, int32_t tag);

  TImageIO* fImageIO = nullptr;
  std::vector<std::string> fFilledFields;
  int32_t fDpiX = 300;
  int32_t fDpiY = 300;
  int32_t fImageIndex = 0;
  int32_t fImageCount = 0;
  bool fGetThumbnail = false;
  bool fEnableAdjustOrientation = false;
  int32_t fOrientation = 1;
  double fEXIF_XResolution = 0;
  double fEXIF_YResolution = 0;

  // The EXIF fields that keep EXIF_Tags, at their absent values.
  struct TListedEXIF {
    std::vector<int32_t> Tags;
    double ExposureTime = -1;
    double FNumber = -1;
    int32_t ExposureProgram = -1;
    double CompressedBitsPerPixel = 0;
    double ShutterSpeedValue = -1;
    double ApertureValue = -1;
    double BrightnessValue = -1000;
    double ExposureBiasValue = -1000;
    double MaxApertureValue = -1000;
    double SubjectDistance = -1;
    int32_t MeteringMode = -1;
    int32_t LightSource = -1;
    int32_t Flash = -1;
    double FocalLength = -1;
    int32_t ColorSpace = -1;
    int32_t ExifImageWidth = 0;
    int32_t ExifImageHeight = 0;
    double FocalPlaneXResolution = -1;
    double FocalPlaneYResolution = -1;
    int32_t FocalPlaneResolutionUnit = -1;
    double ExposureIndex = -1;
    int32_t SensingMethod = -1;
    int32_t FileSource = -1;
    int32_t SceneType = -1;
  };
  TListedEXIF fListed;
};

}  // namespace murolux
