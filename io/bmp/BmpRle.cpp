/*
 * Decodes and encodes the run-length pixel data of BMP files. TRleDecoder walks the codes once,
 * filling a row buffer and a map of the pixels the codes set, and hands each finished row to the
 * caller's function in file order; that function can stop decoding by returning false. The encoder
 * turns one row of indexes into runs and literals and closes it with an end-of-line code.
 */
#include "io/bmp/BmpRle.h"

#include <algorithm>
#include <cstring>

namespace murolux::bmp {

namespace {

class TRleDecoder {
 public:
  // emit is held by reference, so the decoder must not outlive the function it was given, which
  // DecodeRle ensures by using it only within the call.
  TRleDecoder(TEncoding encoding, int width, int height, const TRleRowFunction& emit)
      : fEncoding(encoding),
        fPixelBytes(encoding == TEncoding::Rle24 ? 3 : 1),
        fWidth(width),
        fHeight(height),
        fRow(size_t(width) * size_t(fPixelBytes), 0),
        fDefined(size_t(width), 0),
        fEmit(emit) {}

  bool Run(const uint8_t* p, const uint8_t* end, std::string& error) {
    while (fY < fHeight) {
      // Data that ends without an end-of-bitmap code is accepted, and the remaining rows are
      // emitted as zeros.
      if (p == end) return Finish();
      const uint8_t n = *p++;
      if (n != 0) {
        const size_t valueBytes = size_t(fPixelBytes);
        if (size_t(end - p) < valueBytes) return Fail(error, "the data ends inside a run");
        PutRun(n, p);
        p += valueBytes;
        continue;
      }
      if (p == end) return Fail(error, "the data ends inside an escape code");
      const uint8_t code = *p++;
      if (code == 0) {
        if (!NextRow()) return false;
      } else if (code == 1) {
        return Finish();
      } else if (code == 2) {
        if (end - p < 2) return Fail(error, "the data ends inside a delta");
        const int dx = p[0], dy = p[1];
        p += 2;
        // A delta may land on the row after the last only with dx 0, which ends the image just as
        // an end-of-bitmap code does.
        if (fX + dx > fWidth || fY + dy > fHeight || (fY + dy == fHeight && dx != 0))
          return Fail(error, "a delta moves past the image");
        const int x = fX + dx;
        // Rows passed over by dy are emitted as having gaps with an all-zero map, because NextRow
        // finds fX below the width once fX is reset.
        if (dx != 0 || dy != 0) fGap = true;
        for (int i = 0; i < dy; ++i)
          if (!NextRow()) return false;
        fX = x;
      } else {
        const size_t bytes = LiteralBytes(code);
        if (size_t(end - p) < bytes) return Fail(error, "the data ends inside a literal run");
        PutLiteral(code, p);
        // Literals are padded to an even byte count, so a 5-pixel RLE4 literal takes 3 bytes plus
        // 1 pad; a pad missing at the very end of the data is tolerated.
        p += std::min(bytes + (bytes & 1), size_t(end - p));
      }
    }
    return true;
  }

 private:
  size_t LiteralBytes(int count) const {
    switch (fEncoding) {
      case TEncoding::Rle4:
        return size_t(count + 1) / 2;
      case TEncoding::Rle24:
        return size_t(count) * 3;
      default:
        return size_t(count);
    }
  }

  // Pixels past the row's right edge are dropped, as other readers do:
  // some writers pad every row with a run that passes it.
  int Visible(int n) const { return std::min(n, fWidth - fX); }

  uint8_t* Next() { return fRow.data() + size_t(fX) * size_t(fPixelBytes); }

  void PutRun(int n, const uint8_t* value) {
    const int count = Visible(n);
    std::memset(fDefined.data() + fX, 1, size_t(count));
    if (fEncoding == TEncoding::Rle8) {
      std::memset(Next(), *value, size_t(count));
      fX += count;
      return;
    }
    for (int i = 0; i < count; ++i, ++fX) {
      // RLE4 runs alternate the high and the low nibble of the value byte, starting with the high
      // one.
      if (fEncoding == TEncoding::Rle4) *Next() = (i & 1) ? (*value & 0x0F) : (*value >> 4);
      else std::memcpy(Next(), value, size_t(fPixelBytes));
    }
  }

