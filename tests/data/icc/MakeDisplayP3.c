/*
 * Writes DisplayP3.icc, an RGB ICC profile built from the white point and primaries given, with
 * the sRGB-parameter curve on all three channels and the description "Display P3"; the exit code
 * is 0 only when saving succeeds.
 */
#include <lcms2.h>
int main(void) {
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE p3 = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* c = cmsBuildParametricToneCurve(NULL, 4, srgb);
  cmsToneCurve* curves[3] = {c, c, c};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &p3, curves);
  cmsMLU* desc = cmsMLUalloc(NULL, 1);
  cmsMLUsetASCII(desc, "en", "US", "Display P3");
  cmsWriteTag(p, cmsSigProfileDescriptionTag, desc);
  return !cmsSaveProfileToFile(p, "DisplayP3.icc");
}
