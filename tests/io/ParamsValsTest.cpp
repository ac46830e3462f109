// TIOParamsVals: defaults, the setters that write several fields, ResetInfo and Assign.

#include <gtest/gtest.h>

#include <algorithm>

#include "image/TIEBitmap.h"
#include "io/TIOParamsFields.h"
#include "io/TIOParamsVals.h"
#include "io/TImageIO.h"

namespace murolux {
namespace {

// Each default comes from a fresh TIOParamsVals with no front.
TEST(ParamsVals, DefaultsOfEachFormat) {
  TIOParamsVals p;
  EXPECT_EQ(p.BitsPerSample, 8);
  EXPECT_EQ(p.SamplesPerPixel, 3);
  EXPECT_EQ(p.DpiX(), 300);
  EXPECT_EQ(p.JPEG_ColorSpace, TIOJPEGColorspace::ioJPEG_YCbCr);
  EXPECT_EQ(p.JPEG_Quality, 80);
  EXPECT_EQ(p.JPEG_CromaSubsampling, TIOJPEGCromaSubsampling::ioJPEG_HIGH);
  EXPECT_EQ(p.TIFF_SubIndex, -1);
  EXPECT_EQ(p.TIFF_GetTile, -1);
  EXPECT_EQ(p.TIFF_Orientation(), 1);
  EXPECT_EQ(p.TIFF_ByteOrder, TIOByteOrder::ioLittleEndian);
  EXPECT_EQ(p.PNG_Compression, 5);
  EXPECT_EQ(p.BMP_Version, TIOBMPVersion::ioBMP_BM3);
  EXPECT_EQ(p.GIF_Version, "GIF89a");
  EXPECT_EQ(p.GIF_Action, TIEGIFAction::ioGIF_DrawBackground);
  EXPECT_EQ(p.PCX_Version, 5);
  EXPECT_TRUE(p.TGA_Compressed);
  EXPECT_DOUBLE_EQ(p.TGA_Gamma, 2.2);
  EXPECT_EQ(p.TGA_Date, TIEDateTime::Today());

  // SetDefaultParams keeps the reported size and drops the rest.
  p.Width = 17;
  // SetDefaultParams restores settings such as JPEG_Quality and empties the colour map, but keeps
  // Width.
  p.JPEG_Quality = 12;
  p.ColorMap.resize(4);
  p.SetDefaultParams();
  EXPECT_EQ(p.Width, 17);
  EXPECT_EQ(p.JPEG_Quality, 80);
  EXPECT_EQ(p.ColorMapCount(), 0);
}

// Some setters write paired fields. An image index or count set through the GIF or TIFF name is
// read back through the general and the other format's name.
TEST(ParamsVals, SettersThatWriteSeveralFields) {
  TIOParamsVals p;
  p.SetGIF_ImageIndex(3);
  EXPECT_EQ(p.ImageIndex(), 3);
  EXPECT_EQ(p.TIFF_ImageIndex(), 3);
  p.SetTIFF_ImageCount(9);
  EXPECT_EQ(p.ImageCount(), 9);
  EXPECT_EQ(p.GIF_ImageCount(), 9);

  // DPI and EXIF resolution mirror each other.
  p.SetDpiX(150);
  EXPECT_DOUBLE_EQ(p.EXIF_XResolution(), 150);
  // 72.9 becomes a DPI of 72: the conversion truncates rather than rounds.
  p.SetEXIF_YResolution(72.9);
  EXPECT_EQ(p.DpiY(), 72);
  EXPECT_DOUBLE_EQ(p.EXIF_YResolution(), 72.9);
  p.SetEXIF_XResolution(1e300);  // clamped, never undefined
  EXPECT_EQ(p.DpiX(), INT32_MAX);

  // The EXIF orientation is mirrored into TIFF_Orientation. SetEnableAdjustOrientation sets the
  // TIFF and the JPEG flag together.
  p.SetEXIF_Orientation(6);
  EXPECT_EQ(p.TIFF_Orientation(), 6);
  p.SetEnableAdjustOrientation(true);
  EXPECT_TRUE(p.TIFF_EnableAdjustOrientation);
  EXPECT_TRUE(p.JPEG_EnableAdjustOrientation);
  p.SetJPEG_GetExifThumbnail(true);
  EXPECT_TRUE(p.GetThumbnail());
}

// Each EXIF setter lists its tag once, in first-set order. Setting a field back to its absent
// value (-1, 0 or -1000 here) removes the tag from the list.
TEST(ParamsVals, ListedEXIFTagsFollowTheirAbsentValues) {
  TIOParamsVals p;
  p.SetEXIF_ExposureTime(0.5);
  p.SetEXIF_ExposureTime(0.25);   // listed once
  p.SetEXIF_BrightnessValue(-1);  // -1 is a value here: absent is -1000
  p.SetEXIF_ExifImageWidth(640);
  EXPECT_EQ(p.EXIF_Tags(), (std::vector<int32_t>{33434, 37379, 40962}));
  p.SetEXIF_ExposureTime(-1);
  p.SetEXIF_ExifImageWidth(0);
  EXPECT_EQ(p.EXIF_Tags(), (std::vector<int32_t>{37379}));
  // The value set still reads back even though its tag is no longer listed.
  EXPECT_DOUBLE_EQ(p.EXIF_ExposureTime(), -1);

  TIOParamsVals copy;
  copy.Assign(p);
  EXPECT_EQ(copy.EXIF_Tags(), p.EXIF_Tags());
  // ResetEXIF empties the tag list and restores each absent value, e.g. -1000 for brightness.
  p.ResetEXIF();
  EXPECT_TRUE(p.EXIF_Tags().empty());
  EXPECT_DOUBLE_EQ(p.EXIF_BrightnessValue(), -1000);
}

// ResetInfo drops everything read from a file (markers, texts, comments, XMP, EXIF, thumbnail,
// filled-field marks) and keeps write settings such as JPEG_Quality.
TEST(ParamsVals, ResetInfoClearsMetadataButNotSettings) {
  TIOParamsVals p;
  p.JPEG_Quality = 95;
  p.SetDpiX(72);
  p.JPEG_MarkerList.AddMarker(0xFE, reinterpret_cast<const uint8_t*>("hi"), 2);
  p.PNG_TextKeys = {"k"};
  p.PNG_TextValues = {"v"};
  p.PXM_Comments = {"c"};
  p.TGA_Author = "me";
  p.XMP_Info = "<x/>";
  p.EXIF_HasEXIFData = true;
  p.EXIF_Make = "Camera";
  p.EXIF_Bitmap.reset(std::make_unique<TIEBitmap>(4, 4, TIEPixelFormat::ie24RGB));
  p.MarkFilled("PXM_Comments");
  p.ResetInfo();
  EXPECT_EQ(p.JPEG_MarkerList.Count(), 0);
  EXPECT_TRUE(p.PNG_TextKeys.empty() && p.PNG_TextValues.empty() && p.PXM_Comments.empty());
  EXPECT_EQ(p.TGA_Author, "");
  EXPECT_EQ(p.XMP_Info, "");
  EXPECT_FALSE(p.EXIF_HasEXIFData);
  EXPECT_EQ(p.EXIF_Make, "");
  EXPECT_FALSE(p.EXIF_Bitmap);
  EXPECT_TRUE(p.FilledFields().empty());
  EXPECT_EQ(p.JPEG_Quality, 95);
  EXPECT_EQ(p.DpiX(), 72);  // the resolution fields are zeroed without touching DPI
  EXPECT_DOUBLE_EQ(p.EXIF_XResolution(), 0);
}

// Assign gives the copy its own thumbnail with the same pixels. The front passed to the
// constructor must survive the Assign, as the last check shows.
TEST(ParamsVals, AssignCopiesTheThumbnailAndKeepsItsOwnFront) {
  TIOParamsVals source;
  source.EXIF_Bitmap.reset(std::make_unique<TIEBitmap>(2, 2, TIEPixelFormat::ie8g));
  source.EXIF_Bitmap->SetPixel8(0, 0, 9);
  TIOParamsVals copy(reinterpret_cast<TImageIO*>(&source));  // any distinct address
  copy.Assign(source);
  ASSERT_TRUE(copy.EXIF_Bitmap);
  EXPECT_NE(copy.EXIF_Bitmap.get(), source.EXIF_Bitmap.get());
  EXPECT_EQ(copy.EXIF_Bitmap->Pixel8(0, 0), 9);
  EXPECT_EQ(copy.ImageIO(), reinterpret_cast<TImageIO*>(&source));
}

// UpdateEXIFThumbnail keeps the 4:3 ratio: 400x300 becomes 160x120. The uniform grey of 200 reads
// back as RGB 200 at the centre, and the source stays ie8g.
TEST(ParamsVals, EXIFThumbnailFollowsTheAspectRatio) {
  TIEBitmap image(400, 300, TIEPixelFormat::ie8g);
  image.Fill(200);
  TImageIO io(&image);
  io.Params().UpdateEXIFThumbnail();
  ASSERT_TRUE(io.Params().EXIF_Bitmap);
  EXPECT_EQ(io.Params().EXIF_Bitmap->Width(), 160);
  EXPECT_EQ(io.Params().EXIF_Bitmap->Height(), 120);
  EXPECT_EQ(io.Params().EXIF_Bitmap->PixelRGB(80, 60), (TRGB{200, 200, 200}));
  EXPECT_EQ(image.PixelFormat(), TIEPixelFormat::ie8g);
}

// Sorting then adjacent_find finds any two fields sharing a name.
TEST(ParamsFields, NamesAreUniqueAndReadTheirField) {
  std::vector<std::string_view> names;
  for (const TIEParamField& f : IEParamFields()) names.push_back(f.Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());

  TIOParamsVals p;
  p.TGA_Compressed = false;
  p.JPEG_ColorSpace = TIOJPEGColorspace::ioJPEG_CMYK;
  p.PNG_Background = TRGB{3, 2, 1};
  p.JPEG_MarkerList.AddMarker(0xE1, reinterpret_cast<const uint8_t*>("Exif\0\0"), 6);
  // Get returns a typed value: a bool, an enum as its name, a TRGB as {r, g, b} (b3 g2 r1 gives
  // {1, 2, 3}), and the marker list as one "APP1: 6 bytes" line per marker. An unknown name gives
  // nullptr.
  EXPECT_EQ(IEParamFieldByName("TGA_Compressed")->Get(p), TIEParamValue(false));
  EXPECT_EQ(IEParamFieldByName("JPEG_ColorSpace")->Get(p), TIEParamValue(std::string("ioJPEG_CMYK")));
  EXPECT_EQ(IEParamFieldByName("PNG_Background")->Get(p), TIEParamValue(std::vector<double>{1, 2, 3}));
  EXPECT_EQ(IEParamFieldByName("JPEG_MarkerList")->Get(p),
            TIEParamValue(std::vector<std::string>{"APP1: 6 bytes"}));
  EXPECT_EQ(IEParamFieldByName("NoSuchField"), nullptr);
}

}  // namespace
}  // namespace murolux
