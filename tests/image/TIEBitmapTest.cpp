/*
 * Checks TIEBitmap from allocation to pixel access: row length by format and alignment, how a
 * store is placed (contiguous memory, fragments, file or platform bitmap) and moved, filling and
 * reading pixels, copying, assigning and resizing with the alpha channel kept the same size as the
 * image, and wrapping caller memory. Tests that change the module-wide settings hold a
 * SettingsGuard, so the next test sees the old values again. Pixel and size checks read values
 * back through the public accessors, so each expectation depends only on what the bitmap reports.
 */
#include "image/TIEBitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/Limits.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

// Forces the module settings for one test and restores them after.
class SettingsGuard {
 public:
  // Copies the global settings on construction and writes them back on destruction.
  SettingsGuard() : fSaved(IEGlobalSettings()) {}
  ~SettingsGuard() { IEGlobalSettings() = fSaved; }

 private:
  TIEImageSettings fSaved;
};

TEST(TIEBitmapGeometry, RowLenFollowsFormatAndAlignment) {
  struct Case {
    int width;
    TIEPixelFormat format;
    int alignment;
    int rowLen;
  } cases[] = {
      {1, ie1g, 32, 4},     {33, ie1g, 32, 8},   {3, ie24RGB, 32, 12},  {3, ie24RGB, 8, 9},
      {5, ie48RGB, 32, 32}, {5, ie48RGB, 8, 30}, {3, ie8g, 16, 4},      {9, ie1g, 8, 2},
      {7, ie32RGB, 32, 28}, {2, ie16g, 32, 4},   {3, ieCIELab, 32, 12},
  };
  for (const Case& c : cases) {
    TIEBitmap b;
    b.SetBitAlignment(c.alignment);
    ASSERT_TRUE(b.Allocate(c.width, 2, c.format));
    EXPECT_EQ(b.RowLen(), c.rowLen) << c.width << " " << PixelFormatName(c.format) << " " << c.alignment;
    EXPECT_EQ(b.BitCount(), BitsPerPixelOf(c.format));
  }
}

TEST(TIEBitmapGeometry, InvalidSizesFailAndLeaveAnEmptyImage) {
  // Zero and negative sides fail, and so do the last two, although both their sides are positive.
  const int sizes[][2] = {{0, 10}, {10, 0}, {-1, 5}, {1 << 16, 1 << 15}, {INT32_MAX, 1}};
  for (const auto& s : sizes) {
    TIEBitmap b;
    EXPECT_FALSE(b.Allocate(s[0], s[1], ie24RGB)) << s[0] << "x" << s[1];
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
  }
  TIEBitmap null;
  // ienull cannot be allocated even with a valid size.
  EXPECT_FALSE(null.Allocate(4, 4, ienull));
}

TEST(TIEBitmapGeometry, CheckedRowLenRefusesOverflow) {
  // 2^40 pixels at 48 bits is refused, as is alignment 0; kMaxImagePixels one-byte pixels need no
  // padding at 32 bits.
  EXPECT_FALSE(CheckedRowLen(int64_t(1) << 40, 48, 32));
  EXPECT_FALSE(CheckedRowLen(1, 24, 0));
  EXPECT_EQ(*CheckedRowLen(kMaxImagePixels, 8, 32), kMaxImagePixels);
}

TEST(TIEBitmapGeometry, NewPixelsAndPaletteAreZero) {
  // A new ie8p image has 256 zeroed palette entries and all pixels zero.
  TIEBitmap b(7, 5, ie8p);
  ASSERT_EQ(b.PaletteLength(), 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(b.Palette(i), TRGB{});
  EXPECT_TRUE(b.IsAllBlack());
}

TEST(TIEBitmapGeometry, SizeSetOnAnEmptyImageWaitsForAFormat) {
  TIEBitmap b;
  // Width and height given with no format are held and only take effect once SetPixelFormat
  // creates a store.
  b.SetWidth(10);
  b.SetHeight(4);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Width(), 0);  // no size is reported without a store
  b.SetPixelFormat(ie24RGB);
  EXPECT_EQ(b.Width(), 10);
  EXPECT_EQ(b.Height(), 4);
  EXPECT_FALSE(b.IsEmpty());
}

