/*
 * Checks that MakePosterPreview gives the same pixels as the full conversion, which runs
 * StartConversion on a TImageProc attached to a TLayerStack and then flattens the stack with
 * FlattenOntoWhite. At full size the two must match byte for byte. When the photo is larger than
 * the box, the preview must equal a conversion of ReduceForPreview's copy with the smoothing
 * scaled by the same factor. A cancel callback that says stop, or an empty source, must make the
 * call return false.
 */
#include "proc/PosterPreview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "ProcTestImages.h"
#include "image/TIEBitmap.h"
#include "layers/Flatten.h"
#include "layers/TLayerStack.h"
#include "proc/TImageProc.h"

namespace murolux {
namespace {

// Compares only three bytes per pixel, so it is meant for 24-bit images of matching format.
bool SameImage(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Scanline(y), b.Scanline(y), size_t(a.Width()) * 3) != 0) return false;
  return true;
}

// The fixed seed 11 makes every call build the same photo, so the preview and the reference start
// from equal pixels.
std::unique_ptr<TIEBitmap> Photo(int w, int h) {
  auto photo = std::make_unique<TIEBitmap>(w, h, TIEPixelFormat::ie24RGB);
  testing::FillPhotoLike(*photo, 11);
  return photo;
}

// Where no reduction is needed the preview is the conversion's own flattened result.
TEST(PosterPreview, AtFullSizeEqualsTheConversionFlattened) {
  const auto photoKept = Photo(64, 48);
  const TIEBitmap& photo = *photoKept;
  // Four option sets vary the colour count, the smoothing, the third field and the flag, so each
  // combination is compared against the conversion.
  for (const TPosterOptions options : {TPosterOptions{3, 0, 0, false}, TPosterOptions{7, 5, 0, true},
                                       TPosterOptions{16, 16, 200, false}, TPosterOptions{5, 2, 255, true}}) {
    TLayerStack view;
    TImageProc proc(view);
    view.IEBitmap()->Assign(photo);
    proc.SetAutoUndo(false);
    StartConversion(proc, options);
    TIEBitmap expected, preview;
    ASSERT_TRUE(FlattenOntoWhite(view, expected));
    // The box of 64 x 48 equals the photo's size, so no reduction happens and the preview must be
    // the conversion itself.
    ASSERT_TRUE(MakePosterPreview(photo, 64, 48, options, preview));
    EXPECT_TRUE(SameImage(preview, expected)) << options.Colours << " colours, smoothing " << options.Smoothing;
  }
}

TEST(PosterPreview, ReducesToTheBoxAndScalesTheSmoothing) {
  const auto photoKept = Photo(400, 300);
  const TIEBitmap& photo = *photoKept;
  TIEBitmap preview;
  // A 400 x 300 photo fits the 100 x 100 box at a quarter scale, set by the width, so the height
  // becomes 300 / 4 = 75.
  ASSERT_TRUE(MakePosterPreview(photo, 100, 100, TPosterOptions{4, 8, 0, false}, preview));
  EXPECT_EQ(preview.Width(), 100);
  EXPECT_EQ(preview.Height(), 75);
  std::set<uint32_t> colours;
  for (int y = 0; y < preview.Height(); ++y)
    for (int x = 0; x < preview.Width(); ++x) colours.insert(TRGB2TColor(preview.Pixel24(x, y)));
  // With 4 colours requested, the reduced preview may hold at most 4 distinct colours.
  EXPECT_LE(colours.size(), 4u);

  // The same as converting the reduced copy with the radius a quarter as large.
  TIEBitmap reduced, expected;
  ReduceForPreview(photo, 100, 100, reduced);
  TLayerStack view;
  TImageProc proc(view);
  view.IEBitmap()->Assign(reduced);
  proc.SetAutoUndo(false);
  // Smoothing 8 scaled by 100 / 400 gives 2, the radius the preview must have used.
  StartConversion(proc, TPosterOptions{4, 2, 0, false});
  ASSERT_TRUE(FlattenOntoWhite(view, expected));
  EXPECT_TRUE(SameImage(preview, expected));
}

TEST(PosterPreview, CancelledOrEmptyGivesNothing) {
  const auto photoKept = Photo(64, 48);
  const TIEBitmap& photo = *photoKept;
  TIEBitmap preview;
  int asked = 0;
  EXPECT_FALSE(
      MakePosterPreview(photo, 64, 48, TPosterOptions{5, 3, 0, true}, preview, [&] { return ++asked >= 2; }));
  EXPECT_EQ(asked, 2);  // stopped at the second step, not at the end
  // An empty source bitmap with default options yields false.
  EXPECT_FALSE(MakePosterPreview(TIEBitmap(), 64, 48, TPosterOptions{}, preview));
}

}  // namespace
}  // namespace murolux
