/*
 * Exercises TIEMask, a selection mask of 1 or 8 bits per pixel, through its pixel access, its
 * bounding box (X1 to Y2) and Full flag, its whole-mask operations, copies between bitmaps gated
 * by the mask, and the TIEBitmap methods that exchange data with a mask. Most tests allocate a
 * mask with AllocateBits, change it with SetPixel, Fill, DrawPolygon or a similar call, then
 * compare GetPixel values and the box read through BoxOf. The box and the Full flag are kept apart
 * from the pixels: Fill leaves the box as it was, and the tests call SyncRect or SyncFull before
 * relying on either, so the order of calls matters when reading the assertions.
 */
#include "image/TIEMask.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/TIEBitmap.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

// Plain copy of a mask's inclusive box, so a whole box can be checked with one EXPECT_EQ; the
// defaulted operator== compares all four corners.
struct Box {
  int x1, y1, x2, y2;
  friend bool operator==(const Box&, const Box&) = default;
};
// Reads X1, Y1, X2, Y2 in the same order as the fields of Box.
Box BoxOf(const TIEMask& m) { return {m.X1(), m.Y1(), m.X2(), m.Y2()}; }

// Only a nonzero write inside the 10 x 10 mask widens the box. Writes at (-1,0), (10,0) and (0,10)
// fall outside, and a 0 at (8,8) selects nothing, so the box stays the single pixel (3,4) until
// (6,1) stretches it to x 3..6, y 1..4.
TEST(TIEMask, BoundingBoxGrowsOnlyWithSelectedPixelsInside) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(10, 10, 8));
  EXPECT_TRUE(m.IsEmpty());
  m.SetPixel(3, 4, 255);
  EXPECT_EQ(BoxOf(m), (Box{3, 4, 3, 4}));
  m.SetPixel(-1, 0, 255);
  m.SetPixel(10, 0, 255);
  m.SetPixel(0, 10, 255);
  m.SetPixel(8, 8, 0);
  EXPECT_EQ(BoxOf(m), (Box{3, 4, 3, 4}));
  EXPECT_EQ(m.GetPixel(-1, 0), 0);
  EXPECT_EQ(m.GetPixel(10, 0), 0);
  m.SetPixel(6, 1, 100);
  EXPECT_EQ(BoxOf(m), (Box{3, 1, 6, 4}));
  EXPECT_EQ(m.GetPixel(6, 1), 100);

  // Empty clears both the pixels and the box, so (3,4) reads 0 again.
  m.Empty();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetPixel(3, 4), 0);
}

// Fill marks the mask full but leaves the box empty until SyncRect rebuilds it from the pixels.
// Full holds only for the maximum value, so 254 at one pixel clears it, and SyncFull must run to
// set it again after 255 is restored.
TEST(TIEMask, FillSetsFullButNotTheBox) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(10, 6, 8));
  m.Fill(255);
  EXPECT_TRUE(m.Full());
  EXPECT_TRUE(m.IsEmpty());
  m.SyncRect();
  EXPECT_EQ(BoxOf(m), (Box{0, 0, 9, 5}));
  m.SetPixel(2, 2, 254);  // below the maximum: no longer known full
  EXPECT_FALSE(m.Full());
  m.SetPixel(2, 2, 255);
  m.SyncFull();
  EXPECT_TRUE(m.Full());

  // A 1-bit mask filled with 0 is not full.
  TIEMask bits;
  ASSERT_TRUE(bits.AllocateBits(10, 6, 1));
  bits.Fill(0);
  EXPECT_FALSE(bits.Full());
}

