/*
 * Pins the exact filter texts the open and save dialogs show, as pipe-separated name and pattern
 * pairs. It also checks that ToQtNameFilters turns each pair into one Qt entry, with the patterns
 * inside brackets and separated by spaces.
 */
#include "app/FileFilters.h"

#include <gtest/gtest.h>

namespace murolux::app {
namespace {

TEST(FileFilters, OpenAndSaveFiltersAreTheDialogsTexts) {
  EXPECT_EQ(OpenDialogFilter(),
            "All Graphic Files|*.tif;*.gif;*.jpg;*.pcx;*.bmp;*.png;*.tga;*.webp;*.heic;*.heif;*.hif;*.avif;|"
            "TIFF Bitmap "
            "(*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif)|*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif|CompuServe "
            "Bitmap (*.gif)|*.gif|JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jif)|*.jpg;*.jpeg;*.jpe;*.jif|"
            "PaintBrush (*.pcx)|*.pcx|Windows Bitmap (*.bmp;*.dib;*.rle)|*.bmp;*.dib;*.rle|"
            "Portable Network Graphics (*.png)|*.png|Targa Bitmap "
            "(*.tga;*.targa;*.vda;*.icb;*.vst;*.pix)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix|"
            "WebP Image (*.webp)|*.webp|High Efficiency Image File (*.heic;*.heif;*.hif)|*.heic;*.heif;*.hif|"
            "AV1 Image File (*.avif)|*.avif");
  EXPECT_EQ(SaveDialogFilter(),
            "JPEG Bitmap (JPG)|*.jpg|CompuServe Bitmap (GIF)|*.gif|TIFF Bitmap (TIF)|*.tif|"
            "PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png|Windows Bitmap "
            "(BMP)|*.bmp|Targa Bitmap (TGA)|*.tga|WebP Image (WEBP)|*.webp|AV1 Image File (AVIF)|*.avif");
}

TEST(FileFilters, QtFiltersListEveryPattern) {
  const QStringList open = ToQtNameFilters(OpenDialogFilter());
  // There are 11 entries: the all-graphics entry plus one per format. The all-graphics pattern
  // ends in a semicolon, yet open[0] shows no empty pattern after *.avif.
  ASSERT_EQ(open.size(), 11);
  EXPECT_EQ(open[0],
            "All Graphic Files (*.tif *.gif *.jpg *.pcx *.bmp *.png *.tga *.webp *.heic *.heif *.hif *.avif)");
  EXPECT_EQ(open[1], "TIFF Bitmap (*.tif *.tiff *.fax *.g3n *.g3f *.xif)");
  const QStringList save = ToQtNameFilters(SaveDialogFilter());
  // The save list has nine formats, without the HEIF entry the open list carries.
  ASSERT_EQ(save.size(), 9);
  // A name that already ends in brackets still gets its pattern added in a second pair of
  // brackets.
  EXPECT_EQ(save[0], "JPEG Bitmap (JPG) (*.jpg)");
}

}  // namespace
}  // namespace murolux::app