  void PutLiteral(int n, const uint8_t* src) {
    const int count = Visible(n);
    std::memset(fDefined.data() + fX, 1, size_t(count));
    if (fEncoding == TEncoding::Rle8) {
      std::memcpy(Next(), src, size_t(count));
      fX += count;
      return;
    }
    for (int i = 0; i < count; ++i, ++fX) {
      if (fEncoding == TEncoding::Rle4) *Next() = (i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4);
      else std::memcpy(Next(), src + size_t(i) * size_t(fPixelBytes), size_t(fPixelBytes));
    }
  }

  bool NextRow() {
    // A row left short of its width counts as having gaps, so its unset pixels get reported.
    if (fX < fWidth) fGap = true;
    // The map is passed only when some pixel may be unset; null tells the caller the whole row was
    // set.
    if (!fEmit(fY, fRow.data(), fGap ? fDefined.data() : nullptr)) return false;
    std::fill(fRow.begin(), fRow.end(), uint8_t(0));
    std::fill(fDefined.begin(), fDefined.end(), uint8_t(0));
    fGap = false;
    ++fY;
    fX = 0;
    return true;
  }

  // The rest of the image stays 0.
  bool Finish() {
    while (fY < fHeight)
      if (!NextRow()) return false;
    return true;
  }

  bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
  }

  const TEncoding fEncoding;
  const int fPixelBytes;
  const int fWidth;
  const int fHeight;
  std::vector<uint8_t> fRow;
  std::vector<uint8_t> fDefined;  // 1 where the codes set the pixel
  bool fGap = false;              // the codes skipped pixels of this row
  const TRleRowFunction& fEmit;
  int fX = 0;
  int fY = 0;
};

void PutPair(std::vector<uint8_t>& out, uint8_t a, uint8_t b) {
  out.push_back(a);
  out.push_back(b);
}

// A literal of count indexes, in pieces of at most 255.
void FlushLiteral(const uint8_t* idx, int count, bool rle4, std::vector<uint8_t>& out) {
  while (count > 0) {
    const int a = std::min(count, 255);
    // Absolute mode needs at least 3 pixels because escape codes 1 and 2 mean end of bitmap and
    // delta, so one or two indexes are written as runs. A 2-index RLE4 run alternates nibbles and
    // so gives back both indexes.
    if (a == 1) {
      PutPair(out, 1, rle4 ? uint8_t(idx[0] << 4) : idx[0]);
    } else if (a == 2) {
      if (rle4) {
        PutPair(out, 2, uint8_t(idx[0] << 4 | idx[1]));
      } else {
        PutPair(out, 1, idx[0]);
        PutPair(out, 1, idx[1]);
      }
    } else {
      PutPair(out, 0, uint8_t(a));
      size_t bytes;
      if (rle4) {
        bytes = size_t(a + 1) / 2;
        for (int i = 0; i < a; i += 2) out.push_back(uint8_t(idx[i] << 4 | (i + 1 < a ? idx[i + 1] : 0)));
      } else {
        bytes = size_t(a);
        out.insert(out.end(), idx, idx + a);
      }
      // Absolute data is padded to an even number of bytes.
      if (bytes & 1) out.push_back(0);
    }
    idx += a;
    count -= a;
  }
}

}  // namespace

bool DecodeRle(const uint8_t* data, size_t size, TEncoding encoding, int width, int height,
               const TRleRowFunction& row, std::string& error) {
  TRleDecoder decoder(encoding, width, height, row);
  return decoder.Run(data, data + size, error);
}

// Example, RLE8 row 3 3 3 5 7: the run gives 03 03, the leftover 5 7 becomes 01 05 01 07, and the
// row ends with 00 00.
void EncodeRleRow(const uint8_t* idx, int width, bool rle4, std::vector<uint8_t>& out) {
  int literal = 0;
  int x = 0;
  while (x < width) {
    if (x + 1 < width && idx[x] == idx[x + 1]) {
      FlushLiteral(idx + literal, x - literal, rle4, out);
      const uint8_t v = idx[x];
      int run = 2;
      while (run < 255 && x + run < width && idx[x + run] == v) ++run;
      PutPair(out, uint8_t(run), rle4 ? uint8_t(v << 4 | v) : v);
      x += run;
      literal = x;
    } else {
      ++x;
    }
  }
  FlushLiteral(idx + literal, width - literal, rle4, out);
  PutPair(out, 0, 0);
}

}  // namespace murolux::bmp
