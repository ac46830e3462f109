/*
 * Checks how a TImageIO that belongs to, or is attached to, a document aims at that document's
 * bitmap. A load goes into the current layer, leaves the other layers alone, passes the default
 * resolution on to the document and fires its image-change callback. The IO's target follows the
 * current layer as layers are added or chosen. Once the document is detached or destroyed, the IO
 * falls back to a bitmap of its own.
 */
#include <gtest/gtest.h>

#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "layers/TDocument.h"
#include "tests/io/BitmapFiles.h"
#include "tests/io/TempDir.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

// A 3x2 ie24RGB picture saved as PPM.
std::string SavePicture(const testing::TTempDir& dir, TColor colour) {
  // Every pixel gets the same colour, so any pixel can be checked after loading.
  TIEBitmap picture(3, 2, ie24RGB);
  picture.Fill(colour);
  const std::string name = dir.File("picture.ppm");
  EXPECT_TRUE(testing::WriteBitmap(picture, name));
  return name;
}

TEST(ImageIODocument, LoadGoesIntoTheCurrentLayerAndUpdatesTheView) {
  testing::TTempDir dir;
  const std::string name = SavePicture(dir, RGBToColor(10, 20, 30));
  TDocument view;
  view.SetDPI(72, 72);
  int changes = 0;
  view.SetOnImageChange([&] { ++changes; });
  view.LayersAdd(5, 5, ie24RGB);  // layer 1 current
  view.IO().LoadFromFile(name);
  ASSERT_FALSE(view.IO().Aborting()) << view.IO().ErrorMessage();
  EXPECT_EQ(view.Layers(1)->Bitmap()->Width(), 3);
  // TRGB lists the channels in the reverse order of RGBToColor's arguments, so 10, 20, 30 reads
  // back as {30, 20, 10}.
  EXPECT_EQ(view.Layers(1)->Bitmap()->Pixel24(2, 1), (TRGB{30, 20, 10}));
  // Layer 0 was not current, so the load must not touch it.
  EXPECT_TRUE(view.Layers(0)->Bitmap()->IsEmpty());
  // A PPM states no resolution: the default reaches the view.
  EXPECT_EQ(view.DpiX(), 300);
  EXPECT_GE(changes, 1);
}

TEST(ImageIODocument, TargetFollowsTheCurrentLayer) {
  testing::TTempDir dir;
  const std::string name = SavePicture(dir, clWhite);
  TDocument view;
  TImageIO& io = view.IO();
  EXPECT_EQ(io.IEBitmap(), view.IEBitmap());
  view.LayersAdd(4, 4, ie24RGB);
  EXPECT_EQ(io.IEBitmap(), view.IEBitmap());
  view.SetLayersCurrent(0);
  // After SetLayersCurrent(0) the IO's bitmap is layer 0's, and the load below must land there
  // rather than in the newer layer 1.
  EXPECT_EQ(io.IEBitmap(), view.Layers(0)->Bitmap());
  io.LoadFromFile(name);
  EXPECT_EQ(view.Layers(0)->Bitmap()->Width(), 3);
  EXPECT_EQ(view.Layers(1)->Bitmap()->Width(), 4);
}

TEST(ImageIODocument, DetachingOrDestroyingTheViewLeavesAFrontOfItsOwn) {
  TImageIO io;
  {
    TDocument view;
    io.SetAttachedDocument(&view);
    EXPECT_EQ(io.IEBitmap(), view.IEBitmap());
  }
  // The document is gone here; the IO must have dropped its link and still hold a bitmap of its
  // own.
  ASSERT_NE(io.IEBitmap(), nullptr);
  EXPECT_EQ(io.AttachedDocument(), nullptr);
  io.IEBitmap()->Allocate(2, 2, ie8g);  // the fallback bitmap is usable
  EXPECT_EQ(io.IEBitmap()->Width(), 2);

  TDocument other;
  io.SetAttachedDocument(&other);
  io.SetAttachedDocument(nullptr);
  ASSERT_NE(io.IEBitmap(), nullptr);
  // Detaching with nullptr must give back a separate bitmap, not keep pointing at the other
  // document's.
  EXPECT_NE(io.IEBitmap(), other.IEBitmap());
}

}  // namespace
}  // namespace murolux
