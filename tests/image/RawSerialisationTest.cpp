/*
 * Checks the RAW serialisation of TIEBitmap: the exact byte layout of one small image, lossless
 * round trips for every pixel format and row alignment, and the refusal of truncated or corrupted
 * input. Saving to a buffer and saving to a stream must give the same bytes, and CalcRAWSize must
 * predict their count. The malformed-input tests build one valid stream, overwrite a single field
 * at a known offset, and require both loaders to fail while leaving the target bitmap byte for
 * byte as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "image/TIEBitmap.h"

namespace murolux {
namespace {

using enum TIEPixelFormat;
using Bytes = std::vector<uint8_t>;

// Each int is cut to one byte, so multi-byte fields are spelt out little-endian, lowest byte
// first.
void Append(Bytes& b, std::initializer_list<int> values) {
  for (int v : values) b.push_back(uint8_t(v));
}

// Every stored byte, padding included, so a round trip must keep it all.
void FillRandom(TIEBitmap& bmp, std::mt19937& rng) {
  for (int y = 0; y < bmp.Height(); ++y)
    for (int i = 0; i < bmp.RowLen(); ++i) bmp.Scanline(y)[i] = uint8_t(rng());
}

TEST(RawSerialisation, WritesTheDocumentedLayout) {
  TIEBitmap bmp(2, 2, ie8g);
  bmp.SetPixel8(0, 0, 10);
  bmp.SetPixel8(1, 0, 20);
  bmp.SetPixel8(0, 1, 30);
  bmp.SetPixel8(1, 1, 40);
  bmp.SetBlackValue(1.5);
  bmp.SetChannelOffset(0, 1);
  bmp.SetChannelOffset(1, -1);
  bmp.SetChannelOffset(3, 0x01020304);
  bmp.SetEnableChannelOffset(true);
  bmp.SetContrast(7);

  // Twelve magic bytes, then every field in order; multi-byte values are little-endian.
  Bytes expected = {'T', 'I', 'E', 'B', 'I', 'T', 'M', 'A', 'P', 'R', 'A', 'W'};
  Append(expected, {0, 0, 0, 0});                    // version
  Append(expected, {0, 0, 0, 0});                    // palette length
  Append(expected, {2, 0, 0, 0, 2, 0, 0, 0});        // width, height
  Append(expected, {3, 0});                          // ie8g, not Full
  Append(expected, {0, 1, 0, 0});                    // PaletteUsed 256
  // 1.5 as an IEEE double is 0x3FF8000000000000, so its bytes run low to high as six zeros, 0xF8,
  // 0x3F.
  Append(expected, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F});  // BlackValue 1.5
  Append(expected, {0, 0, 0, 0, 0, 0, 0, 0});        // WhiteValue 0
  // Four 32-bit channel offsets: 1, -1 as 0xFFFFFFFF, the untouched 0, and 0x01020304 stored as 4,
  // 3, 2, 1.
  Append(expected, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 4, 3, 2, 1});
  Append(expected, {1});                           // EnableChannelOffset
  Append(expected, {7, 0, 0, 0, 32, 0, 0, 0});     // Contrast, BitAlignment
  // Two ie8g pixels make 2 bytes per row, padded to 4 by the 32-bit alignment.
  Append(expected, {10, 20, 0, 0, 30, 40, 0, 0});  // top row first, padded
  Append(expected, {0});                           // no alpha channel

  // The size prediction must match the layout exactly, not just bound it.
  EXPECT_EQ(bmp.CalcRAWSize(), int64_t(expected.size()));
  EXPECT_EQ(bmp.SaveRAWToBuffer(), expected);
  std::ostringstream out;
  bmp.SaveRAWToStream(out);
  const std::string s = out.str();
  EXPECT_EQ(Bytes(s.begin(), s.end()), expected);

  // With an alpha channel: its rows follow the flag, then its Full byte.
  bmp.SetAlphaPixel(1, 0, 9);
  // Setting one alpha pixel creates the alpha channel; its other pixels read 255 and its rows are
  // 4 bytes each.
  const Bytes withAlpha = bmp.SaveRAWToBuffer();
  ASSERT_EQ(int64_t(withAlpha.size()), bmp.CalcRAWSize());
  // 8 bytes are two 4-byte alpha rows and 1 byte is the alpha Full flag.
  ASSERT_EQ(withAlpha.size(), expected.size() + 8 + 1);
  const Bytes tail(withAlpha.end() - 10, withAlpha.end());
  // Tail: flag 1, row 0 as 255, 9, 255 padding, row 1 all 255 padding included, then Full 0
  // because one pixel is 9.
  EXPECT_EQ(tail, (Bytes{1, 255, 9, 255, 255, 255, 255, 255, 255, 0}));  // Fill pads too
}

struct RoundTripCase {
  TIEPixelFormat format;
  int alignment;
};

class RawRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RawRoundTrip, LoadsWhatWasSavedByteForByte) {
  const RoundTripCase c = GetParam();
  // The seed comes from the case, so each case is random but repeatable.
  std::mt19937 rng(int(c.format) * 100 + c.alignment);
  TIEBitmap bmp;
  bmp.SetBitAlignment(c.alignment);
  // Alignment is set before Allocate so the row length uses it; 13 pixels wide leaves padding at
  // most bit depths.
  ASSERT_TRUE(bmp.Allocate(13, 5, c.format));
  FillRandom(bmp, rng);
  bmp.SetFull(true);
  bmp.SetPaletteUsed(17);
  bmp.SetWhiteValue(200.25);
  bmp.SetChannelOffset(2, -40);
  bmp.SetContrast(-3);
  // Only the palette case gets a palette and an alpha channel, which the HasAlphaChannel check
  // expects.
  if (c.format == ie8p) {
    for (int i = 0; i < 256; ++i) bmp.SetPalette(i, TRGB{uint8_t(i), uint8_t(rng()), 7});
    FillRandom(*bmp.AlphaChannel(), rng);
    bmp.AlphaChannel()->SetFull(false);
  }
  const Bytes saved = bmp.SaveRAWToBuffer();
  ASSERT_EQ(int64_t(saved.size()), bmp.CalcRAWSize());

  // The target starts with another size, format and an alpha channel, so the load must replace all
  // of them.
  TIEBitmap fromBuffer(3, 3, ie24RGB);
  fromBuffer.SetAlphaPixel(0, 0, 5);
  ASSERT_TRUE(fromBuffer.LoadRAWFromBuffer(saved.data(), saved.size()));
  EXPECT_EQ(fromBuffer.PixelFormat(), c.format);
  EXPECT_EQ(fromBuffer.BitAlignment(), c.alignment);
  EXPECT_EQ(fromBuffer.PaletteUsed(), 17);
  EXPECT_EQ(fromBuffer.HasAlphaChannel(), c.format == ie8p);
  // Saving again and comparing bytes checks every field and padding byte in one step.
  EXPECT_EQ(fromBuffer.SaveRAWToBuffer(), saved);

  std::istringstream in(std::string(saved.begin(), saved.end()));
  TIEBitmap fromStream;
  ASSERT_TRUE(fromStream.LoadRAWFromStream(in));
  EXPECT_EQ(fromStream.SaveRAWToBuffer(), saved);
}

// Every format from ie1g up to kPixelFormatCount, each with 8, 16 and 32 bit row alignment.
std::vector<RoundTripCase> AllFormatsAndAlignments() {
  std::vector<RoundTripCase> cases;
  for (int f = int(ie1g); f < kPixelFormatCount; ++f)
    for (int a : {8, 16, 32}) cases.push_back({TIEPixelFormat(f), a});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, RawRoundTrip, ::testing::ValuesIn(AllFormatsAndAlignments()),
                         [](const auto& info) {
                           return std::string(PixelFormatName(info.param.format)) + "_align" +
                                  std::to_string(info.param.alignment);
                         });

TEST(RawSerialisation, EmptyImageKeepsItsFormat) {
  TIEBitmap empty(2, 2, ie24RGB);
  empty.FreeImage(true);
  const Bytes saved = empty.SaveRAWToBuffer();
  // 76 bytes is the header with no rows: 12 + 4 + 4 + 8 + 1 + 1 + 4 + 8 + 8 + 16 + 1 + 4 + 4, plus
  // the has-alpha byte.
  EXPECT_EQ(saved.size(), 76u);
  TIEBitmap target(4, 4, ie8g);
  ASSERT_TRUE(target.LoadRAWFromBuffer(saved.data(), saved.size()));
  EXPECT_TRUE(target.IsEmpty());
  EXPECT_EQ(target.PixelFormat(), ie24RGB);
}

// A valid stream to break: 3x2 ie24RGB, a 2-entry palette, an alpha channel.
// Offsets: palette 20, width 26, height 30, format 34, Full 35, PaletteUsed 36,
// black 40, white 48, offsets 56, enable 72, contrast 73, alignment 77,
// rows 81 (2 x 12), has-alpha 105, alpha rows 106 (2 x 4), alpha Full 114.
Bytes ValidStream() {
  // Nine pixel bytes per row are padded to 12, and three alpha bytes to 4, giving the 115 bytes
  // checked below.
  TIEBitmap bmp(3, 2, ie24RGB);
  std::mt19937 rng(5);
  FillRandom(bmp, rng);
  const TRGB palette[2] = {{1, 2, 3}, {4, 5, 6}};
  bmp.SetPaletteEntries(palette, 2);
  bmp.SetAlphaPixel(2, 1, 60);
  return bmp.SaveRAWToBuffer();
}

struct Corruption {
  const char* name;
  size_t offset;
  Bytes bytes;
};

class RawMalformed : public ::testing::Test {
 protected:
  // The target is a non-trivial image with alpha and contrast, so a partial load would show in the
  // saved bytes.
  void SetUp() override {
    target.Allocate(2, 2, ie8g);
    target.Fill(77);
    target.SetAlphaPixel(1, 1, 3);
    target.SetContrast(4);
    before = target.SaveRAWToBuffer();
  }
  // Each rejected input is tried on both loaders, and after each one the target must still save to
  // the bytes taken in SetUp.
  void ExpectRefused(const Bytes& data, const std::string& what) {
    EXPECT_FALSE(target.LoadRAWFromBuffer(data.data(), data.size())) << what;
    EXPECT_EQ(target.SaveRAWToBuffer(), before) << what;
    std::istringstream in(std::string(data.begin(), data.end()));
    EXPECT_FALSE(target.LoadRAWFromStream(in)) << what;
    EXPECT_EQ(target.SaveRAWToBuffer(), before) << what;
  }
  TIEBitmap target;
  Bytes before;
};

TEST_F(RawMalformed, TheBaseStreamIsValid) {
  const Bytes valid = ValidStream();
  ASSERT_EQ(valid.size(), 115u);
  TIEBitmap b;
  EXPECT_TRUE(b.LoadRAWFromBuffer(valid.data(), valid.size()));
}

TEST_F(RawMalformed, EveryTruncationIsRefused) {
  const Bytes valid = ValidStream();
  // Every proper prefix, from 0 up to 114 bytes, must fail.
  for (size_t n = 0; n < valid.size(); ++n)
    ExpectRefused(Bytes(valid.begin(), valid.begin() + long(n)), "length " + std::to_string(n));
  // A null pointer with zero length is refused as well.
  EXPECT_FALSE(target.LoadRAWFromBuffer(nullptr, 0));
}

TEST_F(RawMalformed, CorruptHeadersAreRefused) {
  const Corruption cases[] = {
      {"bad magic", 0, {'X'}},
      {"negative version", 12, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"negative palette length", 16, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge palette length", 16, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"palette longer than the data", 16, {0x00, 0x01, 0x00, 0x00}},
      {"zero width", 26, {0, 0, 0, 0}},
      {"negative width", 26, {0xFD, 0xFF, 0xFF, 0xFF}},
      {"size beyond the limit", 26, {0, 0, 0x10, 0, 0, 0, 0x10, 0}},
      {"allowed size, missing rows", 26, {0, 0x80, 0, 0, 0, 0x80, 0, 0}},
      {"format ordinal 11", 34, {11}},
      {"format ordinal 255", 34, {255}},
      {"ienull with a size", 34, {0}},
      {"Full flag 2", 35, {2}},
      {"negative PaletteUsed", 36, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"NaN black value", 40, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}},
      {"EnableChannelOffset 2", 72, {2}},
      {"alignment 0", 77, {0, 0, 0, 0}},
      {"alignment 7", 77, {7, 0, 0, 0}},
      {"alignment 64", 77, {64, 0, 0, 0}},
      {"has-alpha flag 2", 105, {2}},
      {"alpha Full flag 2", 114, {2}},
  };
  // Each case starts from a fresh valid stream, so only one field is broken at a time.
  for (const Corruption& c : cases) {
    Bytes data = ValidStream();
    std::copy(c.bytes.begin(), c.bytes.end(), data.begin() + long(c.offset));
    ExpectRefused(data, c.name);
  }
}

TEST_F(RawMalformed, AFailedAllocationChangesNothing) {
  const Bytes valid = ValidStream();
  // The destructor restores the global settings when the test ends, even after a failed ASSERT.
  struct RestoreSettings {
    TIEImageSettings saved = IEGlobalSettings();
    ~RestoreSettings() { IEGlobalSettings() = saved; }
  } restore;
  // A 16-byte contiguous limit with fragmenting and disk fallback turned off means no pixel store
  // can be created for the load.
  IEGlobalSettings().MaxContiguousBlock = 16;
  IEGlobalSettings().AutoFragmentBitmap = false;
  IEGlobalSettings().UseDiskOnMemoryFailure = false;
  ASSERT_EQ(target.Location(), TIELocation::ieMemory);
  ExpectRefused(valid, "no memory for the pixels");
}

}  // namespace
}  // namespace murolux
