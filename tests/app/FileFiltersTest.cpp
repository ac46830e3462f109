#include "app/FileFilters.h"

#include <gtest/gtest.h>

namespace murolux::app {
namespace {

TEST(FileFilters, OpenAndSaveFiltersAreTheDialogsTexts) {
  EXPECT_EQ(OpenDialogFilter(),
            "All Graphic Files|*.tif;*.gif;*.jpg;*.pcx;*.bmp;*.png;*.tga;|TIFF Bitmap "
            "(*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif)|*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif|CompuServe "
            "Bitmap (*.gif)|*.gif|JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jif)|*.jpg;*.jpeg;*.jpe;*.jif|"
            "PaintBrush (*.pcx)|*.pcx|Windows Bitmap (*.bmp;*.dib;*.rle)|*.bmp;*.dib;*.rle|"
            "Portable Network Graphics (*.png)|*.png|Targa Bitmap "
            "(*.tga;*.targa;*.vda;*.icb;*.vst;*.pix)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix");
  EXPECT_EQ(SaveDialogFilter(),
            "JPEG Bitmap (JPG)|*.jpg|CompuServe Bitmap (GIF)|*.gif|TIFF Bitmap (TIF)|*.tif|"
            "PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png|Windows Bitmap "
            "(BMP)|*.bmp|Targa Bitmap (TGA)|*.tga");
}

TEST(FileFilters, QtFiltersListEveryPattern) {
  const QStringList open = ToQtNameFilters(OpenDialogFilter());
  ASSERT_EQ(open.size(), 8);
  EXPECT_EQ(open[0], "All Graphic Files (*.tif *.gif *.jpg *.pcx *.bmp *.png *.tga)");
  EXPECT_EQ(open[1], "TIFF Bitmap (*.tif *.tiff *.fax *.g3n *.g3f *.xif)");
  const QStringList save = ToQtNameFilters(SaveDialogFilter());
  ASSERT_EQ(save.size(), 7);
  EXPECT_EQ(save[0], "JPEG Bitmap (JPG) (*.jpg)");
}

}  // namespace
}  // namespace murolux::app
