#include "io/tiff/TiffCompress.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace murolux::tiff {

void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
  size_t literalStart = 0;
  auto flushLiteral = [&](size_t end) {
    while (literalStart < end) {
      const size_t len = std::min<size_t>(128, end - literalStart);
      out.push_back(uint8_t(len - 1));
      out.insert(out.end(), row + literalStart, row + literalStart + len);
      literalStart += len;
    }
  };
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 4) {
      flushLiteral(i);
      out.push_back(uint8_t(1 - int(run)));
      out.push_back(row[i]);
      i += run;
      literalStart = i;
    } else {
      i += run;
    }
  }
  flushLiteral(n);
}

namespace {

class TLzwEncoder {
 public:
  explicit TLzwEncoder(std::vector<uint8_t>& out) : fOut(out) { fKeys.fill(0); }

  void Encode(const uint8_t* data, size_t n) {
    Put(kClear);
    if (n == 0) {
      Put(kEnd);
      Flush();
      return;
    }
    uint32_t prefix = data[0];
    for (size_t i = 1; i < n; ++i) {
      const uint8_t c = data[i];
      const uint32_t key = (prefix << 8 | c) + 1;  // 0 marks an empty slot
      size_t slot = (size_t(c) << 4 ^ prefix) & (kSlots - 1);
      while (fKeys[slot] != 0 && fKeys[slot] != key) slot = (slot + 1) & (kSlots - 1);
      if (fKeys[slot] == key) {
        prefix = fCodes[slot];
        continue;
      }
      Put(prefix);
      fKeys[slot] = key;
      fCodes[slot] = uint16_t(fNext);
      Grow();
      prefix = c;
    }
    Put(prefix);
    Grow();  // the decoder adds an entry on this code too: End must use its width
    Put(kEnd);
    Flush();
  }

 private:
  static constexpr uint32_t kClear = 256, kEnd = 257, kFirst = 258, kFull = 4094;
  static constexpr size_t kSlots = 8192;

  // One more table entry: widen early, or clear a full table.
  void Grow() {
    ++fNext;
    if (fNext == kFull) {
      Put(kClear);
      fKeys.fill(0);
      fNext = kFirst;
      fWidth = 9;
    } else if (fNext > (1u << fWidth) - 1) {
      ++fWidth;
    }
  }

  void Put(uint32_t code) {
    fAcc = fAcc << fWidth | code;
    fBits += fWidth;
    while (fBits >= 8) {
      fBits -= 8;
      fOut.push_back(uint8_t(fAcc >> fBits));
    }
  }

  void Flush() {
    if (fBits > 0) fOut.push_back(uint8_t(fAcc << (8 - fBits)));
    fBits = 0;
  }

  std::vector<uint8_t>& fOut;
  std::array<uint32_t, kSlots> fKeys;
  std::array<uint16_t, kSlots> fCodes{};
  uint32_t fNext = kFirst;
  int fWidth = 9;
  uint64_t fAcc = 0;
  int fBits = 0;
};

}  // namespace

void LzwEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
  TLzwEncoder(out).Encode(data, n);
}

bool DeflateEncode(const uint8_t* data, size_t n, int level, std::vector<uint8_t>& out) {
  const int zlevel = level == 0 ? Z_BEST_SPEED : level == 2 ? Z_BEST_COMPRESSION : Z_DEFAULT_COMPRESSION;
  z_stream zs{};
  if (deflateInit(&zs, zlevel) != Z_OK) return false;
  const size_t start = out.size();
  out.resize(start + deflateBound(&zs, uLong(std::min<size_t>(n, ULONG_MAX))) + 64);
  zs.next_in = const_cast<Bytef*>(data);
  zs.next_out = out.data() + start;
  size_t inLeft = n;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const uInt inChunk = uInt(std::min<size_t>(inLeft, UINT_MAX));
    zs.avail_in = inChunk;
    const size_t room = out.size() - size_t(zs.next_out - out.data());
    if (room < 64) {
      const size_t used = size_t(zs.next_out - out.data());
      out.resize(out.size() * 2);
      zs.next_out = out.data() + used;
    }
    zs.avail_out = uInt(std::min<size_t>(out.size() - size_t(zs.next_out - out.data()), UINT_MAX));
    rc = deflate(&zs, inLeft == inChunk ? Z_FINISH : Z_NO_FLUSH);
    inLeft -= inChunk - zs.avail_in;
  }
  out.resize(size_t(zs.next_out - out.data()));
  deflateEnd(&zs);
  return rc == Z_STREAM_END;
}

void ApplyPredictor8(uint8_t* row, size_t pixels, int samples) {
  const size_t s = size_t(samples);
  for (size_t i = pixels * s; i-- > s;) row[i] = uint8_t(row[i] - row[i - s]);
}

}  // namespace murolux::tiff
