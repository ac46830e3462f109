/*
 * Implements the parameter record: building its defaults, clearing what a load reported, copying
 * while keeping its own front, making an EXIF thumbnail from the front's bitmap, and setters that
 * keep linked fields in step. The resolution setters write both the integer DpiX/DpiY and the
 * double EXIF resolutions. The listed EXIF setters go through SetListedEXIF, which stores the
 * value and adds or removes its tag number in fListed.Tags. MarkFilled and UnmarkFilled keep a
 * list of field names without duplicates, which ResetInfo empties along with the metadata.
 */
#include "io/TIOParamsVals.h"

#include <algorithm>
#include <cassert>
#include <ctime>

#include "image/FilteredResample.h"
#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsFields.h"
#include "io/TImageIO.h"

namespace murolux {

// tm_year counts from 1900 and tm_mon runs 0..11, hence the +1900 and +1; hour, minute and second
// stay 0.
TIEDateTime TIEDateTime::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return TIEDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
}

// A function-local static, created on first call and shared by every record, so a change here
// affects later SetDefaultParams and SetFileResolution calls.
TIEDefaultDpi& IEDefaultDpi() {
  static TIEDefaultDpi dpi;
  return dpi;
}

TIEOwnedBitmap::TIEOwnedBitmap() = default;
TIEOwnedBitmap::~TIEOwnedBitmap() = default;

// Copies the pixels into a new bitmap; an empty source leaves this one empty.
TIEOwnedBitmap::TIEOwnedBitmap(const TIEOwnedBitmap& other) {
  if (other.fBitmap) fBitmap = std::make_unique<TIEBitmap>(*other.fBitmap);
}

TIEOwnedBitmap& TIEOwnedBitmap::operator=(const TIEOwnedBitmap& other) {
  // The self-check keeps the bitmap from being replaced by a copy of itself; an empty source
  // clears this one.
  if (this != &other) fBitmap = other.fBitmap ? std::make_unique<TIEBitmap>(*other.fBitmap) : nullptr;
  return *this;
}

void TIEOwnedBitmap::reset(std::unique_ptr<TIEBitmap> bitmap) { fBitmap = std::move(bitmap); }

TIOParamsVals::TIOParamsVals(TImageIO* IEIO) : fImageIO(IEIO) { SetDefaultParams(); }

void TIOParamsVals::SetDefaultParams() {
  // A record with the member initialisers holds every default; only the
  // front, the reported size and the values read at run time are carried over.
  TIOParamsVals defaults{TNoDefaults{}};
  // DpiX and DpiY come from the process default rather than the 300 initialisers, while
  // fEXIF_XResolution and fEXIF_YResolution keep their 0 initialisers.
  defaults.fImageIO = fImageIO;
  defaults.Width = Width;
  defaults.Height = Height;
  defaults.fDpiX = IEDefaultDpi().X;
  defaults.fDpiY = IEDefaultDpi().Y;
  defaults.TGA_Date = TIEDateTime::Today();
  *this = std::move(defaults);
}

// Only metadata is cleared; save options such as JPEG_Quality and the size fields keep their
// values.
void TIOParamsVals::ResetInfo() {
  IPTC_Info.Clear();
  ImagingAnnot.clear();
  JPEG_MarkerList.Clear();
  ResetEXIF();
  GIF_Comments.clear();
  PNG_TextKeys.clear();
  PNG_TextValues.clear();
  TIFF_DocumentName.clear();
  TIFF_ImageDescription.clear();
  TIFF_PageName.clear();
  TGA_Descriptor.clear();
  TGA_Author.clear();
  TGA_ImageName.clear();
  PXM_Comments.clear();
  XMP_Info.clear();
  InputICCProfile.clear();
  InputICCDescription.clear();
  fFilledFields.clear();
}

void TIOParamsVals::ResetEXIF() {
  // Assigning a fresh base object resets every plain EXIF field at once and frees any EXIF_Bitmap
  // thumbnail.
  static_cast<TIEEXIFFields&>(*this) = TIEEXIFFields{};
  fListed = TListedEXIF{};
  // Stored directly: going through the setters would zero DpiX and DpiY.
  fOrientation = 0;
  fEXIF_XResolution = 0;
  fEXIF_YResolution = 0;
}

void TIOParamsVals::Assign(const TIOParamsVals& Source) {
  if (this == &Source) return;
  // The front is saved and restored around the copy, so this record keeps reading its own front's
  // image, for example in UpdateEXIFThumbnail.
  TImageIO* own = fImageIO;
  *this = Source;
  fImageIO = own;
}

