// The GIF reader, the frame composition and the writer, on small files built
// block by block.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "io/TIOParamsVals.h"
#include "io/gif/GifCodec.h"
#include "GifTestSupport.h"
#include "JpegPngTestSupport.h"
#include "tests/Succeeded.h"

namespace murolux {
namespace {

using namespace murolux::testing;
using enum TIEPixelFormat;

const TGifColor kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
const std::vector<TGifColor> kFour{kBlack, kRed, kGreen, kBlue};

TRGB Rgb(TGifColor c) { return TRGB{c.b, c.g, c.r}; }

struct TLoad {
  TIEBitmap bitmap;
  TIOParamsVals params;
  TTestProgress progress;
};

void Load(const std::vector<uint8_t>& file, TLoad& load, int index = 0, bool native = false) {
  load.params.SetGIF_ImageIndex(index);
  load.params.IsNativePixelFormat = native;
  IEReadGIF(file.data(), file.size(), load.bitmap, load.params, load.progress.rec);
}

std::vector<uint8_t> Save(TIEBitmap& bitmap, TIOParamsVals& params) {
  TTestProgress progress;
  std::ostringstream out;
  IEWriteGIF(out, bitmap, params, progress.rec);
  EXPECT_FALSE(progress.aborting) << progress.reason;
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

uint8_t Alpha(TIEBitmap& b, int x, int y) { return b.HasAlphaChannel() ? b.AlphaChannel()->Pixel8(x, y) : 255; }

TEST(GifReader, PixelFormatFollowsTheColourTable) {
  const std::vector<uint8_t> pixels{0, 1, 1, 0};
  TLoad bw, wb, native;
  Load(TGifBuilder(2, 2, {kBlack, kWhite}).Image(0, 0, 2, 2, pixels).Finish(), bw);
  ASSERT_FALSE(bw.progress.aborting) << bw.progress.reason;
  EXPECT_EQ(bw.bitmap.PixelFormat(), ie1g);
  EXPECT_TRUE(bw.bitmap.PixelBit(1, 0));
  EXPECT_FALSE(bw.bitmap.PixelBit(1, 1));
  EXPECT_EQ(bw.params.BitsPerSample, 1);

  const auto whiteBlack = TGifBuilder(2, 2, {kWhite, kBlack}).Image(0, 0, 2, 2, pixels).Finish();
  Load(whiteBlack, wb);
  EXPECT_EQ(wb.bitmap.PixelFormat(), ie24RGB);
  EXPECT_EQ(wb.bitmap.Pixel24(1, 0), Rgb(kBlack));
  EXPECT_EQ(wb.bitmap.Pixel24(0, 0), Rgb(kWhite));
  Load(whiteBlack, native, 0, true);
  EXPECT_EQ(native.bitmap.PixelFormat(), ie8p);
  EXPECT_EQ(native.bitmap.Pixel8(1, 0), 1);
  EXPECT_EQ(native.bitmap.Palette(0), Rgb(kWhite));
  EXPECT_EQ(native.bitmap.PaletteUsed(), 2);
  EXPECT_EQ(native.params.ColorMapCount(), 2);
}

TEST(GifReader, ReportsTheImageAndItsControlExtension) {
  TLoad load;
  Load(TGifBuilder(9, 8, kFour, 2, "GIF87a")
           .Control(1, 35, 3)
           .Image(4, 5, 2, 1, {3, 1}, 2, {}, true)
           .Raw({0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0})  // one comment in two sub-blocks
           .Raw({0x21, 0xFE, 3, 'x', 0, 'y', 0})                 // text ends at a zero byte
           .Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0})
           .Finish(),
       load);
  ASSERT_FALSE(load.progress.aborting) << load.progress.reason;
  const TIOParamsVals& p = load.params;
  EXPECT_EQ(p.GIF_Version, "GIF87a");
  EXPECT_EQ(p.GIF_WinWidth, 9);
  EXPECT_EQ(p.GIF_WinHeight, 8);
  EXPECT_EQ(p.GIF_XPos, 4);
  EXPECT_EQ(p.GIF_YPos, 5);
  EXPECT_EQ(p.Width, 2);
  EXPECT_EQ(p.Height, 1);
  EXPECT_EQ(p.GIF_DelayTime, 35);
  EXPECT_TRUE(p.GIF_FlagTranspColor);
  EXPECT_EQ(p.GIF_TranspColor, Rgb(kBlue));
  EXPECT_EQ(p.GIF_Background, Rgb(kGreen));
  EXPECT_TRUE(p.GIF_Interlaced);
  EXPECT_EQ(p.GIF_Action, TIEGIFAction::ioGIF_DontRemove);
  EXPECT_EQ(p.GIF_ImageCount(), 1);
  EXPECT_EQ(p.GIF_Comments, (std::vector<std::string>{"abcde", "x"}));
  EXPECT_EQ(Alpha(load.bitmap, 0, 0), 0);
  EXPECT_EQ(Alpha(load.bitmap, 1, 0), 255);
  EXPECT_EQ(load.bitmap.Pixel24(1, 0), Rgb(kRed));

