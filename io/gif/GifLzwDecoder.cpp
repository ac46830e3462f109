#include <cstring>
#include <vector>

#include "io/gif/GifLzw.h"

namespace murolux {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxWidth = 12;

// The data of the sub-blocks from p on, up to a zero length or the end of the
// input (a sub-block cut short by the end counts with what is there), with
// eight zero bytes after them so codes can be read a word at a time.
const uint8_t* CollectSubBlocks(const uint8_t* p, const uint8_t* end, std::vector<uint8_t>& data) {
  size_t total = 0;
  for (const uint8_t* q = p; q < end && *q != 0; q += 1 + *q) total += *q;
  data.reserve(total + 8);
  while (p < end) {
    const size_t n = *p++;
    if (n == 0) break;
    const size_t take = std::min<size_t>(n, size_t(end - p));
    data.insert(data.end(), p, p + take);
    p += take;
  }
  data.resize(data.size() + 8, 0);
  return p;
}

// Copies len bytes from out[from] to out[to] (from < to), front to back, so an
// overlapping source repeats itself as LZW needs; never writes at or past limit.
inline void CopyString(uint8_t* out, size_t from, size_t to, size_t len, size_t limit) {
  if (to - from >= 8 && to + len + 7 <= limit) {
    for (size_t i = 0; i < len; i += 8) {
      uint64_t word;
      std::memcpy(&word, out + from + i, 8);
      std::memcpy(out + to + i, &word, 8);
    }
    return;
  }
  const size_t n = std::min(len, limit - to);
  for (size_t i = 0; i < n; ++i) out[to + i] = out[from + i];
}

// Decodes codes into out[0, count) in stream order. Every table entry is a
// string already in the output: the previous code's string and the first
// byte after it, so an entry is kept as its start and length.
bool DecodeCodes(const std::vector<uint8_t>& data, int minCodeSize, uint8_t* out, size_t count) {
  uint32_t start[kMaxCodes];
  uint16_t length[kMaxCodes];
  const int clear = 1 << minCodeSize, endCode = clear + 1;
  int next = clear + 2, width = minCodeSize + 1;
  uint32_t mask = (1u << width) - 1;
  const uint64_t totalBits = uint64_t(data.size() - 8) * 8;
  uint64_t bit = 0;
  bool havePrevious = false, afterClear = false;
  size_t pos = 0, prevPos = 0, prevLength = 0;
  while (pos < count && bit + uint64_t(width) <= totalBits) {
    uint64_t word;
    std::memcpy(&word, data.data() + (bit >> 3), 8);
    const int code = int((word >> (bit & 7)) & mask);
    bit += uint64_t(width);
    if (code == clear) {
      next = clear + 2;
      width = minCodeSize + 1;
      mask = (1u << width) - 1;
      havePrevious = false;
      afterClear = true;
      continue;
    }
    if (code == endCode) return !(afterClear && !havePrevious);
    size_t len;
    if (code < clear) {
      if (code > 255) return false;  // a literal past 255 names no colour
      out[pos] = uint8_t(code);
      len = 1;
    } else if (!havePrevious) {
      if (!afterClear) return false;  // nothing is in the table yet
      out[pos] = 0;                   // a code not yet in the table right after a clear reads as 0
      len = 1;
    } else if (code < next) {
      len = length[code];
      CopyString(out, start[code], pos, len, count);
    } else if (code == next && next < kMaxCodes) {
      len = prevLength + 1;
      CopyString(out, prevPos, pos, len, count);
    } else {
      return false;  // a code past the table
    }
    if (havePrevious && next < kMaxCodes) {
      start[next] = uint32_t(prevPos);
      length[next] = uint16_t(prevLength + 1);
      ++next;
      if (next == (1 << width) && width < kMaxWidth) {
        ++width;
        mask = (1u << width) - 1;
      }
    }
    havePrevious = true;
    prevPos = pos;
    prevLength = len;
    pos += len;
  }
  return true;
}

}  // namespace

int GifInterlacedRow(int r, int height) {
  const int pass1 = (height + 7) / 8, pass2 = (height + 3) / 8, pass3 = (height + 1) / 4;
  if (r < pass1) return r * 8;
  r -= pass1;
  if (r < pass2) return 4 + r * 8;
  r -= pass2;
  if (r < pass3) return 2 + r * 4;
  return 1 + (r - pass3) * 2;
}

bool GifLzwDecode(const uint8_t*& pos, const uint8_t* end, int Height, int Width, uint8_t* Output,
                  bool Interlaced) {
  if (pos >= end) return false;
  const int minCodeSize = *pos;
  if (minCodeSize < 2 || minCodeSize > 11 || Height < 0 || Width < 0) return false;
  std::vector<uint8_t> data;
  const uint8_t* after = CollectSubBlocks(pos + 1, end, data);
  const size_t count = size_t(Width) * size_t(Height);
  bool ok;
  if (!Interlaced || Height < 2) {
    ok = DecodeCodes(data, minCodeSize, Output, count);
  } else {
    // Stream order first, then each row to its place.
    std::vector<uint8_t> stream(Output, Output + count);
    ok = DecodeCodes(data, minCodeSize, stream.data(), count);
    if (ok)
      for (int r = 0; r < Height; ++r)
        std::memcpy(Output + size_t(GifInterlacedRow(r, Height)) * size_t(Width),
                    stream.data() + size_t(r) * size_t(Width), size_t(Width));
  }
  if (ok) pos = after;
  return ok;
}

}  // namespace murolux