// Writes a distinct byte pattern per row so row order and contents can be checked.
void MarkRows(TIEBitmap& b) {
  // The whole row, padding included, holds y + 1, so row 0 reads 1.
  for (int y = 0; y < b.Height(); ++y) std::memset(b.Scanline(y), y + 1, size_t(b.RowLen()));
}
void ExpectMarkedRows(const TIEBitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < b.RowLen(); ++i) ASSERT_EQ(b.Scanline(y)[i], y + 1) << "row " << y;
}

TEST(TIEBitmapStore, ContiguousMemoryIsBottomUpAndAligned) {
  TIEBitmap b;
  b.SetLocation(TIELocation::ieMemory);
  ASSERT_TRUE(b.Allocate(3, 4, ie24RGB));
  EXPECT_EQ(b.Location(), TIELocation::ieMemory);
  // In contiguous memory the bottom row starts the block, which is 64-byte aligned.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Scanline(3)) % 64, 0u);
  // Row 0 (top) is the last RowLen bytes of the block.
  EXPECT_EQ(b.Scanline(0), b.Scanline(3) + 3 * b.RowLen());
  MarkRows(b);
  // Changing the origin moves rows in storage, so top-down rows become adjacent while Scanline
  // still shows each row's old contents.
  b.SetOrigin(TIEBitmapOrigin::ieboTOPLEFT);
  EXPECT_EQ(b.Scanline(1), b.Scanline(0) + b.RowLen());
  ExpectMarkedRows(b);  // the image seen through Scanline is unchanged
}

TEST(TIEBitmapStore, FileStoreUnderSmallMinFileSize) {
  TIEBitmap b;
  // 20 ie24RGB pixels make 60-byte rows, 360 bytes in all, which is over the 10-byte minimum, so a
  // file store is used although memory was asked for.
  b.SetMinFileSize(10);
  b.SetLocation(TIELocation::ieMemory);
  ASSERT_TRUE(b.Allocate(20, 6, ie24RGB));
  EXPECT_EQ(b.Location(), TIELocation::ieFile);
  EXPECT_EQ(b.Scanline(1), b.Scanline(0) + b.RowLen());  // top-down in a file
  MarkRows(b);
  // Rows handed out earlier stay valid while others are used.
  uint8_t* row2 = b.GetRow(2);
  b.Scanline(5)[0] = 99;
  EXPECT_EQ(row2[0], 3);
  b.FreeRow(2);
  // Row 5 gets its marked value back so the whole-image check below passes.
  b.Scanline(5)[0] = 6;
  ExpectMarkedRows(b);
  b.SetOrigin(TIEBitmapOrigin::ieboTOPLEFT);
  ExpectMarkedRows(b);
  // Copying a file-stored bitmap keeps every row.
  TIEBitmap copy(b);
  ExpectMarkedRows(copy);
}

TEST(TIEBitmapStore, LocationChosenBySizeAtTheThreshold) {
  // 4x4 ie8g: 16 bytes.
  struct Case {
    int64_t minFileSize;
    TIELocation asked, expected;
  } cases[] = {
      {16, TIELocation::ieMemory, TIELocation::ieMemory},
      {16, TIELocation::ieFile, TIELocation::ieFile},
      {15, TIELocation::ieMemory, TIELocation::ieFile},
      {17, TIELocation::ieFile, TIELocation::ieMemory},
  };
  for (const Case& c : cases) {
    TIEBitmap b;
    b.SetMinFileSize(c.minFileSize);
    b.SetLocation(c.asked);
    ASSERT_TRUE(b.Allocate(4, 4, ie8g));
    EXPECT_EQ(b.Location(), c.expected) << c.minFileSize;
  }
}