void TIOParamsVals::UpdateEXIFThumbnail() {
  using enum TIEPixelFormat;
  constexpr int kThumbnailWidth = 160;
  const TIEBitmap* target = fImageIO != nullptr ? fImageIO->IEBitmap() : nullptr;
  // With no front, no bitmap or an empty one, the thumbnail is left as it is.
  if (target == nullptr || target->IsEmpty()) return;
  // The resampler reads ie24RGB and ie1g; other formats go through an ie24RGB copy.
  std::unique_ptr<TIEBitmap> rgb;
  if (target->PixelFormat() != ie24RGB && target->PixelFormat() != ie1g) {
    rgb = std::make_unique<TIEBitmap>(*target);
    rgb->SetPixelFormat(ie24RGB);
    // If the conversion does not give ie24RGB, the method returns and keeps the old thumbnail.
    if (rgb->PixelFormat() != ie24RGB) return;
    target = rgb.get();
  }
  // The height keeps the aspect ratio: 4000 x 3000 gives 3000 * 160 / 4000 = 120. A very wide
  // image never gets a height below 1.
  const int height =
      std::max(1, RoundClamp(double(target->Height()) * kThumbnailWidth / target->Width(), 1, INT32_MAX));
  std::unique_ptr<TIEBitmap> thumbnail = ResampleRect(*target, 0, 0, target->Width(), target->Height(),
                                                      kThumbnailWidth, height, TResampleFilter::rfTriangle, false);
  // A failed resample keeps the previous thumbnail.
  if (thumbnail) EXIF_Bitmap.reset(std::move(thumbnail));
}

void TIOParamsVals::MarkFilled(std::string_view fieldName) {
  // The assert only runs in debug builds. A name that is already listed is not added again, so the
  // list keeps the order of first marking.
  assert(IEParamFieldByName(fieldName) != nullptr && "MarkFilled takes a format field's name");
  if (std::find(fFilledFields.begin(), fFilledFields.end(), fieldName) == fFilledFields.end())
    fFilledFields.emplace_back(fieldName);
}

// Removes every match; a name that is not listed is ignored.
void TIOParamsVals::UnmarkFilled(std::string_view fieldName) { std::erase(fFilledFields, fieldName); }

void TIOParamsVals::SetDpiX(int32_t v) {
  fDpiX = v;
  fEXIF_XResolution = v;
}

void TIOParamsVals::SetDpiY(int32_t v) {
  fDpiY = v;
  fEXIF_YResolution = v;
}

void TIOParamsVals::SetDpi(int32_t v) {
  SetDpiX(v);
  SetDpiY(v);
}

void TIOParamsVals::SetEnableAdjustOrientation(bool v) {
  fEnableAdjustOrientation = v;
  TIFF_EnableAdjustOrientation = v;
  JPEG_EnableAdjustOrientation = v;
}

void TIOParamsVals::SetEXIF_XResolution(double v) {
  // DpiX gets the truncated value, so 72.6 gives 72 here, while SetFileResolution would round it
  // to 73.
  fDpiX = TruncClamp(v, INT32_MIN, INT32_MAX);
  fEXIF_XResolution = v;
}

void TIOParamsVals::SetEXIF_YResolution(double v) {
  fDpiY = TruncClamp(v, INT32_MIN, INT32_MAX);
  fEXIF_YResolution = v;
}

void TIOParamsVals::SetFileResolution(double x, double y) {
  fEXIF_XResolution = x;
  fEXIF_YResolution = y;
  fDpiX = RoundClamp(x, INT32_MIN, INT32_MAX);
  fDpiY = RoundClamp(y, INT32_MIN, INT32_MAX);
  // A resolution that rounds to 0, such as 0 or 0.4, gives DpiX the process default, while
  // EXIF_XResolution keeps the value as given.
  if (fDpiX == 0) fDpiX = IEDefaultDpi().X;
  if (fDpiY == 0) fDpiY = IEDefaultDpi().Y;
}

// The tag is listed at most once, in the order fields were first set. Example:
// SetEXIF_FNumber(2.8) appends 33437, and SetEXIF_FNumber(-1) removes it. The comparison is exact,
// so only the absent value itself unlists a double.
template <typename T>
void TIOParamsVals::SetListedEXIF(T& field, T value, T absent, int32_t tag) {
  field = value;
  std::vector<int32_t>& tags = fListed.Tags;
  auto it = std::find(tags.begin(), tags.end(), tag);
  if (value == absent) {
    if (it != tags.end()) tags.erase(it);
  } else if (it == tags.end()) {
    tags.push_back(tag);
  }
}