// A 16-pixel row of bits needs 2 bytes, yet Rowlen reports 4, so rows are padded to 4 bytes. Any
// nonzero value sets the bit, as 5 at (8,0) shows, and GetPixel returns the bit's mask within its
// byte: 128 for x 0 and 8, 1 for x 7. IsPointInside is true only where the bit is set.
TEST(TIEMask, OneBitValuesAreTheBitMasksStoredBottomUp) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(16, 3, 1));
  EXPECT_EQ(m.Rowlen(), 4);
  m.SetPixel(0, 0, 1);
  m.SetPixel(7, 0, 1);
  m.SetPixel(8, 0, 5);
  EXPECT_EQ(m.GetPixel(0, 0), 128);
  EXPECT_EQ(m.GetPixel(7, 0), 1);
  EXPECT_EQ(m.GetPixel(8, 0), 128);
  EXPECT_TRUE(m.IsPointInside(7, 0));
  EXPECT_FALSE(m.IsPointInside(6, 0));
  // Row 0 (the top row) is the last row of the bits.
  EXPECT_EQ(m.Bits()[2 * m.Rowlen()], 0x81);
  // With 3 rows, byte 0 starts row y 2, the bottom row, which nothing touched; 0x81 above is the
  // bits of x 0 and x 7.
  EXPECT_EQ(m.Bits()[0], 0);
  m.SetPixel(7, 0, 0);
  EXPECT_EQ(m.GetPixel(7, 0), 0);
}

// Zero width, a depth of 4 and a size too large to allocate all fail, leaving Width 0 and null
// Bits; with no bits, SetPixel does nothing and GetPixel returns 0.
TEST(TIEMask, RejectsSizesAndDepthsItCannotHold) {
  TIEMask m;
  EXPECT_FALSE(m.AllocateBits(0, 5, 8));
  EXPECT_FALSE(m.AllocateBits(5, 5, 4));
  EXPECT_FALSE(m.AllocateBits(1 << 20, 1 << 20, 8));
  EXPECT_EQ(m.Width(), 0);
  EXPECT_EQ(m.Bits(), nullptr);
  m.SetPixel(0, 0, 255);  // no bits: ignored
  EXPECT_EQ(m.GetPixel(0, 0), 0);
}

// After SyncRect the box is the whole 4 x 4 mask. Intersect clears every pixel outside the
// inclusive rectangle (0,0)-(1,1), shrinks the box to it and drops the Full flag.
TEST(TIEMask, IntersectKeepsTheRectangleAndResyncs) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(4, 4, 8));
  m.Fill(255);
  m.SyncRect();
  m.Intersect(0, 0, 1, 1);
  EXPECT_EQ(BoxOf(m), (Box{0, 0, 1, 1}));
  EXPECT_FALSE(m.Full());
  EXPECT_EQ(m.GetPixel(1, 1), 255);
  EXPECT_EQ(m.GetPixel(2, 0), 0);
  EXPECT_EQ(m.GetPixel(0, 3), 0);
}

// Negative on an empty mask changes nothing. With a 3 x 3 block of 40 selected, Negative(200)
// clears the selected pixels and sets the others to 200, so only column 3 remains and the box
// becomes x 3..3, y 0..2.
TEST(TIEMask, NegativeSwapsSelectionAndRebuildsTheBox) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(4, 3, 8));
  m.Negative(255);  // empty mask: nothing happens
  EXPECT_EQ(m.GetPixel(0, 0), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) m.SetPixel(x, y, 40);
  m.Negative(200);
  EXPECT_EQ(m.GetPixel(1, 1), 0);
  EXPECT_EQ(m.GetPixel(3, 2), 200);
  EXPECT_EQ(BoxOf(m), (Box{3, 0, 3, 2}));
}

