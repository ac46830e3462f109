/*
 * Converts image pixels from an embedded ICC profile to sRGB with Little CMS, and builds RGB
 * profiles from primaries and a transfer code. A profile is read from bytes, its colour space is
 * matched with the bitmap's pixel format to choose the transform layouts, and the rows are then
 * transformed. RGB and gray pixels are converted in place; CMYK pixels go into a new ie24RGB
 * bitmap. IEApplyInputProfile runs after a load, records the profile's description, and then
 * either keeps a profile that suits the pixels or converts them and drops the profile and its JPEG
 * markers. Profiles and transforms are held by unique_ptr so that every return path closes them.
 */
#include "io/ColorProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"

namespace murolux {

namespace {

struct TProfileCloser {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

struct TTransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using TTransform = std::unique_ptr<void, TTransformDeleter>;

// A gray source gets a gray target with a D50 white and the sRGB curve, so its pixels stay one
// channel. Every other colour space targets sRGB.
TProfile SRGBLike(cmsColorSpaceSignature space) {
  if (space != cmsSigGrayData) return TProfile(cmsCreate_sRGBProfile());
  // Gray with the sRGB tone curve.
  const cmsFloat64Number params[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  // Parametric type 4 is (aX + b)^g for X >= d and cX below that; the parameters are g, a, b, c,
  // d. The profile keeps its own copy of the curve, so the curve is freed right after.
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
  TProfile gray(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return gray;
}

// The pixel layouts a transform reads and writes for pixels of format f
// described by a profile of colour space space; false when they do not suit.
bool TransformTypes(cmsColorSpaceSignature space, TIEPixelFormat f, cmsUInt32Number& inType,
                    cmsUInt32Number& outType) {
  using enum TIEPixelFormat;
  // The input and output layouts are the same because the transform writes back into the rows it
  // reads. ie24RGB is read as BGR, and ie48RGB as 16-bit RGB.
  if (space == cmsSigRgbData && (f == ie24RGB || f == ie48RGB)) {
    inType = outType = f == ie24RGB ? TYPE_BGR_8 : TYPE_RGB_16;
  } else if (space == cmsSigGrayData && (f == ie8g || f == ie16g)) {
    inType = outType = f == ie8g ? TYPE_GRAY_8 : TYPE_GRAY_16;
  } else if (space == cmsSigCmykData && f == ieCMYK) {
    inType = TYPE_CMYK_8_REV;  // ink stored complemented
    outType = TYPE_BGR_8;
  } else {
    return false;
  }
  return true;
}

// Fills InputICCDescription. An unreadable profile and an empty description each get a fixed text
// instead. The zeroed 256-byte buffer keeps the result bounded and terminated.
std::string ProfileDescription(const std::vector<uint8_t>& profile) {
  TProfile p(cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size())));
  if (!p) return "damaged profile";
  char text[256] = {};
  cmsGetProfileInfoASCII(p.get(), cmsInfoDescription, "en", "US", text, sizeof text);
  return text[0] != 0 ? text : "unnamed profile";
}

// Only checks that the profile can be read and that its colour space fits the pixel format; it
// builds no transform, so a profile that suits can still fail in cmsCreateTransform.
bool ProfileSuits(const TIEBitmap& bitmap, const std::vector<uint8_t>& profile) {
  TProfile input(cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size())));
  cmsUInt32Number inType = 0, outType = 0;
  return input && TransformTypes(cmsGetColorSpace(input.get()), bitmap.PixelFormat(), inType, outType);
}

}  // namespace

TResult IEConvertToSRGB(TIEBitmap& bitmap, const std::vector<uint8_t>& profile) {
  using enum TIEPixelFormat;
  TProfile input(cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size())));
  if (!input) {
    return TResult::Failure("the colour profile is damaged");
  }
  const cmsColorSpaceSignature space = cmsGetColorSpace(input.get());
  const TIEPixelFormat f = bitmap.PixelFormat();
  cmsUInt32Number inType = 0, outType = 0;
  if (!TransformTypes(space, f, inType, outType)) {
    return TResult::Failure("the colour profile does not suit the pixels");
  }
  TProfile output = SRGBLike(space);
  TTransform transform(cmsCreateTransform(input.get(), inType, output.get(), outType, INTENT_PERCEPTUAL, 0));
  if (!transform) {
    return TResult::Failure("the colour profile cannot be applied");
  }
  const int w = bitmap.Width(), h = bitmap.Height();
  // CMYK input and BGR output differ in size, so these rows cannot be converted in place and go
  // into a separate bitmap.
  if (f == ieCMYK) {
    TIEBitmap rgb(w, h, ie24RGB);
    if (rgb.IsEmpty()) {
      return TResult::Failure("not enough memory for the colour conversion");
    }
    for (int y = 0; y < h; ++y)
      cmsDoTransform(transform.get(), bitmap.Scanline(y), rgb.Scanline(y), cmsUInt32Number(w));
    std::unique_ptr<TIEBitmap> alpha;
    // The alpha channel is copied out first so that it can be put back on the converted bitmap.
    if (bitmap.HasAlphaChannel()) alpha = std::make_unique<TIEBitmap>(*bitmap.AlphaChannel());
    rgb.SwitchTo(bitmap);
    if (alpha) bitmap.SetAlphaChannel(std::move(alpha));
    return TResult::Ok();
  }
  for (int y = 0; y < h; ++y)
    cmsDoTransform(transform.get(), bitmap.Scanline(y), bitmap.Scanline(y), cmsUInt32Number(w));
  return TResult::Ok();
}

