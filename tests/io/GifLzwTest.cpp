// The GIF LZW coders: the code stream the encoder writes, round trips through
// table resets and interlacing, and the decoder on streams other encoders
// write (no clear after a full table) or that are damaged.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "io/gif/GifLzw.h"

namespace murolux {
namespace {

std::vector<uint8_t> Encode(const std::vector<uint8_t>& indices, int h, int w, int bits, bool interlaced) {
  std::ostringstream out;
  EXPECT_TRUE(GifLzwEncode(out, h, w, bits, indices.data(), interlaced));
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Decodes data into h x w indices; false when the decoder refused them.
bool Decode(const std::vector<uint8_t>& data, int h, int w, bool interlaced, std::vector<uint8_t>& out) {
  out.assign(size_t(w) * size_t(h), 0);
  const uint8_t* pos = data.data();
  const bool ok = GifLzwDecode(pos, data.data() + data.size(), h, w, out.data(), interlaced);
  if (!ok) {
    EXPECT_EQ(pos, data.data()) << "a refused stream leaves the position alone";
  }
  return ok;
}

std::vector<uint8_t> RandomIndices(size_t n, int colors, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& x : v) x = uint8_t(rng() % unsigned(colors));
  return v;
}

// Minimum code size, then the codes as sub-blocks of at most 255 bytes.
std::vector<uint8_t> Pack(int minCodeSize, const std::vector<std::pair<int, int>>& codes) {
  std::vector<uint8_t> bytes;
  uint64_t acc = 0;
  int n = 0;
  for (auto [code, width] : codes) {
    acc |= uint64_t(code) << n;
    n += width;
    for (; n >= 8; n -= 8, acc >>= 8) bytes.push_back(uint8_t(acc));
  }
  if (n > 0) bytes.push_back(uint8_t(acc));
  std::vector<uint8_t> out{uint8_t(minCodeSize)};
  for (size_t i = 0; i < bytes.size(); i += 255) {
    const size_t len = std::min<size_t>(255, bytes.size() - i);
    out.push_back(uint8_t(len));
    out.insert(out.end(), bytes.begin() + long(i), bytes.begin() + long(i + len));
  }
  out.push_back(0);
  return out;
}

// An encoder that never sends a clear code: once the table is full it goes on
// with the strings it has, as several other encoders do.
std::vector<uint8_t> EncodeWithoutClears(const std::vector<uint8_t>& indices, int m) {
  std::map<std::pair<int, int>, int> table;
  int next = (1 << m) + 2, width = m + 1;
  std::vector<std::pair<int, int>> codes{{1 << m, width}};
  auto emit = [&](int code) {
    codes.emplace_back(code, width);
    if (next < 4096 && next > (1 << width) - 1) ++width;
  };
  int prefix = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    auto it = table.find({prefix, indices[i]});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) table[{prefix, indices[i]}] = next++;
    prefix = indices[i];
  }
  emit(prefix);
  emit((1 << m) + 1);
  return Pack(m, codes);
}

TEST(GifLzw, OnePixelGivesClearIndexEnd) {
  // clear (4), 0, end (5) in three bits each.
  EXPECT_EQ(Encode({0}, 1, 1, 2, false), (std::vector<uint8_t>{2, 2, 0x44, 0x01, 0}));
}

TEST(GifLzw, RoundTripsAcrossDepthsSizesAndTableResets) {
  struct TCase {
    int w, h, bits;
    bool interlaced;
  };
  // 300 x 300 random bytes fill the table many times over; 1 x 1 and 1-bit
  // images use the smallest code size; odd heights test the interlace passes.
  for (const TCase c : {TCase{300, 300, 8, false}, TCase{97, 61, 4, true}, TCase{1, 1, 1, false},
                        TCase{5, 10, 1, true}, TCase{640, 3, 8, true}, TCase{33, 33, 3, false}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " bits " << c.bits);
    const auto indices = RandomIndices(size_t(c.w) * size_t(c.h), 1 << c.bits, unsigned(c.w * c.h));
    const auto data = Encode(indices, c.h, c.w, c.bits, c.interlaced);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(data, c.h, c.w, c.interlaced, out));
    EXPECT_EQ(out, indices);
  }
  // A flat image makes the longest strings.
  const std::vector<uint8_t> flat(500 * 400, 7);
  std::vector<uint8_t> out;
  ASSERT_TRUE(Decode(Encode(flat, 400, 500, 8, false), 400, 500, false, out));
  EXPECT_EQ(out, flat);
}

TEST(GifLzw, SubBlocksHoldAtMost254Bytes) {
  const auto data = Encode(RandomIndices(4000, 256, 1), 40, 100, 8, false);
  size_t pos = 1, blocks = 0;
  while (data[pos] != 0) {
    EXPECT_LE(data[pos], 254);
    pos += 1 + data[pos];
    ++blocks;
  }
  EXPECT_EQ(pos + 1, data.size());
  EXPECT_GT(blocks, 1u);
}

TEST(GifLzw, InterlacedRowsFollowTheFourPasses) {
  std::vector<int> rows;
  for (int r = 0; r < 10; ++r) rows.push_back(GifInterlacedRow(r, 10));
  EXPECT_EQ(rows, (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

TEST(GifLzw, DecodesAFullTableWithoutAClearCode) {
  const auto indices = RandomIndices(200 * 200, 256, 7);
  std::vector<uint8_t> out;
  ASSERT_TRUE(Decode(EncodeWithoutClears(indices, 8), 200, 200, false, out));
  EXPECT_EQ(out, indices);
}

TEST(GifLzw, RefusesDamagedStreamsAndKeepsWhatShortOnesGive) {
  std::vector<uint8_t> out;
  // A code above the next free one (7 when 6 is next).
  EXPECT_FALSE(Decode(Pack(2, {{4, 3}, {1, 3}, {7, 3}}), 1, 2, false, out));
  // A first code that is not an index, without a clear before it.
  EXPECT_FALSE(Decode(Pack(2, {{6, 3}}), 1, 2, false, out));
  // An end code straight after a clear.
  EXPECT_FALSE(Decode(Pack(2, {{4, 3}, {5, 3}}), 1, 2, false, out));
  // Code sizes the format does not allow.
  EXPECT_FALSE(Decode(Pack(1, {{2, 2}, {1, 2}}), 1, 1, false, out));
  EXPECT_FALSE(Decode(Pack(12, {{4096, 13}}), 1, 1, false, out));
  // Right after a clear a code not yet in the table reads as 0.
  ASSERT_TRUE(Decode(Pack(2, {{4, 3}, {6, 3}, {3, 3}, {5, 3}}), 1, 2, false, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 3}));
  // Data that stop early leave the rest as it was; a sub-block cut by the end
  // of the data gives what it has.
  auto data = Encode({1, 2, 3, 1, 2, 3, 3, 3, 2}, 3, 3, 2, false);
  ASSERT_GT(data.size(), 2u);
  data.erase(data.end() - 2, data.end());
  data[1] = 200;
  ASSERT_TRUE(Decode(data, 3, 3, false, out));
  EXPECT_EQ(out[0], 1);
}

}  // namespace
}  // namespace murolux