TEST(TIEBitmapStore, FragmentsWhenContiguousMemoryFails) {
  SettingsGuard guard;
  // 3000 bytes cannot fit a 1000-byte block, so the store is split into fragments that stay in
  // memory, three 300-byte rows to a fragment at most.
  IEGlobalSettings().MaxContiguousBlock = 1000;
  TIEBitmap b;
  b.SetLocation(TIELocation::ieMemory);
  ASSERT_TRUE(b.Allocate(100, 10, ie24RGB));  // 3000 bytes
  EXPECT_EQ(b.Location(), TIELocation::ieMemory);
  EXPECT_GT(b.FragmentsCount(), 0);
  EXPECT_EQ(b.Scanline(1), b.Scanline(0) + b.RowLen());
  MarkRows(b);
  ExpectMarkedRows(b);
  b.SetOrigin(TIEBitmapOrigin::ieboTOPLEFT);
  ExpectMarkedRows(b);
}

TEST(TIEBitmapStore, DiskWhenMemoryAndFragmentsFail) {
  SettingsGuard guard;
  // With a 16-byte limit not even one 300-byte row fits a fragment, so the store falls back to
  // disk.
  IEGlobalSettings().MaxContiguousBlock = 16;
  TIEBitmap b;
  b.SetLocation(TIELocation::ieMemory);
  ASSERT_TRUE(b.Allocate(100, 100, ie24RGB));
  EXPECT_EQ(b.Location(), TIELocation::ieFile);
  MarkRows(b);
  ExpectMarkedRows(b);

  // With the disk fallback off the same request fails and leaves the image empty.
  IEGlobalSettings().UseDiskOnMemoryFailure = false;
  TIEBitmap c;
  c.SetLocation(TIELocation::ieMemory);
  EXPECT_FALSE(c.Allocate(100, 100, ie24RGB));
  EXPECT_TRUE(c.IsEmpty());
}

TEST(TIEBitmapStore, PlatformBitmapStoreHoldsOnlyPlatformFormats) {
  struct Case {
    TIEPixelFormat asked;
    bool ok;
    TIEPixelFormat got;
  } cases[] = {{ie1g, true, ie1g},       {ie8g, true, ie8g},        {ie16g, true, ie8g},
               {ie24RGB, true, ie24RGB}, {ie32RGB, true, ie32RGB},  {ie32f, false, ie32f},
               {ieCMYK, false, ieCMYK},  {ie48RGB, false, ie48RGB}, {ieCIELab, false, ieCIELab}};
  for (const Case& c : cases) {
    TIEBitmap b;
    b.SetMinFileSize(0);  // size never moves a platform bitmap
    b.SetLocation(TIELocation::ieTBitmap);
    EXPECT_EQ(b.Allocate(3, 3, c.asked), c.ok) << PixelFormatName(c.asked);
    EXPECT_EQ(b.PixelFormat(), c.got);
    if (c.ok) {
      EXPECT_EQ(b.Location(), TIELocation::ieTBitmap);
    }
  }
}

TEST(TIEBitmapStore, AllocateTwiceKeepsPixelsUntilTheStoreIsReplaced) {
  TIEBitmap b(4, 4, ie8g);
  b.Fill(7);
  ASSERT_TRUE(b.Allocate(4, 4, ie8g));  // first after the constructor reallocates
  b.Fill(7);
  ASSERT_TRUE(b.Allocate(4, 4, ie8g));
  // The second Allocate with the same size and format kept the filled pixels.
  EXPECT_EQ(b.Pixel8(1, 1), 7);
  TIEBitmap other(4, 4, ie8g);
  // SwitchTo hands the store to other, leaving this bitmap empty with format ienull.
  b.SwitchTo(other);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.PixelFormat(), ienull);
  EXPECT_EQ(other.Pixel8(1, 1), 7);
}

