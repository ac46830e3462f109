#include "proc/PosterConversion.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"
#include "proc/TImageProc.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

uint64_t Fnv1a(const TIEBitmap& bmp) {
  uint64_t h = 1469598103934665603ull;
  const size_t bytes = size_t(bmp.Width()) * size_t(bmp.BitCount()) / 8;
  for (int y = 0; y < bmp.Height(); ++y)
    for (size_t i = 0; i < bytes; ++i) h = (h ^ bmp.Scanline(y)[i]) * 1099511628211ull;
  return h;
}

void LoadPhoto(TDocument& view) {
  TImageIO io(view.IEBitmap());
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(MUROLUX_TEST_DATA "/photos/coffee.ppm")));
  ASSERT_EQ(view.IEBitmap()->Width(), 600);
}

std::set<uint32_t> Colours(const TIEBitmap& bmp) {
  std::set<uint32_t> colours;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) colours.insert(TRGB2TColor(bmp.Pixel24(x, y)));
  return colours;
}

TEST(PosterConversion, LayersAndSettingsOfTheThreeLayerDocument) {
  TDocument view;
  LoadPhoto(view);
  view.Proc().SetUndoLimit(25);
  StartConversion(view.Proc(), TPosterOptions{5, 3, 77, false});
  ASSERT_EQ(view.LayersCount(), 3);
  EXPECT_EQ(view.LayersCurrent(), 2);
  EXPECT_EQ(view.Layers(1)->Operation(), TIERenderOperation::ielNormal);
  EXPECT_EQ(view.Layers(1)->Transparency(), 255);
  EXPECT_EQ(view.Layers(2)->Operation(), TIERenderOperation::ielStamp);
  EXPECT_EQ(view.Layers(2)->Transparency(), 77);
  EXPECT_LE(Colours(*view.Layers(1)->Bitmap()).size(), 5u);
  EXPECT_EQ(Colours(*view.Layers(2)->Bitmap()), Colours(*view.Layers(1)->Bitmap()));
  EXPECT_EQ(view.Proc().UndoCaptions(0), "ConvertTo 5");
  EXPECT_EQ(view.Proc().UndoCaptions(1), "Blur 3.00");

  // Randomize recolours the upper two layers alike and leaves the photograph.
  const uint64_t photo = Fnv1a(*view.Layers(0)->Bitmap());
  std::mt19937 generator(1);
  Randomize(view.Proc(), DrawRandomShifts(generator));
  EXPECT_EQ(Fnv1a(*view.Layers(0)->Bitmap()), photo);
  EXPECT_EQ(Fnv1a(*view.Layers(1)->Bitmap()), Fnv1a(*view.Layers(2)->Bitmap()));
  EXPECT_EQ(view.LayersCurrent(), 2);
}

// Computed once and reviewed by looking at the picture: a warm six-colour
// poster of the cup on its saucer. Any change to an arithmetic rule of the
// enhancement, blur, quantizer, stamp blend or flattening changes it.
TEST(PosterConversion, GoldenChecksumOfTheSamplePhoto) {
  TDocument view;
  LoadPhoto(view);
  StartConversion(view.Proc(), TPosterOptions{6, 4, 128, true});
  TIEBitmap flat;
  FlattenOntoWhite(view, flat);
  ASSERT_EQ(flat.PixelFormat(), TIEPixelFormat::ie24RGB);
  EXPECT_EQ(Fnv1a(flat), 0x2e05604c293467feull) << std::hex << Fnv1a(flat);
}

}  // namespace
}  // namespace murolux
