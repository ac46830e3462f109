/*
 * Reduces ie24RGB images to one bit per pixel. ToBitmap1 asks a predicate whether each pixel is
 * white, sets the bits of the white pixels in a new ie1g bitmap and assigns it back, reporting
 * progress per row. The ordered predicate compares a level with an 8x8 matrix; the threshold
 * predicate compares gray with a fixed or averaged threshold.
 */
#include "proc/ConvertToBW.h"

#include "image/Limits.h"
#include "image/TIEBitmap.h"

namespace murolux {

namespace {

// Threshold of column x (first index) and row y (second index), levels 0..63.
constexpr int kOrderedMatrix[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// With h = 1, the only row reports 66, since 1 * 100 / 1.5 is truncated.
int RowProgress(int y, int h) { return TruncClamp((y + 1) * (100 / (h + 0.5)), 0, 100); }

template <typename WhiteFn>
void ToBitmap1(TIEBitmap& bitmap, WhiteFn isWhite, const TIEProgressFn& progress) {
  const int w = bitmap.Width(), h = bitmap.Height();
  TIEBitmap bw(w, h, TIEPixelFormat::ie1g);
  for (int y = 0; y < h; ++y) {
    const TRGB* src = reinterpret_cast<const TRGB*>(bitmap.Scanline(y));
    uint8_t* dst = bw.Scanline(y);
    for (int x = 0; x < w; ++x)
      if (isWhite(src[x], x, y)) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
    ReportProgress(progress, RowProgress(y, h));
  }
  bitmap.AssignImage(bw);
}

}  // namespace

void ConvertToBWOrdered(TIEBitmap& bitmap, const TIEProgressFn& progress) {
  if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) return;
  ToBitmap1(
      bitmap,
      [](TRGB c, int x, int y) {
        // Near-white gets level 64, above every matrix entry, so it is always white; otherwise
        // gray shifted right by two gives level L, which is white on the L cells whose entry is
        // below L, so level 0 stays black.
        const int level = (c.r > 250 && c.g > 250 && c.b > 250) ? 64 : GrayOf(c) >> 2;
        return level > kOrderedMatrix[x & 7][y & 7];
      },
      progress);
}

void ConvertToBWThreshold(TIEBitmap& bitmap, int Threshold, const TIEProgressFn& progress) {
  if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  if (Threshold == -1 && w > 0 && h > 0) {
    int64_t sums[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y) {
      const TRGB* row = reinterpret_cast<const TRGB*>(bitmap.Scanline(y));
      int64_t rowSums[3] = {0, 0, 0};
      for (int x = 0; x < w; ++x) {
        rowSums[0] += row[x].r;
        rowSums[1] += row[x].g;
        rowSums[2] += row[x].b;
      }
      // Each row's sums are divided by w before they are added, so the threshold is the gray of
      // the mean of truncated row means.
      for (int c = 0; c < 3; ++c) sums[c] += rowSums[c] / w;
    }
    Threshold = GrayOf(int(sums[0] / h), int(sums[1] / h), int(sums[2] / h));
  }
  ToBitmap1(
      bitmap, [Threshold](TRGB c, int, int) { return GrayOf(c) >= Threshold; }, progress);
}

}  // namespace murolux