TEST(TIEBitmapStore, LocationAndAlignmentChangesKeepContents) {
  TIEBitmap b;
  b.SetLocation(TIELocation::ieMemory);
  ASSERT_TRUE(b.Allocate(5, 3, ie8p));
  b.SetPalette(3, TRGB{1, 2, 3});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.SetPixel8(x, y, uint8_t(x + 10 * y));
  b.SetMinFileSize(0);
  b.SetLocation(TIELocation::ieFile);
  EXPECT_EQ(b.Location(), TIELocation::ieFile);
  // At 8-bit alignment 5 one-byte pixels take 5 bytes instead of 8; pixels and palette survive
  // this and the move to a file.
  b.SetBitAlignment(8);
  EXPECT_EQ(b.RowLen(), 5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(b.Pixel8(x, y), x + 10 * y);
  EXPECT_EQ(b.Palette(3), (TRGB{1, 2, 3}));
}

TEST(TIEBitmapPixels, FillRulesAndFullFlag) {
  TIEBitmap g(3, 3, ie8g);
  // Full is set only when the fill reaches the maximum, 255 for ie8g or white for RGB.
  g.Fill(255);
  EXPECT_TRUE(g.Full());
  g.Fill(254);
  EXPECT_FALSE(g.Full());
  EXPECT_EQ(g.Pixel8(2, 2), 254);

  TIEBitmap f(2, 2, ie32f);
  f.Fill(0.5);
  EXPECT_FLOAT_EQ(f.Pixel32f(1, 1), 0.5f);
  EXPECT_FALSE(f.Full());

  TIEBitmap rgb(3, 2, ie24RGB);
  rgb.Fill(RGBToColor(10, 20, 30));
  // TRGB holds blue first, so RGBToColor(10, 20, 30) reads back as {30, 20, 10}.
  EXPECT_EQ(rgb.Pixel24(2, 1), (TRGB{30, 20, 10}));
  rgb.Fill(clWhite);
  EXPECT_TRUE(rgb.Full());

  TIEBitmap q(2, 2, ie32RGB);
  for (int y = 0; y < 2; ++y) q.Scanline(y)[3] = 77;
  q.Fill(RGBToColor(1, 2, 3));
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(q.Scanline(y)[0], 3) << y;
    EXPECT_EQ(q.Scanline(y)[3], 77) << y;  // fourth byte untouched, row 0 included
  }

  TIEBitmap w(2, 1, ie48RGB);
  w.Fill(RGBToColor(255, 128, 0));
  // Each 8-bit component is scaled by 257, so 255 becomes 65535 and 128 becomes 32896; TRGB48
  // lists red first.
  EXPECT_EQ(w.Pixel48(1, 0), (TRGB48{65535, 128 * 257, 0}));

  TIEBitmap bits(10, 2, ie1g);
  bits.Fill(1);
  EXPECT_TRUE(bits.Full());
  // FillRect corners are inclusive: columns 3 to 4 in rows 0 to 1 are cleared.
  bits.FillRect(3, 0, 4, 1, 0);
  EXPECT_FALSE(bits.Full());
  EXPECT_TRUE(bits.PixelBit(2, 1));
  EXPECT_FALSE(bits.PixelBit(3, 1));
  EXPECT_FALSE(bits.PixelBit(4, 0));
  EXPECT_TRUE(bits.PixelBit(5, 0));

  TIEBitmap nan(2, 2, ie8g);
  nan.Fill(std::numeric_limits<double>::quiet_NaN());
  // A NaN fill value writes 0.
  EXPECT_EQ(nan.Pixel8(0, 0), 0);
}

TEST(TIEBitmapPixels, FillRectClipsIntoTheImage) {
  TIEBitmap b(4, 4, ie8g);
  // The rectangle is cut to the image, so only rows 2 and 3 are filled.
  b.FillRect(-10, 2, 100, 100, 9);
  EXPECT_EQ(b.Pixel8(0, 1), 0);
  EXPECT_EQ(b.Pixel8(0, 2), 9);
  EXPECT_EQ(b.Pixel8(3, 3), 9);
}