// A 3 x 3 alpha of 50 with a 0 at (2,2), placed at (-1,-1), overlaps only mask pixels (0,0)-(1,1).
// Alpha (1,1) lands on (0,0), giving 50, and alpha (2,2) lands on (1,1), giving 0, while the rest
// of the mask keeps 200.
TEST(TIEMask, CombineWithAlphaIsClippedOnEverySide) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(4, 4, 8));
  m.Fill(200);
  m.SyncRect();
  TIEBitmap alpha(3, 3, ie8g);
  alpha.Fill(50);
  alpha.SetPixel8(2, 2, 0);
  m.CombineWithAlpha(alpha, -1, -1, true);  // covers mask (0,0)-(1,1)
  EXPECT_EQ(m.GetPixel(0, 0), 50);
  EXPECT_EQ(m.GetPixel(1, 1), 0);
  EXPECT_EQ(m.GetPixel(2, 2), 200);
  EXPECT_EQ(m.GetPixel(3, 0), 200);

  // On a 1-bit mask at offset (1,1), the zero alpha pixel clears bit (3,3), so Full turns false;
  // the box afterwards covers the whole mask.
  TIEMask bits;
  ASSERT_TRUE(bits.AllocateBits(4, 4, 1));
  bits.Fill(255);
  bits.CombineWithAlpha(alpha, 1, 1, true);  // alpha (2,2) lands on (3,3)
  EXPECT_NE(bits.GetPixel(2, 2), 0);
  EXPECT_EQ(bits.GetPixel(3, 3), 0);
  EXPECT_FALSE(bits.Full());
  EXPECT_EQ(BoxOf(bits), (Box{0, 0, 3, 3}));

  TIEBitmap gray24(2, 2, ie24RGB);
  gray24.Fill(0);
  bits.CombineWithAlpha(gray24, 0, 0, true);  // not an alpha format: unchanged
  EXPECT_NE(bits.GetPixel(0, 0), 0);
}

// A mask 3 pixels wide has padding bits in each row that Fill(255) also sets. After Resize to 12 x
// 3, only the old 3 x 2 pixels stay selected, the new columns from 3 on and the new row 2 read 0,
// and the box is x 0..2, y 0..1.
TEST(TIEMask, ResizeDoesNotTurnRowPaddingIntoSelection) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(3, 2, 1));
  m.Fill(255);  // also sets the padding bits of each row
  m.SyncRect();
  ASSERT_TRUE(m.Resize(12, 3));
  EXPECT_NE(m.GetPixel(2, 1), 0);
  EXPECT_EQ(m.GetPixel(3, 0), 0);
  EXPECT_EQ(m.GetPixel(8, 0), 0);
  EXPECT_EQ(m.GetPixel(0, 2), 0);
  EXPECT_FALSE(m.Full());
  EXPECT_EQ(BoxOf(m), (Box{0, 0, 2, 1}));

  // An 8-bit mask grows the same way, keeping old values and leaving the new columns at 0. A
  // resize to zero width fails and keeps the previous width of 5.
  TIEMask bytes;
  ASSERT_TRUE(bytes.AllocateBits(2, 2, 8));
  bytes.Fill(255);
  ASSERT_TRUE(bytes.Resize(5, 2));
  EXPECT_EQ(bytes.GetPixel(1, 0), 255);
  EXPECT_EQ(bytes.GetPixel(2, 0), 0);
  EXPECT_FALSE(bytes.Resize(0, 2));
  EXPECT_EQ(bytes.Width(), 5);
}

// Each value is 10 * y + x + 1, so a value names its source pixel. The half mask holds 1, 3 and
// 23, the values of source (0,0), (2,0) and (2,2), that is source = 2 * target with no averaging,
// and its box is its whole 2 x 2 area. A zero target width gives a mask of width 0 rather than a
// null pointer.
TEST(TIEMask, ResampledMaskPicksNearestValuesAndScalesTheBox) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(4, 4, 8));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) m.SetPixel(x, y, 10 * y + x + 1);
  auto half = m.CreateResampledMask(2, 2);
  ASSERT_EQ(half->Width(), 2);
  EXPECT_EQ(half->GetPixel(0, 0), 1);
  EXPECT_EQ(half->GetPixel(1, 0), 3);
  EXPECT_EQ(half->GetPixel(1, 1), 23);
  EXPECT_EQ(BoxOf(*half), (Box{0, 0, 1, 1}));
  EXPECT_EQ(m.CreateResampledMask(0, 3)->Width(), 0);
}

