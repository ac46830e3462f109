// The document: the layer stack with its own engine and file front, and files loaded as layers.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "proc/TImageProc.h"
#include "tests/io/BitmapFiles.h"
#include "tests/io/TempDir.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;

// A 3x2 ie24RGB picture saved as PPM.
std::string SavePicture(const testing::TTempDir& dir, TColor colour) {
  // Fills the 3x2 bitmap with one colour and saves it; EXPECT is used rather than ASSERT because a
  // gtest ASSERT cannot sit in a function that returns a value.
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
  // 72 dpi is set first, so reading 300 after the load shows that the loaded file's default
  // replaced it.
  view.SetDPI(72, 72);
  int changes = 0;
  view.SetOnImageChange([&] { ++changes; });
  view.LayersAdd(5, 5, ie24RGB);  // layer 1 current
  ASSERT_TRUE(testing::Succeeded(view.IO().LoadFromFile(name)));
  EXPECT_EQ(view.Layers(1)->Bitmap()->Width(), 3);
  // RGBToColor(10, 20, 30) reads back as TRGB{30, 20, 10} because TRGB's fields are listed blue,
  // green, red.
  EXPECT_EQ(view.Layers(1)->Bitmap()->Pixel24(2, 1), (TRGB{30, 20, 10}));
  // The load touched only the current layer; layer 0 stays empty.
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
  // The front's target bitmap is the document's current layer, both before and after a layer is
  // added.
  EXPECT_EQ(io.IEBitmap(), view.IEBitmap());
  view.LayersAdd(4, 4, ie24RGB);
  EXPECT_EQ(io.IEBitmap(), view.IEBitmap());
  // Switching the current layer moves the target too, so this load replaces layer 0 and leaves
  // layer 1 at width 4.
  view.SetLayersCurrent(0);
  EXPECT_EQ(io.IEBitmap(), view.Layers(0)->Bitmap());
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(name)));
  EXPECT_EQ(view.Layers(0)->Bitmap()->Width(), 3);
  EXPECT_EQ(view.Layers(1)->Bitmap()->Width(), 4);
}

TEST(Document, AddingAFileThatCannotBeReadLeavesNoLayer) {
  testing::TTempDir dir;
  {
    std::ofstream ppm(dir.File("small.ppm"), std::ios::binary);
    // A 2x1 PPM whose six sample bytes are all 40.
    ppm << "P6\n2 1\n255\n" << std::string(6, char(40));
  }
  TDocument view;
  view.IEBitmap()->Allocate(8, 6, ie24RGB);
  // A file that cannot be read returns -1 and leaves the layer count and the current layer as they
  // were.
  EXPECT_EQ(view.LayersAdd(dir.File("missing.ppm"), 0, 0), -1);
  EXPECT_EQ(view.LayersCount(), 1);
  EXPECT_EQ(view.LayersCurrent(), 0);
  // The new layer is added at index 1, becomes current and keeps the offset given, negative values
  // included.
  const int idx = view.LayersAdd(dir.File("small.ppm"), 3, -4);
  ASSERT_EQ(idx, 1);
  EXPECT_EQ(view.LayersCurrent(), 1);
  EXPECT_EQ(view.IEBitmap()->Width(), 2);
  EXPECT_EQ(view.IEBitmap()->Pixel24(1, 0), (TRGB{40, 40, 40}));
  EXPECT_EQ(view.CurrentLayer()->PosX(), 3);
  EXPECT_EQ(view.CurrentLayer()->PosY(), -4);
}

// The engine and the front are made once, attached to the document, and
// report their progress and the end of their work through the document.
TEST(Document, EngineAndFrontReportThroughTheDocument) {
  testing::TTempDir dir;
  const std::string name = SavePicture(dir, RGBToColor(10, 20, 30));
  TDocument view;
  std::vector<int> progress;
  int finished = 0;
  view.SetOnProgress([&](int percent) { progress.push_back(percent); });
  view.SetOnFinishWork([&] { ++finished; });

  TImageProc& proc = view.Proc();
  // Proc() and IO() give the same object on every call.
  EXPECT_EQ(&view.Proc(), &proc);
  EXPECT_EQ(proc.AttachedLayerStack(), &view);
  EXPECT_TRUE(proc.AutoUndo());
  TImageIO& io = view.IO();
  EXPECT_EQ(&view.IO(), &io);
  EXPECT_EQ(io.AttachedLayerStack(), &view);

  // The load reports progress ending at 100 and exactly one end of work.
  ASSERT_TRUE(testing::Succeeded(io.LoadFromFile(name)));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(finished, 1);

  progress.clear();
  // A filter run on the engine reports the same way, raising the finish count to 2.
  proc.Blur(1);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(finished, 2);
}

}  // namespace
}  // namespace murolux
