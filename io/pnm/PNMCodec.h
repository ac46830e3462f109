#pragma once
// Netpbm images: PBM, PGM and PPM in their plain (P1-P3) and raw (P4-P6)
// forms, and PAM (P7) with the tuple types BLACKANDWHITE, GRAYSCALE, RGB,
// GRAYSCALE_ALPHA and RGB_ALPHA, maxval up to 65535.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// PBM and BLACKANDWHITE load as ie1g. Gray and colour load as ie24RGB, or with
// IsNativePixelFormat as ie8g / ie16g / ie24RGB / ie48RGB by maxval. Alpha goes
// to the alpha channel. Samples other than 8 and 16 bits are scaled.
void IEReadPNM(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// ie1g -> P4, ie8g -> P5, ie16g -> P5 maxval 65535, ie24RGB -> P6, ie48RGB -> P6
// maxval 65535; with an alpha channel P7 GRAYSCALE_ALPHA or RGB_ALPHA; other
// formats are written as ie24RGB. With PXM_PAM every image is a P7 PAM
// (BLACKANDWHITE, GRAYSCALE or RGB without alpha). PXM_Comments become header
// comments.
void IEWritePNM(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// "P1" to "P7" followed by white space.
bool IETryPNM(const uint8_t* data, size_t size);

}  // namespace murolux