// Two squares split by kPolygonSeparator are filled separately. The fill leaves out the right and
// bottom edges: (2,2)-(6,6) covers x 2..5, y 2..5, and the second square covers x 8..10, y 8..9,
// while (7,7) between them stays clear. The box ends at 10, 9, the last filled pixels, not at the
// vertices 11, 10.
TEST(TIEMask, DrawPolygonFillsEachPolygonAndBoxesTheVertices) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(12, 12, 8));
  const std::vector<TPoint> poly = {{2, 2}, {6, 2},  {6, 6},   {2, 6}, {TIEMask::kPolygonSeparator, 0},
                                    {8, 8}, {11, 8}, {11, 10}, {8, 10}};
  m.DrawPolygon(255, poly);
  EXPECT_EQ(m.GetPixel(2, 2), 255);
  EXPECT_EQ(m.GetPixel(5, 5), 255);
  EXPECT_EQ(m.GetPixel(6, 5), 0);
  EXPECT_EQ(m.GetPixel(5, 6), 0);
  EXPECT_EQ(m.GetPixel(1, 2), 0);
  EXPECT_EQ(m.GetPixel(10, 9), 255);
  EXPECT_EQ(m.GetPixel(7, 7), 0);
  EXPECT_EQ(BoxOf(m), (Box{2, 2, 10, 9}));

  TIEMask clipped;  // vertices far outside stay clipped into the mask
  ASSERT_TRUE(clipped.AllocateBits(4, 4, 8));
  // A square from -100 to 100 covers the whole 4 x 4 mask, so the mask reports Full and its box is
  // 0..3.
  const std::vector<TPoint> big = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
  clipped.DrawPolygon(255, big);
  EXPECT_TRUE(clipped.Full());
  EXPECT_EQ(BoxOf(clipped), (Box{0, 0, 3, 3}));

  // A slanted edge drawn upwards: (3, 0)-(0, 4) crosses row y at x = 3 - 0.75 y,
  // and the span ends at the floor of that.
  TIEMask slanted;
  ASSERT_TRUE(slanted.AllocateBits(4, 4, 8));
  const std::vector<TPoint> triangle = {{0, 0}, {0, 4}, {3, 0}};
  slanted.DrawPolygon(255, triangle);
  // At y 0, 1, 2, 3 the edge lies at x 3, 2.25, 1.5, 0.75, whose floors 3, 2, 1, 0 are the counts
  // of selected pixels in those rows.
  const int selectedInRow[4] = {3, 2, 1, 0};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(slanted.GetPixel(x, y), x < selectedInRow[y] ? 255 : 0) << x << "," << y;

  // Edges spanning the whole coordinate range: the lower-left half of the
  // diagonal through (0, 0), so pixel (x, y) is selected exactly when x < y.
  TIEMask extreme;
  ASSERT_TRUE(extreme.AllocateBits(4, 4, 8));
  // Vertices at both ends of the int range make coordinate differences near 2^32, beyond what an
  // int holds; the expected pattern is still the one the diagonal x = y gives.
  const std::vector<TPoint> wide = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  extreme.DrawPolygon(255, wide);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(extreme.GetPixel(x, y), x < y ? 255 : 0) << x << "," << y;
}

// The box is (1,1)-(2,2) in a 6 x 6 mask. With false, a move of 10 to the right is cut to 3 so
// that x2 ends on column 5, and oy = -1 is kept since y1 1 can reach 0. Both pixels move and their
// old places clear.
TEST(TIEMask, TranslateBitmapKeepsOrCutsTheBox) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(6, 6, 8));
  m.SetPixel(1, 1, 255);
  m.SetPixel(2, 2, 100);
  int ox = 10, oy = -1;
  m.TranslateBitmap(ox, oy, false);
  EXPECT_EQ(ox, 3);  // reduced so the box stays inside
  EXPECT_EQ(oy, -1);
  EXPECT_EQ(m.GetPixel(4, 0), 255);
  EXPECT_EQ(m.GetPixel(5, 1), 100);
  EXPECT_EQ(m.GetPixel(1, 1), 0);
  EXPECT_EQ(BoxOf(m), (Box{4, 0, 5, 1}));

  // With true, the shift of 1 is applied as given: the 255 at (4,0) moves to (5,0), the 100 at
  // (5,1) leaves the mask, and the box is shifted and clipped to x 5..5 while keeping y 0..1.
  ox = 1;
  oy = 0;
  m.TranslateBitmap(ox, oy, true);
  EXPECT_EQ(m.GetPixel(5, 0), 255);
  EXPECT_EQ(m.GetPixel(4, 0), 0);
  EXPECT_EQ(BoxOf(m), (Box{5, 0, 5, 1}));
}