TEST(TIEBitmapPixels, PixelRGBFromEveryFormat) {
  TIEBitmap b1(1, 1, ie1g);
  b1.SetPixelBit(0, 0, true);
  EXPECT_EQ(b1.PixelRGB(0, 0), (TRGB{255, 255, 255}));
  TIEBitmap p(1, 1, ie8p);
  p.SetPalette(4, TRGB{1, 2, 3});
  p.SetPixel8(0, 0, 4);
  EXPECT_EQ(p.PixelRGB(0, 0), (TRGB{1, 2, 3}));
  TIEBitmap w(1, 1, ie16g);
  w.SetPixel16(0, 0, 0x1234);
  // ie16g is reduced to its high byte, 0x1234 giving 0x12.
  EXPECT_EQ(w.PixelRGB(0, 0), (TRGB{0x12, 0x12, 0x12}));
  TIEBitmap f(1, 1, ie32f);
  f.SetPixel32f(0, 0, 2.5f);  // out of range clamps
  EXPECT_EQ(f.PixelRGB(0, 0), (TRGB{255, 255, 255}));
  TIEBitmap h(1, 1, ie48RGB);
  h.SetPixel48(0, 0, TRGB48{0xFFFF, 0x8000, 0x0000});
  // The high byte of each 16-bit channel is kept, and TRGB lists blue first.
  EXPECT_EQ(h.PixelRGB(0, 0), (TRGB{0, 128, 255}));
}

TEST(TIEBitmapCopy, CopyRectToClipsBothSides) {
  TIEBitmap src(10, 4, ie8g), dst(10, 4, ie8g);
  for (int x = 0; x < 10; ++x) src.FillRect(x, 0, x, 3, x + 1);
  // A destination x of -5 drops the first five columns, so source column 5, holding 6, lands in
  // column 0.
  src.CopyRectTo(dst, 0, 0, -5, 0, 10, 4);
  // Column 0 receives source column 5; five columns narrower.
  EXPECT_EQ(dst.Pixel8(0, 0), 6);
  EXPECT_EQ(dst.Pixel8(4, 3), 10);
  EXPECT_EQ(dst.Pixel8(5, 0), 0);
  // Past the right and bottom edges.
  TIEBitmap small(3, 3, ie8g);
  // The 100x100 request shrinks to the 2x2 that fits both images: source columns 8 and 9, values 9
  // and 10.
  src.CopyRectTo(small, 8, 2, 1, 1, 100, 100);
  EXPECT_EQ(small.Pixel8(1, 1), 9);
  EXPECT_EQ(small.Pixel8(2, 1), 10);
  EXPECT_EQ(small.Pixel8(1, 2), 9);
  EXPECT_EQ(small.Pixel8(0, 0), 0);
}

TEST(TIEBitmapCopy, CopyRectToFormatPairs) {
  TIEBitmap g(2, 2, ie8g), rgb(2, 2, ie24RGB);
  g.Fill(200);
  g.CopyRectTo(rgb, 0, 0, 0, 0, 2, 2);
  // ie8g into ie24RGB is not a supported pair, so the destination stays black.
  EXPECT_EQ(rgb.Pixel24(0, 0), TRGB{});  // unsupported pair copies nothing

  TIEBitmap bits(20, 1, ie1g), bits2(20, 1, ie1g);
  bits.SetPixelBit(3, 0, true);
  bits.SetPixelBit(12, 0, true);
  // Bits copy at offsets that are not byte-aligned: source bit 3 goes to 5 and bit 12 to 14.
  bits.CopyRectTo(bits2, 3, 0, 5, 0, 10, 1);
  EXPECT_TRUE(bits2.PixelBit(5, 0));
  EXPECT_TRUE(bits2.PixelBit(14, 0));
  EXPECT_FALSE(bits2.PixelBit(6, 0));
  TIEBitmap wide(20, 1, ie24RGB);
  bits.CopyRectTo(wide, 0, 0, 0, 0, 20, 1);
  EXPECT_EQ(wide.Pixel24(3, 0), (TRGB{255, 255, 255}));
  EXPECT_EQ(wide.Pixel24(4, 0), (TRGB{0, 0, 0}));
}