  TLoad plain;
  Load(TGifBuilder(1, 1, kFour).Image(0, 0, 1, 1, {1}).Finish(), plain);
  EXPECT_EQ(plain.params.GIF_DelayTime, 0);
  EXPECT_FALSE(plain.params.GIF_FlagTranspColor);
  EXPECT_FALSE(plain.bitmap.HasAlphaChannel());
}

TEST(GifReader, IndicesOutsideTheColourTable) {
  // Background and transparent indices past the table read as black and
  // mark nothing; a pixel past the table fails the load.
  TLoad load;
  Load(TGifBuilder(2, 1, {kRed, kWhite}, 200).Control(0, 0, 9).Image(0, 0, 2, 1, {1, 0}).Finish(), load);
  ASSERT_FALSE(load.progress.aborting) << load.progress.reason;
  EXPECT_EQ(load.params.GIF_Background, TRGB{});
  EXPECT_EQ(load.params.GIF_TranspColor, TRGB{});
  EXPECT_FALSE(load.bitmap.HasAlphaChannel());

  TLoad beyond;
  Load(TGifBuilder(2, 1, {kRed, kWhite}).Image(0, 0, 2, 1, {1, 3}).Finish(), beyond);
  EXPECT_TRUE(beyond.progress.aborting);

  // Without any colour table the indices read as gray levels.
  TLoad none;
  Load(TGifBuilder(2, 1, {}).Image(0, 0, 2, 1, {200, 3}, 8).Finish(), none);
  ASSERT_FALSE(none.progress.aborting) << none.progress.reason;
  EXPECT_EQ(none.bitmap.Pixel24(0, 0), (TRGB{200, 200, 200}));
  EXPECT_EQ(none.bitmap.Pixel24(1, 0), (TRGB{3, 3, 3}));
}

TEST(GifReader, TruncatedFilesAndMissingFrames) {
  std::vector<uint8_t> pixels(40 * 30);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 4);
  const auto whole = TGifBuilder(40, 30, kFour).Image(0, 0, 40, 30, pixels).Finish();
  // Cut inside the data: the last sub-block claims more than is left.
  for (size_t cut : {whole.size() - 3, whole.size() - 20, size_t(40)}) {
    SCOPED_TRACE(cut);
    TLoad load;
    Load(std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)), load);
    ASSERT_FALSE(load.progress.aborting) << load.progress.reason;
    EXPECT_EQ(load.bitmap.Width(), 40);
    EXPECT_EQ(load.bitmap.Pixel24(1, 0), Rgb(kRed));
  }
  TLoad header;
  Load(std::vector<uint8_t>(whole.begin(), whole.begin() + 10), header);
  EXPECT_TRUE(header.progress.aborting);

  TLoad past;
  Load(whole, past, 1);
  EXPECT_TRUE(past.progress.aborting);
  EXPECT_EQ(past.params.GIF_ImageCount(), 1);

  // A frame far larger than its data could ever describe is refused unread.
  TLoad bomb;
  Load(TGifBuilder(30000, 30000, kFour).Raw({0x2C, 0, 0, 0, 0, 0x30, 0x75, 0x30, 0x75, 0, 2, 1, 0x44, 0}).Finish(),
       bomb);
  EXPECT_TRUE(bomb.progress.aborting);
}

