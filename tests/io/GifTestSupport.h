#pragma once
// Building small GIF files block by block for the GIF codec tests.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "io/gif/GifLzw.h"

namespace murolux::testing {

struct TGifColor {
  uint8_t r, g, b;
};

class TGifBuilder {
 public:
  // A header with a global table of the given colours (none when empty),
  // padded with black to a power of two.
  TGifBuilder(int screenWidth, int screenHeight, const std::vector<TGifColor>& global, int backgroundIndex = 0,
              const std::string& version = "GIF89a") {
    Put(version);
    Word(screenWidth);
    Word(screenHeight);
    fBytes.push_back(uint8_t(global.empty() ? 0 : 0x80 | 0x70 | SizeField(global)));
    fBytes.push_back(uint8_t(backgroundIndex));
    fBytes.push_back(0);
    Table(global);
  }
  TGifBuilder& Control(int disposal, int delay, int transparentIndex = -1) {
    fBytes.insert(fBytes.end(), {0x21, 0xF9, 4});
    fBytes.push_back(uint8_t(disposal << 2 | (transparentIndex >= 0 ? 1 : 0)));
    Word(delay);
    fBytes.push_back(uint8_t(transparentIndex >= 0 ? transparentIndex : 0));
    fBytes.push_back(0);
    return *this;
  }
  // indices row by row; bits is the LZW minimum code size (at least 2 is written).
  TGifBuilder& Image(int x, int y, int w, int h, const std::vector<uint8_t>& indices, int bits = 2,
                     const std::vector<TGifColor>& local = {}, bool interlaced = false) {
    fBytes.push_back(0x2C);
    Word(x);
    Word(y);
    Word(w);
    Word(h);
    fBytes.push_back(uint8_t((local.empty() ? 0 : 0x80 | SizeField(local)) | (interlaced ? 0x40 : 0)));
    Table(local);
    std::ostringstream data;
    GifLzwEncode(data, h, w, bits, indices.data(), interlaced);
    Put(data.str());
    return *this;
  }
  TGifBuilder& Raw(const std::vector<uint8_t>& bytes) {
    fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  std::vector<uint8_t> Finish() const {
    std::vector<uint8_t> out = fBytes;
    out.push_back(0x3B);
    return out;
  }
  const std::vector<uint8_t>& Bytes() const { return fBytes; }

 private:
  static int SizeField(const std::vector<TGifColor>& table) {
    int n = 0;
    while ((2u << n) < table.size()) ++n;
    return n;
  }
  void Table(const std::vector<TGifColor>& table) {
    if (table.empty()) return;
    const size_t count = size_t(2) << SizeField(table);
    for (size_t i = 0; i < count; ++i) {
      const TGifColor c = i < table.size() ? table[i] : TGifColor{0, 0, 0};
      fBytes.insert(fBytes.end(), {c.r, c.g, c.b});
    }
  }
  void Word(int v) {
    fBytes.push_back(uint8_t(v));
    fBytes.push_back(uint8_t(v >> 8));
  }
  void Put(const std::string& s) { fBytes.insert(fBytes.end(), s.begin(), s.end()); }

  std::vector<uint8_t> fBytes;
};

}  // namespace murolux::testing