TEST(TIEBitmapCopy, AssignCopiesPixelsPaletteAndAlpha) {
  TIEBitmap src(3, 2, ie8p);
  src.SetPalette(1, TRGB{9, 8, 7});
  src.SetPaletteUsed(16);
  src.SetPixel8(2, 1, 1);
  src.SetAlphaPixel(2, 1, 40);
  TIEBitmap dst(5, 5, ie24RGB);
  // Assign takes format, palette, PaletteUsed and alpha from the source.
  dst.Assign(src);
  EXPECT_EQ(dst.PixelFormat(), ie8p);
  EXPECT_EQ(dst.PixelRGB(2, 1), (TRGB{9, 8, 7}));
  EXPECT_EQ(dst.PaletteUsed(), 16);
  ASSERT_TRUE(dst.HasAlphaChannel());
  EXPECT_EQ(dst.AlphaPixel(2, 1), 40);

  TIEBitmap noAlpha(3, 2, ie24RGB);
  // Assigning from an image without alpha removes the destination's alpha channel.
  dst.Assign(noAlpha);
  EXPECT_FALSE(dst.HasAlphaChannel());
}

TEST(TIEBitmapCopy, AssignImageKeepsAlphaInStepWithTheNewSize) {
  TIEBitmap b(2, 2, ie24RGB);
  b.SetAlphaPixel(1, 1, 10);
  TIEBitmap larger(4, 3, ie24RGB);
  // The source has no alpha, yet the target's alpha is kept and resized to 4x3, with old values
  // kept and new pixels 255.
  b.AssignImage(larger);
  ASSERT_TRUE(b.HasAlphaChannel());
  EXPECT_EQ(b.AlphaChannel()->Width(), 4);
  EXPECT_EQ(b.AlphaChannel()->Height(), 3);
  EXPECT_EQ(b.AlphaPixel(1, 1), 10);
  EXPECT_EQ(b.AlphaPixel(3, 2), 255);
}

// An ie1g image needs far less memory than its ie8g alpha channel, so a
// small allocation limit lets the pixels fit while the alpha cannot.
TEST(TIEBitmapCopy, AnAlphaChannelThatCannotBeAllocatedIsNeverLeftEmpty) {
  TIEBitmap source(64, 64, ie1g);
  source.SetAlphaPixel(0, 0, 7);
  TIEBitmap target(8, 8, ie1g);
  target.SetAlphaPixel(0, 0, 9);
  SettingsGuard guard;
  // 64x64 ie1g is 512 bytes and fits in 2048, while a 64x64 ie8g alpha needs 4096 and does not.
  IEGlobalSettings().MaxContiguousBlock = 2048;
  IEGlobalSettings().AutoFragmentBitmap = false;
  IEGlobalSettings().UseDiskOnMemoryFailure = false;

  TIEBitmap copy(source);
  // The copy is either empty or carries an alpha channel of the full size, never a smaller one.
  if (!copy.IsEmpty()) {
    ASSERT_TRUE(copy.HasAlphaChannel());
    EXPECT_EQ(copy.AlphaChannel()->Width(), 64);
    EXPECT_EQ(copy.AlphaChannel()->Height(), 64);
  }
  target.AssignImage(source);
  ASSERT_EQ(target.Width(), 64);
  if (target.HasAlphaChannel()) {
    EXPECT_EQ(target.AlphaChannel()->Width(), 64);
    EXPECT_EQ(target.AlphaChannel()->Height(), 64);
  }
  // The other way round: room for the alpha channel but not for the pixels.
  TIEBitmap colour(8, 8, ie24RGB);
  colour.SetAlphaPixel(0, 0, 5);
  IEGlobalSettings().MaxContiguousBlock = 256;
  // Here the copy fails as a whole: no pixels and no alpha channel are left.
  TIEBitmap colourCopy(colour);
  EXPECT_TRUE(colourCopy.IsEmpty());
  EXPECT_FALSE(colourCopy.HasAlphaChannel());
  IEGlobalSettings().MaxContiguousBlock = 2048;

  TIEBitmap grown(8, 8, ie1g);
  grown.SetAlphaPixel(0, 0, 9);
  // Whatever the growth manages to allocate, alpha and image sizes must still agree afterwards.
  grown.SetWidth(64);
  grown.SetHeight(64);
  ASSERT_TRUE(grown.HasAlphaChannel());
  EXPECT_EQ(grown.AlphaChannel()->Width(), grown.Width());
  EXPECT_EQ(grown.AlphaChannel()->Height(), grown.Height());
}

