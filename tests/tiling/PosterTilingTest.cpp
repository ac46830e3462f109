/*
 * Checks LayOutPoster against layouts worked out by hand on A4 and Letter. It covers the grid and
 * orientation chosen for page-count, width and height requests, how sheets split the picture's
 * pixels with the shared overlap, the low-resolution warning, and the refusals, then paper names
 * and column letters. Request and the Pages, Wide and High helpers build requests. Everything they
 * leave unset keeps TTilingRequest's defaults: A4, 5 mm margin, 10 mm overlap and Auto orientation
 * unless given.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tiling/PosterTiling.h"

namespace murolux {
namespace {

TTilingRequest Request(int w, int h, TPosterSize size, TPaperOrientation orientation = TPaperOrientation::Auto) {
  TTilingRequest r;
  r.PictureWidth = w;
  r.PictureHeight = h;
  r.Size = size;
  r.Orientation = orientation;
  return r;
}

// Values go in TPosterSize's field order (kind, length, columns, rows); each helper fills only
// what its kind reads.
TPosterSize Pages(int c, int r) { return {TPosterSize::Pages, 0, c, r}; }
TPosterSize Wide(double mm) { return {TPosterSize::Width, mm, 0, 0}; }
TPosterSize High(double mm) { return {TPosterSize::Height, mm, 0, 0}; }

struct TGridCase {
  const char* Name;
  TTilingRequest Request;
  int Columns, Rows;
  bool Landscape;
  double PosterWidth;  // mm
};

TEST(PosterTiling, GridForEachKindOfRequest) {
  // 2000 pixels over 600 mm is 0.3 mm a pixel, so the 300 mm height needs (300 - 10) / 259.4
  // rounded up = 2 rows of Letter.
  TTilingRequest letter = Request(2000, 1000, Wide(600), TPaperOrientation::Portrait);
  letter.Paper = *PaperByName("letter");
  // With no margin or overlap, landscape A4 gives 297 x 210 mm of image, so 400 mm needs 2 sheets
  // each way.
  TTilingRequest noOverlap = Request(1000, 1000, High(400), TPaperOrientation::Landscape);
  noOverlap.Overlap = 0;
  noOverlap.Margin = 0;
  // pages3x2 worked through: portrait allows min(580/3000, 564/2000) = 0.1933 mm a pixel,
  // landscape min(841/3000, 390/2000) = 0.195, so landscape wins and the poster is 3000 x 0.195 =
  // 585 mm wide.
  const TGridCase cases[] = {
      // A4 leaves 200 x 287 mm inside 5 mm margins; 10 mm overlap.
      // 3 x 2 sheets of a 3:2 picture: landscape gives the bigger poster.
      {"pages3x2", Request(3000, 2000, Pages(3, 2)), 3, 2, true, 585},
      // 1 mm a pixel: portrait needs 7 x 3 = 21 sheets, landscape 5 x 5 = 25.
      {"width120cm", Request(1200, 800, Wide(1200)), 7, 3, false, 1200},
      {"smallerThanASheet", Request(100, 100, Wide(100)), 1, 1, false, 100},
      // Exactly two printable widths less one overlap: two columns, not three.
      {"exactFit", Request(390, 100, Wide(390), TPaperOrientation::Portrait), 2, 1, false, 390},
      // Letter is 215.9 wide: 205.9 printable, steps of 195.9 mm; 600 mm needs a fourth.
      {"letterPortrait", letter, 4, 2, false, 600},
      {"landscapeNoMarginNoOverlap", noOverlap, 2, 2, true, 400},
  };
  for (const TGridCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTilingLayout l = LayOutPoster(c.Request);
    ASSERT_TRUE(l.Valid) << l.Error;
    EXPECT_EQ(l.Columns, c.Columns);
    EXPECT_EQ(l.Rows, c.Rows);
    EXPECT_EQ(l.Landscape, c.Landscape);
    EXPECT_NEAR(l.PosterWidth, c.PosterWidth, 1e-9);
    // Sheets must hold one entry per grid cell.
    EXPECT_EQ(int(l.Sheets.size()), c.Columns * c.Rows);
  }
}

TEST(PosterTiling, PagesFillTheGridInOneDirection) {
  const TTilingLayout l = LayOutPoster(Request(3000, 2000, Pages(3, 2)));
  ASSERT_TRUE(l.Valid);
  // Landscape A4: 287 x 200 printable; the height decides (2 x 190 + 10 mm).
  EXPECT_NEAR(l.PosterHeight, 390, 1e-9);
  EXPECT_NEAR(l.PosterWidth, 585, 1e-9);
  EXPECT_NEAR(l.SheetWidth, 297, 1e-9);
  EXPECT_NEAR(l.EffectiveDpi, 25.4 * 3000 / 585, 1e-9);
}

TEST(PosterTiling, SheetsCoverThePictureAndShareTheOverlap) {
  // Portrait steps are 190 and 277 mm, so the scale is min(770/4000, 841/3000) = 0.1925 mm a
  // pixel. The 4 columns fill exactly 770 mm, while the 577.5 mm height needs 3 rows, the last
  // only partly used.
  const TTilingLayout l = LayOutPoster(Request(4000, 3000, Pages(4, 3), TPaperOrientation::Portrait));
  ASSERT_TRUE(l.Valid);
  const double overlapPixels = l.Overlap / l.MillimetresPerPixel;
  for (const TSheet& s : l.Sheets) {
    SCOPED_TRACE(s.Label);
    EXPECT_LE(s.ImageWidth, l.PrintableWidth + 1e-9);
    EXPECT_LE(s.ImageHeight, l.PrintableHeight + 1e-9);
    // Whole pixels reaching at least over the sheet's part of the poster.
    EXPECT_LE(s.SourceX * l.MillimetresPerPixel, l.ColumnStart(s.Column) + 1e-9);
    EXPECT_GE((s.SourceX + s.SourceWidth) * l.MillimetresPerPixel, l.ColumnStart(s.Column) + s.ImageWidth - 1e-9);
    // Rounding out to whole pixels may add at most one pixel at each end.
    EXPECT_LE(s.SourceWidth * l.MillimetresPerPixel, s.ImageWidth + 2 * l.MillimetresPerPixel);
    if (s.Column + 1 < l.Columns) {
      const TSheet& right = l.Sheets[s.Row * l.Columns + s.Column + 1];
      // Flooring the left edge and ceiling the right each shift an edge by under a pixel, so the
      // shared pixels may differ from the overlap (about 52 pixels here) by up to 2.
      EXPECT_NEAR(s.SourceX + s.SourceWidth - right.SourceX, overlapPixels, 2);
    }
  }
  const TSheet& last = l.Sheets.back();
  EXPECT_EQ(last.SourceX + last.SourceWidth, 4000);
  EXPECT_EQ(last.SourceY + last.SourceHeight, 3000);
  EXPECT_EQ(l.Sheets[0].Label, "A1");
  EXPECT_EQ(last.Label, "D3");
  EXPECT_FALSE(last.HasRightNeighbour);
  EXPECT_TRUE(l.Sheets[0].HasRightNeighbour && l.Sheets[0].HasBottomNeighbour);
}

TEST(PosterTiling, WarnsWhenThePictureIsTooSmallForTheSize) {
  // 1000 pixels over 508 mm is 50 dpi: twice as many pixels would be needed.
  const TTilingLayout coarse = LayOutPoster(Request(1000, 1000, Wide(508)));
  ASSERT_TRUE(coarse.Valid);
  EXPECT_NEAR(coarse.EffectiveDpi, 50, 1e-9);
  EXPECT_NE(coarse.Warning.find("50 dpi"), std::string::npos) << coarse.Warning;
  EXPECT_NE(coarse.Warning.find("2.0 times"), std::string::npos) << coarse.Warning;
  EXPECT_NE(coarse.Warning.find("254 mm"), std::string::npos) << coarse.Warning;
  EXPECT_TRUE(LayOutPoster(Request(4000, 1000, Wide(508))).Warning.empty());
}

TEST(PosterTiling, RefusesWhatCannotBeLaidOut) {
  // At 10 mm a pixel, portrait needs ceil(9990/190) = 53 columns by ceil(9990/277) = 37 rows, and
  // landscape the same 1961 sheets.
  const TTilingLayout tooMany = LayOutPoster(Request(1000, 1000, Wide(10000)));
  EXPECT_FALSE(tooMany.Valid);
  EXPECT_NE(tooMany.Error.find("1961 sheets"), std::string::npos) << tooMany.Error;

  TTilingRequest margins = Request(100, 100, Pages(1, 1));
  margins.Margin = 110;
  EXPECT_FALSE(LayOutPoster(margins).Valid);

  TTilingRequest overlap = Request(100, 100, Pages(2, 2));
  // 200 mm equals the narrower printable side of A4 in either orientation, which GridFor refuses.
  overlap.Overlap = 200;
  EXPECT_FALSE(LayOutPoster(overlap).Valid);

  EXPECT_FALSE(LayOutPoster(Request(0, 100, Pages(1, 1))).Valid);
}

TEST(PosterTiling, PaperNamesAndColumnLetters) {
  EXPECT_NEAR(PaperByName("A3")->Height, 420, 1e-9);
  EXPECT_NEAR(PaperByName("legal")->Height, 355.6, 1e-9);
  EXPECT_NEAR(PaperByName("300x400")->Width, 300, 1e-9);
  EXPECT_NEAR(PaperByName("300x400mm")->Height, 400, 1e-9);
  // Refused in turn: an unlisted name, sides under 50 mm, a missing height, a unit other than mm,
  // empty text, and sides that are not finite.
  for (const char* bad : {"A5", "10x10", "300x", "300x400cm", "", "nanxnan"})
    EXPECT_FALSE(PaperByName(bad)) << bad;
  EXPECT_EQ(ColumnLetters(0), "A");
  EXPECT_EQ(ColumnLetters(25), "Z");
  EXPECT_EQ(ColumnLetters(26), "AA");
  EXPECT_EQ(ColumnLetters(701), "ZZ");
  EXPECT_EQ(ColumnLetters(702), "AAA");
}

}  // namespace
}  // namespace murolux
