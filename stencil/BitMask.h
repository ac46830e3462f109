#pragma once
// A one-bit picture of a sheet: a set bit marks a pixel the sheet is cut
// at. Rows are whole 64-bit words, the leftmost pixel in the most
// significant bit, which is the layout the tracer reads directly.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace murolux {

class TBitMask {
 public:
  TBitMask() = default;
  TBitMask(int width, int height)
      : fWidth(width),
        fHeight(height),
        fWordsPerRow((width + 63) / 64),
        fWords(size_t(fWordsPerRow) * size_t(height), 0) {}

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  int WordsPerRow() const { return fWordsPerRow; }

  uint64_t* Row(int y) { return fWords.data() + size_t(y) * size_t(fWordsPerRow); }
  const uint64_t* Row(int y) const { return fWords.data() + size_t(y) * size_t(fWordsPerRow); }

  static uint64_t BitOf(int x) { return uint64_t(1) << (63 - (x & 63)); }
  bool Get(int x, int y) const { return (Row(y)[x >> 6] & BitOf(x)) != 0; }
  void Set(int x, int y) { Row(y)[x >> 6] |= BitOf(x); }
  void Clear(int x, int y) { Row(y)[x >> 6] &= ~BitOf(x); }

  int64_t CountSet() const;

 private:
  int fWidth = 0, fHeight = 0, fWordsPerRow = 0;
  std::vector<uint64_t> fWords;  // bits past the width stay clear
};

}  // namespace murolux