TEST(TIEBitmapCopy, SetWidthAndHeightKeepTopLeft) {
  TIEBitmap b(3, 3, ie8g);
  b.SetPixel8(2, 2, 5);
  b.SetPixel8(0, 0, 6);
  b.SetAlphaPixel(0, 0, 1);
  // Growing and shrinking keep the top-left pixels, new pixels are 0, and the alpha channel
  // follows the new size.
  b.SetWidth(5);
  b.SetHeight(2);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Pixel8(0, 0), 6);
  EXPECT_EQ(b.Pixel8(4, 1), 0);
  EXPECT_EQ(b.AlphaChannel()->Width(), 5);
  EXPECT_EQ(b.AlphaPixel(0, 0), 1);
}

TEST(TIEBitmapCopy, ResizeAlignsTheKeptPart) {
  TIEBitmap b(4, 2, ie8g);
  for (int x = 0; x < 4; ++x) b.FillRect(x, 0, x, 1, x + 1);
  // Shrinking to width 2 with right alignment keeps columns 2 and 3, valued 3 and 4.
  b.Resize(2, 2, 0, 255, TIEHAlign::iehRight, TIEVAlign::ievTop);
  EXPECT_EQ(b.Pixel8(0, 0), 3);
  EXPECT_EQ(b.Pixel8(1, 1), 4);
  // Growing to 6 centred puts the two kept columns at 2 and 3 with fill value 50 on both sides.
  b.Resize(6, 2, 50, 255, TIEHAlign::iehCenter, TIEVAlign::ievTop);
  const int expected[] = {50, 50, 3, 4, 50, 50};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(b.Pixel8(x, 0), expected[x]) << x;
}