// Three frames on a 4 x 4 screen: a full red one removed to the background,
// a green 2 x 2 one at (1, 1) asking to restore the previous picture (kept,
// as the composition keeps it), and a blue 2 x 2 one at (3, 3) reaching past
// the screen.
std::vector<uint8_t> Animation() {
  return TGifBuilder(4, 4, kFour, 0)
      .Control(2, 10)
      .Image(0, 0, 4, 4, std::vector<uint8_t>(16, 1))
      .Control(3, 20, 0)
      .Image(1, 1, 2, 2, {2, 2, 0, 2})
      .Control(1, 30)
      .Image(3, 3, 2, 2, {3, 3, 3, 3})
      .Finish();
}

TEST(GifComposition, FramesFollowTheirDisposal) {
  TLoad first, second, third;
  Load(Animation(), first, 0);
  Load(Animation(), second, 1);
  Load(Animation(), third, 2);
  for (TLoad* l : {&first, &second, &third}) ASSERT_FALSE(l->progress.aborting) << l->progress.reason;
  EXPECT_EQ(first.params.GIF_ImageCount(), 3);
  EXPECT_EQ(first.bitmap.Width(), 4);
  EXPECT_EQ(first.bitmap.Pixel24(3, 3), Rgb(kRed));
  EXPECT_EQ(Alpha(first.bitmap, 3, 3), 255);

  // The red frame went back to the background, transparent.
  EXPECT_EQ(second.params.GIF_DelayTime, 20);
  EXPECT_EQ(second.bitmap.Pixel24(1, 1), Rgb(kGreen));
  EXPECT_EQ(Alpha(second.bitmap, 1, 1), 255);
  EXPECT_EQ(Alpha(second.bitmap, 0, 0), 0);
  EXPECT_EQ(Alpha(second.bitmap, 1, 2), 0) << "the green frame's transparent pixel";
  EXPECT_EQ(second.params.GIF_Action, TIEGIFAction::ioGIF_DrawBackground);
  EXPECT_EQ(second.params.GIF_XPos, 0);

  // The canvas grew to hold the blue frame whole; the green one stayed.
  EXPECT_EQ(third.bitmap.Width(), 5);
  EXPECT_EQ(third.bitmap.Height(), 5);
  EXPECT_EQ(third.params.Width, 5);
  EXPECT_EQ(third.bitmap.Pixel24(4, 4), Rgb(kBlue));
  EXPECT_EQ(third.bitmap.Pixel24(2, 1), Rgb(kGreen));
  EXPECT_EQ(Alpha(third.bitmap, 2, 1), 255);
  EXPECT_EQ(Alpha(third.bitmap, 0, 0), 0);
}

TEST(GifComposition, EmptyFramesAndEmptyFiles) {
  // An empty frame far off the screen draws nothing and leaves the canvas alone.
  TLoad load;
  Load(TGifBuilder(3, 2, kFour)
           .Image(0, 0, 1, 1, {2})
           .Raw({0x2C, 0x60, 0xEA, 0x60, 0xEA, 0, 0, 5, 0, 0, 2, 0})  // 0 x 5 at (60000, 60000)
           .Finish(),
       load, 1);
  ASSERT_FALSE(load.progress.aborting) << load.progress.reason;
  EXPECT_EQ(load.bitmap.Width(), 3);
  EXPECT_EQ(load.bitmap.Height(), 2);
  EXPECT_EQ(load.bitmap.Pixel24(0, 0), Rgb(kGreen));

  // No image at all: the logical screen, empty; no screen either: a failure.
  TLoad screen, nothing;
  Load(TGifBuilder(2, 1, kFour, 1).Finish(), screen);
  ASSERT_FALSE(screen.progress.aborting) << screen.progress.reason;
  EXPECT_EQ(screen.bitmap.Width(), 2);
  EXPECT_EQ(screen.bitmap.Pixel24(1, 0), Rgb(kRed));
  EXPECT_EQ(Alpha(screen.bitmap, 1, 0), 0);
  Load(TGifBuilder(0, 1, kFour).Finish(), nothing);
  EXPECT_TRUE(nothing.progress.aborting);
}