// --- copying through the mask ---

TEST(TIEMaskCopy, EightBitMaskMixesWithFloor) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(4, 1, 8));
  // Over src 200 and dst 100, the levels 128, 0, 255, 1 give 150, 100, 199, 100, which is dst +
  // floor((src - dst) * m / 256): m 128 gives 100 + 50, and m 255 gives 100 + floor(99.6) = 199.
  const int levels[4] = {128, 0, 255, 1};
  for (int x = 0; x < 4; ++x) m.SetPixel(x, 0, levels[x]);

  TIEBitmap src(4, 1, ie8g), dst(4, 1, ie8g);
  src.Fill(200);
  dst.Fill(100);
  m.CopyIEBitmap(dst, src, false, false, false);
  EXPECT_EQ(dst.Pixel8(0, 0), 150);
  EXPECT_EQ(dst.Pixel8(1, 0), 100);
  EXPECT_EQ(dst.Pixel8(2, 0), 199);
  EXPECT_EQ(dst.Pixel8(3, 0), 100);

  // Source below destination: the floor moves a step even for m = 1.
  TIEBitmap src24(4, 1, ie24RGB), dst24(4, 1, ie24RGB);
  // RGBToColor takes red first, but TRGB lists blue, green, red, so red is the last member: 200 +
  // floor(-100 * 128 / 256) = 150 at x 0, and 200 + floor(-100 / 256) = 199 at x 3.
  src24.Fill(double(RGBToColor(100, 0, 255)));
  dst24.Fill(double(RGBToColor(200, 0, 255)));
  m.CopyIEBitmap(dst24, src24, false, false, false);
  EXPECT_EQ(dst24.Pixel24(0, 0), (TRGB{255, 0, 150}));
  EXPECT_EQ(dst24.Pixel24(1, 0), (TRGB{255, 0, 200}));
  EXPECT_EQ(dst24.Pixel24(3, 0), (TRGB{255, 0, 199}));
  // Copying through the mask adds no alpha channel to the destination.
  EXPECT_FALSE(dst24.HasAlphaChannel());
}

// Through a 1-bit mask each selected pixel takes the source value unchanged (0x1234 in 16-bit
// grey) and each unselected one keeps 7; a destination of a different pixel format stays as it
// was.
TEST(TIEMaskCopy, OneBitMaskCopiesSelectedPixelsOfSameFormatOnly) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(3, 2, 1));
  m.SetPixel(0, 0, 1);
  m.SetPixel(2, 1, 1);
  TIEBitmap src(3, 2, ie16g), dst(3, 2, ie16g);
  src.Fill(0x1234);
  dst.Fill(7);
  m.CopyIEBitmap(dst, src, false, false, false);
  EXPECT_EQ(dst.Pixel16(0, 0), 0x1234);
  EXPECT_EQ(dst.Pixel16(1, 0), 7);
  EXPECT_EQ(dst.Pixel16(2, 1), 0x1234);

  TIEBitmap other(3, 2, ie8g);
  other.Fill(9);
  m.CopyIEBitmap(other, src, false, false, false);  // formats differ
  EXPECT_EQ(other.Pixel8(0, 0), 9);
}