void IEApplyInputProfile(TIEBitmap& bitmap, TIOParamsVals& params) {
  if (params.InputICCProfile.empty()) return;
  params.InputICCDescription = ProfileDescription(params.InputICCProfile);
  params.MarkFilled("InputICCDescription");
  // A profile is kept only when it suits the pixels; a kept profile that did not suit would
  // mislabel them.
  if (params.KeepInputICCProfile && ProfileSuits(bitmap, params.InputICCProfile)) {
    params.MarkFilled("InputICCProfile");
    return;
  }
  // Converted, or a profile that cannot describe these pixels (a CMYK
  // profile on pixels the reader turned into RGB, a damaged one): either
  // way no writer may label the pixels with it.
  if (!params.KeepInputICCProfile && !bitmap.IsEmpty()) (void)IEConvertToSRGB(bitmap, params.InputICCProfile);
  params.InputICCProfile.clear();
  params.UnmarkFilled("InputICCProfile");
  TIEMarkerList& markers = params.JPEG_MarkerList;
  // Walks backwards so that deleting a marker does not shift the indices still to be visited.
  for (int i = markers.Count() - 1; i >= 0; --i) {
    const std::vector<uint8_t>& d = markers.MarkerData(i);
    // 0xE2 is the JPEG APP2 marker. The 12 bytes compared are "ICC_PROFILE" together with its
    // terminating zero.
    if (markers.MarkerType(i) == 0xE2 && d.size() >= 12 && std::equal(d.begin(), d.begin() + 12, "ICC_PROFILE"))
      markers.DeleteMarker(i);
  }
}

std::vector<uint8_t> IEMakeRGBProfile(const double primaries[6], const double white[2], int transfer,
                                      const std::string& description) {
  cmsFloat64Number params[5] = {};
  // Type 4 is the split power-and-linear curve filled in below. Codes 4, 5 and 8 switch to type 1,
  // a pure power Y = X^g, so gamma 1.0 is linear.
  int type = 4;
  switch (transfer) {
    case 13:
      params[0] = 2.4, params[1] = 1 / 1.055, params[2] = 0.055 / 1.055, params[3] = 1 / 12.92,
      params[4] = 0.04045;
      break;
    case 1:
    case 6:
    case 14:
    case 15:
      // BT.709: the exponent is 1/0.45, about 2.22, with a linear part of slope 4.5 below 0.081.
      params[0] = 1 / 0.45, params[1] = 1 / 1.099, params[2] = 0.099 / 1.099, params[3] = 1 / 4.5,
      params[4] = 0.081;
      break;
    case 4:
      type = 1, params[0] = 2.2;
      break;
    case 5:
      type = 1, params[0] = 2.8;
      break;
    case 8:
      type = 1, params[0] = 1.0;
      break;
    default:
      return {};
  }
  const cmsCIExyY whitePoint{white[0], white[1], 1.0};
  const cmsCIExyYTRIPLE rgb{
      {primaries[0], primaries[1], 1.0}, {primaries[2], primaries[3], 1.0}, {primaries[4], primaries[5], 1.0}};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, type, params);
  if (curve == nullptr) return {};
  // All three channels share one curve. The profile stores its own copy, so the curve is freed
  // after the profile is created.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  TProfile profile(cmsCreateRGBProfile(&whitePoint, &rgb, curves));
  cmsFreeToneCurve(curve);
  if (!profile) return {};
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", description.c_str());
  cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
  cmsUInt32Number size = 0;
  // The first call, with no buffer, only reports the size; the second writes the bytes.
  if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
  return bytes;
}

}  // namespace murolux