// Each absent value here matches the TListedEXIF initialiser, so a reset record and the setters
// agree on what absent means.
void TIOParamsVals::SetEXIF_ExposureTime(double v) { SetListedEXIF(fListed.ExposureTime, v, -1.0, 33434); }
void TIOParamsVals::SetEXIF_FNumber(double v) { SetListedEXIF(fListed.FNumber, v, -1.0, 33437); }
void TIOParamsVals::SetEXIF_ExposureProgram(int32_t v) { SetListedEXIF(fListed.ExposureProgram, v, -1, 34850); }
void TIOParamsVals::SetEXIF_CompressedBitsPerPixel(double v) {
  SetListedEXIF(fListed.CompressedBitsPerPixel, v, 0.0, 37122);
}
void TIOParamsVals::SetEXIF_ShutterSpeedValue(double v) {
  SetListedEXIF(fListed.ShutterSpeedValue, v, -1.0, 37377);
}
void TIOParamsVals::SetEXIF_ApertureValue(double v) { SetListedEXIF(fListed.ApertureValue, v, -1.0, 37378); }
void TIOParamsVals::SetEXIF_BrightnessValue(double v) {
  SetListedEXIF(fListed.BrightnessValue, v, -1000.0, 37379);
}
void TIOParamsVals::SetEXIF_ExposureBiasValue(double v) {
  SetListedEXIF(fListed.ExposureBiasValue, v, -1000.0, 37380);
}
void TIOParamsVals::SetEXIF_MaxApertureValue(double v) {
  SetListedEXIF(fListed.MaxApertureValue, v, -1000.0, 37381);
}
void TIOParamsVals::SetEXIF_SubjectDistance(double v) { SetListedEXIF(fListed.SubjectDistance, v, -1.0, 37382); }
void TIOParamsVals::SetEXIF_MeteringMode(int32_t v) { SetListedEXIF(fListed.MeteringMode, v, -1, 37383); }
void TIOParamsVals::SetEXIF_LightSource(int32_t v) { SetListedEXIF(fListed.LightSource, v, -1, 37384); }
void TIOParamsVals::SetEXIF_Flash(int32_t v) { SetListedEXIF(fListed.Flash, v, -1, 37385); }
void TIOParamsVals::SetEXIF_FocalLength(double v) { SetListedEXIF(fListed.FocalLength, v, -1.0, 37386); }
void TIOParamsVals::SetEXIF_ColorSpace(int32_t v) { SetListedEXIF(fListed.ColorSpace, v, -1, 40961); }
// Width and height use 0 as absent, so setting 0 removes their tag.
void TIOParamsVals::SetEXIF_ExifImageWidth(int32_t v) { SetListedEXIF(fListed.ExifImageWidth, v, 0, 40962); }
void TIOParamsVals::SetEXIF_ExifImageHeight(int32_t v) { SetListedEXIF(fListed.ExifImageHeight, v, 0, 40963); }
void TIOParamsVals::SetEXIF_FocalPlaneXResolution(double v) {
  SetListedEXIF(fListed.FocalPlaneXResolution, v, -1.0, 41486);
}
void TIOParamsVals::SetEXIF_FocalPlaneYResolution(double v) {
  SetListedEXIF(fListed.FocalPlaneYResolution, v, -1.0, 41487);
}
void TIOParamsVals::SetEXIF_FocalPlaneResolutionUnit(int32_t v) {
  SetListedEXIF(fListed.FocalPlaneResolutionUnit, v, -1, 41488);
}
void TIOParamsVals::SetEXIF_ExposureIndex(double v) { SetListedEXIF(fListed.ExposureIndex, v, -1.0, 41493); }
void TIOParamsVals::SetEXIF_SensingMethod(int32_t v) { SetListedEXIF(fListed.SensingMethod, v, -1, 41495); }
void TIOParamsVals::SetEXIF_FileSource(int32_t v) { SetListedEXIF(fListed.FileSource, v, -1, 41728); }
void TIOParamsVals::SetEXIF_SceneType(int32_t v) { SetListedEXIF(fListed.SceneType, v, -1, 41729); }

}  // namespace murolux