// A box at (5,5)-(7,7) and bitmaps far smaller than it claims: nothing may be
// read or written outside the bitmaps.
TEST(TIEMaskCopy, RangeIsClippedToMaskSourceAndDest) {
  // Fill(255) with no SyncRect leaves the box to be set by hand below, here x -3..20, y 5..7,
  // wider than the mask.
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(8, 8, 8));
  m.Fill(255);
  m.SetX1(-3);  // a box set by hand beyond the mask
  m.SetY1(5);
  m.SetX2(20);
  m.SetY2(7);

  TIEBitmap src(8, 8, ie8g), dst(2, 2, ie8g);
  src.Fill(77);
  dst.Fill(1);
  m.CopyIEBitmap(dst, src, false, false, true);  // dst lies wholly outside the box rows
  EXPECT_EQ(dst.Pixel8(1, 1), 1);

  TIEBitmap boxSrc(2, 2, ie8g), full(8, 8, ie8g);
  boxSrc.Fill(77);
  full.Fill(1);
  m.SetX1(5);
  // With x1 back at 5 the box is x 5..20, y 5..7, and with the fourth argument true the source is
  // laid at the box origin, so boxSrc (0,0) meets full (5,5). Only the 2 x 2 source area is
  // copied, where 1 + floor(76 * 255 / 256) = 76; column 7, row 7 and column 4 stay 1.
  m.CopyIEBitmap(full, boxSrc, false, true, false);  // box is 3 wide, source 2
  EXPECT_EQ(full.Pixel8(5, 5), 76);
  EXPECT_EQ(full.Pixel8(6, 6), 76);
  EXPECT_EQ(full.Pixel8(7, 5), 1);
  EXPECT_EQ(full.Pixel8(5, 7), 1);
  EXPECT_EQ(full.Pixel8(4, 5), 1);
}

// The mask holds 100 at x 1 and 255 at x 2, and SetX1(0) widens the range to x 0..2 over a zero
// pixel. With the last flag true, alpha in the range becomes the smaller of source alpha and mask
// value: 0, 100 and 180, while x 3 keeps 33 and the channel is no longer Full.
TEST(TIEMaskCopy, AlphaFollowsTheMaskWithinTheRange) {
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(4, 1, 8));
  m.SetPixel(1, 0, 100);
  m.SetPixel(2, 0, 255);
  m.SetX1(0);  // range 0..2, with a zero at column 0
  TIEBitmap src(4, 1, ie8g), dst(4, 1, ie8g);
  src.Fill(0);
  dst.Fill(0);
  src.SetAlphaPixel(2, 0, 180);
  dst.AlphaChannel()->Fill(33);
  m.CopyIEBitmap(dst, src, false, false, true);
  EXPECT_EQ(dst.AlphaPixel(0, 0), 0);
  EXPECT_EQ(dst.AlphaPixel(1, 0), 100);  // min(255, 100)
  EXPECT_EQ(dst.AlphaPixel(2, 0), 180);  // min(180, 255)
  EXPECT_EQ(dst.AlphaPixel(3, 0), 33);   // outside the range
  EXPECT_FALSE(dst.AlphaChannel()->Full());
}

// --- bitmap side ---

TEST(TIEBitmapMask, ExchangeWithAMask) {
  TIEBitmap rgb(2, 1, ie24RGB);
  rgb.SetPixel24(0, 0, TRGB{255, 255, 255});
  rgb.SetPixel24(1, 0, TRGB{0, 0, 200});  // gray (200 * 21) / 100 = 42
  TIEMask m;
  rgb.CopyToTIEMask(m);
  // A grey level lands as value * 63 / 255: white gives 63, and the blue pixel's grey of 42 gives
  // 10 after truncation. The copy sets neither the box nor Full.
  ASSERT_EQ(m.BitsPerPixel(), 8);
  EXPECT_EQ(m.GetPixel(0, 0), 63);
  EXPECT_EQ(m.GetPixel(1, 0), 10);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.Full());

  // A 1-bit bitmap gives a 1-bit mask of the same bits, read as bit masks (128 at x 8, the first
  // pixel of the second byte), and CopyFromTIEMask turns that mask back into an ie1g bitmap.
  TIEBitmap bits(9, 2, ie1g);
  bits.Fill(0);
  bits.SetPixelBit(8, 1, true);
  bits.CopyToTIEMask(m);
  ASSERT_EQ(m.BitsPerPixel(), 1);
  EXPECT_EQ(m.GetPixel(8, 1), 128);
  EXPECT_EQ(m.GetPixel(7, 1), 0);

  TIEBitmap back;
  back.CopyFromTIEMask(&m);
  EXPECT_EQ(back.PixelFormat(), ie1g);
  EXPECT_TRUE(back.PixelBit(8, 1));
  EXPECT_FALSE(back.PixelBit(0, 0));

  // With a null mask, CopyFromTIEMask fills the bitmap with 255, and the bitmap then reports Full.
  TIEBitmap alpha(3, 3, ie8g);
  alpha.Fill(0);
  alpha.CopyFromTIEMask(nullptr);
  EXPECT_EQ(alpha.Pixel8(2, 2), 255);
  EXPECT_TRUE(alpha.Full());
}