TEST(GifWriter, RoundTripsThroughTheFront) {
  TIEBitmap source;
  FillGradient(source, 15, 17);  // 255 colours: the quantizer's exact table
  source.AlphaChannel()->SetPixel8(5, 6, 0);
  TImageIO io(&source);
  io.Params().BitsPerSample = 16;  // left over from a 16-bit PNG
  io.Params().GIF_Interlaced = true;
  io.Params().GIF_Comments = {"", std::string(300, 'c'), "short"};
  std::stringstream file;
  ASSERT_TRUE(testing::Succeeded(io.SaveToStreamGIF(file)));

  TImageIO back;
  ASSERT_TRUE(testing::Succeeded(back.LoadFromStreamGIF(file)));
  EXPECT_EQ(back.Params().ImageCount(), 1);
  const TIOParamsVals& p = back.Params();
  EXPECT_EQ(p.BitsPerSample, 8);
  EXPECT_TRUE(p.GIF_Interlaced);
  EXPECT_TRUE(p.GIF_FlagTranspColor);
  EXPECT_EQ(p.GIF_Comments, (std::vector<std::string>{std::string(300, 'c'), "short"}));
  TIEBitmap& b = *back.IEBitmap();
  ASSERT_EQ(b.Width(), 15);
  EXPECT_EQ(Alpha(b, 5, 6), 0);
  EXPECT_EQ(Alpha(b, 6, 6), 255);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 15; ++x)
      if (x != 5 || y != 6) {
        ASSERT_EQ(b.Pixel24(x, y), source.Pixel24(x, y)) << x << "," << y;
      }
  EXPECT_EQ(TColor2TRGB(back.Background()), p.GIF_TranspColor);
}

TEST(GifWriter, PaletteIndicesAndDepths) {
  // An ie8p image using index 200 with four bits asked for: the file widens
  // to eight bits rather than writing indices that are clear or end codes.
  TIEBitmap indexed(3, 1, ie8p);
  indexed.SetPalette(200, TRGB{10, 20, 30});
  indexed.SetPalette(17, TRGB{1, 2, 3});
  indexed.SetPixel8(0, 0, 200);
  indexed.SetPixel8(1, 0, 17);
  TIOParamsVals params;
  params.BitsPerSample = 4;
  params.GIF_XPos = 2;
  TLoad load;
  Load(Save(indexed, params), load);
  ASSERT_FALSE(load.progress.aborting) << load.progress.reason;
  EXPECT_EQ(load.params.BitsPerSample, 8);
  EXPECT_EQ(load.bitmap.Pixel24(0, 0), (TRGB{10, 20, 30}));
  EXPECT_EQ(load.bitmap.Pixel24(1, 0), (TRGB{1, 2, 3}));
  EXPECT_EQ(load.params.GIF_WinWidth, 5) << "the screen holds the image at its position";

  // One bit: the image's own two colours, the first met as index 0.
  TIEBitmap two(2, 2, ie24RGB);
  two.Fill(double(TRGB2TColor(TRGB{0, 0, 200})));
  two.SetPixel24(1, 1, TRGB{0, 100, 0});
  TIOParamsVals oneBit;
  oneBit.BitsPerSample = 1;
  TLoad bits;
  Load(Save(two, oneBit), bits, 0, true);
  ASSERT_FALSE(bits.progress.aborting) << bits.progress.reason;
  EXPECT_EQ(bits.params.BitsPerSample, 1);
  EXPECT_EQ(bits.bitmap.Pixel8(0, 0), 0);
  EXPECT_EQ(bits.bitmap.Pixel8(1, 1), 1);
  EXPECT_EQ(bits.bitmap.Palette(1), (TRGB{0, 100, 0}));
}

}  // namespace
}  // namespace murolux