TEST(TIEBitmapCopy, ResizeThatCannotGrowKeepsThePixels) {
  TIEBitmap b(8, 8, ie1g);
  b.Fill(1);
  b.SetAlphaPixel(0, 0, 9);
  SettingsGuard guard;
  // Room for 64 x 8 but not for the 64 x 64 alpha channel.
  IEGlobalSettings().MaxContiguousBlock = 2048;
  IEGlobalSettings().AutoFragmentBitmap = false;
  IEGlobalSettings().UseDiskOnMemoryFailure = false;
  b.Resize(64, 64, 0, 255, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
  // The resize cannot allocate the 64x64 alpha, so the image stays 8x8 with its pixels untouched.
  ASSERT_EQ(b.Height(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_TRUE(b.PixelBit(x, y)) << x << "," << y;
}

TEST(TIEBitmapAlpha, RemoveAlphaChannelMergesOntoTheBackground) {
  TIEBitmap b(3, 1, ie24RGB);
  b.Fill(clBlack);
  b.SetAlphaPixel(0, 0, 0);
  b.SetAlphaPixel(1, 0, 255);
  b.SetAlphaPixel(2, 0, 128);
  // Alpha 0 shows the white background, alpha 255 keeps the black pixel, and 128 blends the two.
  b.RemoveAlphaChannel(true, clWhite);
  EXPECT_FALSE(b.HasAlphaChannel());
  EXPECT_EQ(b.Pixel24(0, 0), (TRGB{255, 255, 255}));
  EXPECT_EQ(b.Pixel24(1, 0), (TRGB{0, 0, 0}));
  EXPECT_EQ(b.Pixel24(2, 0), (TRGB{127, 127, 127}));  // 255 + floor(-255*128/256)
}

TEST(TIEBitmapAlpha, SyncFullAndRGBASynchronisation) {
  TIEBitmap b(3, 2, ie32RGB);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.Scanline(y)[4 * x + 3] = 255;
  // Copying the fourth byte of every pixel into the alpha channel also sets its Full flag.
  b.SynchronizeRGBA(true);
  EXPECT_TRUE(b.AlphaChannel()->Full());
  b.Scanline(1)[4 * 2 + 3] = 3;
  b.SynchronizeRGBA(true);
  EXPECT_FALSE(b.AlphaChannel()->Full());
  EXPECT_EQ(b.AlphaPixel(2, 1), 3);
  b.SetAlphaPixel(0, 0, 9);
  // With false the copy runs the other way, from the alpha channel into the fourth byte.
  b.SynchronizeRGBA(false);
  EXPECT_EQ(b.Scanline(0)[3], 9);

  TIEBitmap bits(9, 1, ie1g);
  // Nine one-bit pixels leave 23 padding bits in a 32-bit row.
  bits.Fill(0);
  for (int x = 0; x < 9; ++x) bits.SetPixelBit(x, 0, true);
  bits.SyncFull();  // padding bits do not count
  EXPECT_TRUE(bits.Full());
}

TEST(TIEBitmapQueries, GrayScaleAndAllBlack) {
  TIEBitmap b(2, 2, ie24RGB);
  EXPECT_TRUE(b.IsAllBlack());
  b.Fill(RGBToColor(5, 5, 5));
  EXPECT_TRUE(b.IsGrayScale());
  EXPECT_FALSE(b.IsAllBlack());
  b.SetPixel24(1, 1, TRGB{1, 2, 3});
  EXPECT_FALSE(b.IsGrayScale());
  TIEBitmap f(2, 2, ie32f);
  // ie32f counts as grayscale whatever its content.
  EXPECT_TRUE(f.IsGrayScale());
}

TEST(TIEBitmapMemory, CopyFromMemoryReadsTheGivenOrigin) {
  const uint8_t data[] = {1, 2, 0, 0, 3, 4, 0, 0};  // two rows of two ie8g pixels, 4-byte rows
  TIEBitmap top, bottom;
  ASSERT_TRUE(top.CopyFromMemory(data, 2, 2, ie8g, TIEBitmapOrigin::ieboTOPLEFT, 4));
  // With 4-byte rows, TOPLEFT takes the first row in memory as the top, and BOTTOMLEFT as the
  // bottom, so its top pixel is 3.
  ASSERT_TRUE(bottom.CopyFromMemory(data, 2, 2, ie8g, TIEBitmapOrigin::ieboBOTTOMLEFT, 4));
  EXPECT_EQ(top.Pixel8(0, 0), 1);
  EXPECT_EQ(bottom.Pixel8(0, 0), 3);

  uint8_t buffer[8] = {};
  {
    TIEBitmap wrapped;
    // Writes go straight into the caller's buffer: rows are 4 bytes, so pixel (1,1) is byte 5.
    wrapped.EncapsulateMemory(buffer, 2, 2, ie8g, true, TIEBitmapOrigin::ieboTOPLEFT);
    EXPECT_TRUE(wrapped.EncapsulatedFromMemory());
    wrapped.SetPixel8(1, 1, 42);
  }  // destroying the bitmap must not free the caller's buffer
  EXPECT_EQ(buffer[5], 42);
}

}  // namespace
}  // namespace murolux