// Each pixel is 10 * y + x. The mask selects (2,1) at 255 and (4,3) at 128, so its box is x 2..4,
// y 1..3. CopyWithMask1 copies that 3 x 3 box out with the mask as alpha: part (0,0) is image
// (2,1) = 12, and part (2,2) is image (4,3) = 34.
TEST(TIEBitmapMask, CopyWithMaskOutAndBack) {
  TIEBitmap image(6, 5, ie8g);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) image.SetPixel8(x, y, uint8_t(10 * y + x));
  TIEMask m;
  ASSERT_TRUE(m.AllocateBits(6, 5, 8));
  m.SetPixel(2, 1, 255);
  m.SetPixel(4, 3, 128);

  TIEBitmap part;
  image.CopyWithMask1(part, m);
  ASSERT_EQ(part.Width(), 3);
  ASSERT_EQ(part.Height(), 3);
  EXPECT_EQ(part.Pixel8(0, 0), 12);
  EXPECT_EQ(part.Pixel8(2, 2), 34);
  EXPECT_EQ(part.AlphaPixel(0, 0), 255);
  EXPECT_EQ(part.AlphaPixel(2, 2), 128);
  EXPECT_EQ(part.AlphaPixel(1, 1), 0);

  // Given a colour, unselected pixels take it (9 at (1,0)), and selected ones mix from it toward
  // the image: 9 + floor(3 * 255 / 256) = 11.
  TIEBitmap filled;
  image.CopyWithMask1(filled, m, RGBToColor(9, 0, 0));
  EXPECT_EQ(filled.Pixel8(1, 0), 9);
  EXPECT_EQ(filled.Pixel8(0, 0), 11);  // 9 mixed toward 12 at 255

  // CopyWithMask2 mixes part (200, alpha 0) back into image within the box: 12 + floor(188 * 255 /
  // 256) = 199 at (2,1), and unselected (3,2) stays 23. The alpha the image gains mixes the same
  // way from 255 toward 0: 255 + floor(-255 * 255 / 256) = 0 and 255 + floor(-255 * 128 / 256) =
  // 127, with 255 outside the box.
  part.Fill(200);
  part.AlphaChannel()->Fill(0);
  part.CopyWithMask2(image, m);
  EXPECT_EQ(image.Pixel8(2, 1), 199);
  EXPECT_EQ(image.Pixel8(4, 3), 34 + (166 * 128 >> 8));
  EXPECT_EQ(image.Pixel8(3, 2), 23);  // not selected
  ASSERT_TRUE(image.HasAlphaChannel());
  EXPECT_EQ(image.AlphaPixel(2, 1), 0);  // 255 mixed toward 0 at 255: the floor reaches 0
  EXPECT_EQ(image.AlphaPixel(4, 3), 127);
  EXPECT_EQ(image.AlphaPixel(0, 0), 255);

  // With nothing selected the box is empty, and CopyWithMask1 leaves the destination as it was,
  // still 1 pixel wide.
  TIEMask empty;
  ASSERT_TRUE(empty.AllocateBits(6, 5, 8));
  TIEBitmap untouched(1, 1, ie8g);
  image.CopyWithMask1(untouched, empty);
  EXPECT_EQ(untouched.Width(), 1);
}

}  // namespace
}  // namespace murolux
