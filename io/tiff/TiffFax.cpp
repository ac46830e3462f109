#include "io/tiff/TiffFax.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace murolux::tiff {

namespace {

struct TCode {
  uint16_t Bits;  // the code, right-aligned
  uint8_t Length;
  uint16_t Run;
};

// ITU-T T.4 run-length codes: terminating (0 to 63) and make-up codes.
constexpr TCode kWhiteCodes[] = {
    {0x35, 8, 0},    {0x7, 6, 1},     {0x7, 4, 2},     {0x8, 4, 3},     {0xB, 4, 4},     {0xC, 4, 5},
    {0xE, 4, 6},     {0xF, 4, 7},     {0x13, 5, 8},    {0x14, 5, 9},    {0x7, 5, 10},    {0x8, 5, 11},
    {0x8, 6, 12},    {0x3, 6, 13},    {0x34, 6, 14},   {0x35, 6, 15},   {0x2A, 6, 16},   {0x2B, 6, 17},
    {0x27, 7, 18},   {0xC, 7, 19},    {0x8, 7, 20},    {0x17, 7, 21},   {0x3, 7, 22},    {0x4, 7, 23},
    {0x28, 7, 24},   {0x2B, 7, 25},   {0x13, 7, 26},   {0x24, 7, 27},   {0x18, 7, 28},   {0x2, 8, 29},
    {0x3, 8, 30},    {0x1A, 8, 31},   {0x1B, 8, 32},   {0x12, 8, 33},   {0x13, 8, 34},   {0x14, 8, 35},
    {0x15, 8, 36},   {0x16, 8, 37},   {0x17, 8, 38},   {0x28, 8, 39},   {0x29, 8, 40},   {0x2A, 8, 41},
    {0x2B, 8, 42},   {0x2C, 8, 43},   {0x2D, 8, 44},   {0x4, 8, 45},    {0x5, 8, 46},    {0xA, 8, 47},
    {0xB, 8, 48},    {0x52, 8, 49},   {0x53, 8, 50},   {0x54, 8, 51},   {0x55, 8, 52},   {0x24, 8, 53},
    {0x25, 8, 54},   {0x58, 8, 55},   {0x59, 8, 56},   {0x5A, 8, 57},   {0x5B, 8, 58},   {0x4A, 8, 59},
    {0x4B, 8, 60},   {0x32, 8, 61},   {0x33, 8, 62},   {0x34, 8, 63},   {0x1B, 5, 64},   {0x12, 5, 128},
    {0x17, 6, 192},  {0x37, 7, 256},  {0x36, 8, 320},  {0x37, 8, 384},  {0x64, 8, 448},  {0x65, 8, 512},
    {0x68, 8, 576},  {0x67, 8, 640},  {0xCC, 9, 704},  {0xCD, 9, 768},  {0xD2, 9, 832},  {0xD3, 9, 896},
    {0xD4, 9, 960},  {0xD5, 9, 1024}, {0xD6, 9, 1088}, {0xD7, 9, 1152}, {0xD8, 9, 1216}, {0xD9, 9, 1280},
    {0xDA, 9, 1344}, {0xDB, 9, 1408}, {0x98, 9, 1472}, {0x99, 9, 1536}, {0x9A, 9, 1600}, {0x18, 6, 1664},
    {0x9B, 9, 1728},
};

constexpr TCode kBlackCodes[] = {
    {0x37, 10, 0},    {0x2, 3, 1},      {0x3, 2, 2},      {0x2, 2, 3},      {0x3, 3, 4},      {0x3, 4, 5},
    {0x2, 4, 6},      {0x3, 5, 7},      {0x5, 6, 8},      {0x4, 6, 9},      {0x4, 7, 10},     {0x5, 7, 11},
    {0x7, 7, 12},     {0x4, 8, 13},     {0x7, 8, 14},     {0x18, 9, 15},    {0x17, 10, 16},   {0x18, 10, 17},
    {0x8, 10, 18},    {0x67, 11, 19},   {0x68, 11, 20},   {0x6C, 11, 21},   {0x37, 11, 22},   {0x28, 11, 23},
    {0x17, 11, 24},   {0x18, 11, 25},   {0xCA, 12, 26},   {0xCB, 12, 27},   {0xCC, 12, 28},   {0xCD, 12, 29},
    {0x68, 12, 30},   {0x69, 12, 31},   {0x6A, 12, 32},   {0x6B, 12, 33},   {0xD2, 12, 34},   {0xD3, 12, 35},
    {0xD4, 12, 36},   {0xD5, 12, 37},   {0xD6, 12, 38},   {0xD7, 12, 39},   {0x6C, 12, 40},   {0x6D, 12, 41},
    {0xDA, 12, 42},   {0xDB, 12, 43},   {0x54, 12, 44},   {0x55, 12, 45},   {0x56, 12, 46},   {0x57, 12, 47},
    {0x64, 12, 48},   {0x65, 12, 49},   {0x52, 12, 50},   {0x53, 12, 51},   {0x24, 12, 52},   {0x37, 12, 53},
    {0x38, 12, 54},   {0x27, 12, 55},   {0x28, 12, 56},   {0x58, 12, 57},   {0x59, 12, 58},   {0x2B, 12, 59},
    {0x2C, 12, 60},   {0x5A, 12, 61},   {0x66, 12, 62},   {0x67, 12, 63},   {0xF, 10, 64},    {0xC8, 12, 128},
    {0xC9, 12, 192},  {0x5B, 12, 256},  {0x33, 12, 320},  {0x34, 12, 384},  {0x35, 12, 448},  {0x6C, 13, 512},
    {0x6D, 13, 576},  {0x4A, 13, 640},  {0x4B, 13, 704},  {0x4C, 13, 768},  {0x4D, 13, 832},  {0x72, 13, 896},
    {0x73, 13, 960},  {0x74, 13, 1024}, {0x75, 13, 1088}, {0x76, 13, 1152}, {0x77, 13, 1216}, {0x52, 13, 1280},
    {0x53, 13, 1344}, {0x54, 13, 1408}, {0x55, 13, 1472}, {0x5A, 13, 1536}, {0x5B, 13, 1600}, {0x64, 13, 1664},
    {0x65, 13, 1728},
};

// Make-up codes shared by both colours.
constexpr TCode kExtendedCodes[] = {
    {0x8, 11, 1792},  {0xC, 11, 1856},  {0xD, 11, 1920},  {0x12, 12, 1984}, {0x13, 12, 2048},
    {0x14, 12, 2112}, {0x15, 12, 2176}, {0x16, 12, 2240}, {0x17, 12, 2304}, {0x1C, 12, 2368},
    {0x1D, 12, 2432}, {0x1E, 12, 2496}, {0x1F, 12, 2560},
};

constexpr int kPeek = 13;

constexpr int kShortPeek = 9;

struct TRunCode {
  uint16_t Run = 0;
  uint8_t Length = 0;  // 0: no code
};

// Tables over the next 13 bits and, for the frequent codes of up to 9 bits,
// a small one over the next 9 that stays in the first-level cache.
struct TRunTable {
  std::array<TRunCode, 1 << kShortPeek> Short{};
  std::array<TRunCode, 1 << kPeek> Full{};
  template <size_t N>
  void Add(const TCode (&codes)[N]) {
    for (const TCode& c : codes) {
      const uint32_t first = uint32_t(c.Bits) << (kPeek - c.Length);
      for (uint32_t i = 0; i < (1u << (kPeek - c.Length)); ++i) Full[first + i] = {c.Run, c.Length};
      if (c.Length > kShortPeek) continue;
      const uint32_t shortFirst = uint32_t(c.Bits) << (kShortPeek - c.Length);
      for (uint32_t i = 0; i < (1u << (kShortPeek - c.Length)); ++i) Short[shortFirst + i] = {c.Run, c.Length};
    }
  }
};

const TRunTable& Table(bool black) {
  static const std::array<TRunTable, 2> tables = [] {
    std::array<TRunTable, 2> t;
    t[0].Add(kWhiteCodes);
    t[0].Add(kExtendedCodes);
    t[1].Add(kBlackCodes);
    t[1].Add(kExtendedCodes);
    return t;
  }();
  return tables[black ? 1 : 0];
}

// Reads bits most significant first through a 64-bit window that is
// refilled eight bytes at a time; past the end of the data it reads zeros.
class TBitReader {
 public:
  TBitReader(const uint8_t* data, size_t size) : fData(data), fSize(size), fBits(uint64_t(size) * 8) {}
  bool AtEnd() const { return fPos >= fBits; }
  // The next n bits (n <= 24).
  uint32_t Peek(int n) {
    if (fAvail < 32) Refill();
    return uint32_t(fWindow >> (64 - n));
  }
  // Skips n bits of those Peek has seen.
  void Skip(int n) {
    fPos += uint64_t(n);
    fWindow <<= n;
    fAvail -= n;
  }
  void AlignByte() { Seek((fPos + 7) & ~uint64_t(7)); }
  // An end-of-line code (eleven or more zero bits, then a one) here: skipped.
  bool SkipEol() {
    uint64_t p = fPos;
    int zeros = 0;
    while (p < fBits && ((fData[p >> 3] >> (7 - (p & 7))) & 1) == 0) ++p, ++zeros;
    if (zeros < 11 || p >= fBits) return false;
    Seek(p + 1);
    return true;
  }

 private:
  void Seek(uint64_t pos) {
    fPos = pos;
    fNext = size_t(pos >> 3);
    fWindow = 0;
    fAvail = 0;
    Refill();
    fWindow <<= pos & 7;
    fAvail -= int(pos & 7);
  }
  // Tops the window up to at least 56 bits. Bits below the whole bytes
  // taken are the data's next bits already, so taking them again changes nothing.
  // Inlined so that the reader's fields stay in registers.
  __attribute__((always_inline)) void Refill() {
    if (fNext + 8 <= fSize) {
      uint64_t w = 0;
      for (int i = 0; i < 8; ++i) w = w << 8 | fData[fNext + size_t(i)];
      fWindow |= w >> fAvail;
      const int bytes = (63 - fAvail) >> 3;
      fNext += size_t(bytes);
      fAvail += bytes * 8;
      return;
    }
    for (; fAvail <= 56; fAvail += 8, ++fNext)
      fWindow |= uint64_t(fNext < fSize ? fData[fNext] : 0) << (56 - fAvail);
  }

  const uint8_t* fData;
  size_t fSize;
  uint64_t fBits;
  uint64_t fPos = 0;     // bits taken
  size_t fNext = 0;      // the next byte for the window
  uint64_t fWindow = 0;  // the next bits, most significant first
  int fAvail = 0;        // bits in the window
};

// One run (make-up codes then a terminating code); -1 for no valid code.
int ReadRun(TBitReader& in, bool black) {
  const TRunTable& t = Table(black);
  int total = 0;
  for (;;) {
    if (in.AtEnd()) return -1;
    const uint32_t peek = in.Peek(kPeek);
    TRunCode code = t.Short[peek >> (kPeek - kShortPeek)];
    if (code.Length == 0) code = t.Full[peek];
    if (code.Length == 0) return -1;
    in.Skip(code.Length);
    total += code.Run;
    if (code.Run < 64) return total;
    if (total > (1 << 24)) return -1;
  }
}

// Marks pixels [from, to) of a row of width pixels (clamped to the row)
// black: sets their bits, or clears them where white is 1.
template <bool kWhiteIsOne>
inline __attribute__((always_inline)) void FillBlack(uint8_t* row, int width, int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, width);
  if (from >= to) return;
  // Whole bytes at once; the partial bytes at either end by masks.
  const int first = from >> 3, last = (to - 1) >> 3;
  const uint8_t head = uint8_t(0xFF >> (from & 7));
  const uint8_t tail = uint8_t(0xFF << (7 - ((to - 1) & 7)));
  auto mark = [](uint8_t& b, uint8_t mask) { b = kWhiteIsOne ? uint8_t(b & ~mask) : uint8_t(b | mask); };
  if (first == last) {
    mark(row[first], uint8_t(head & tail));
    return;
  }
  mark(row[first], head);
  // Most runs are short: eight bytes a store, memset only for long ones.
  constexpr uint8_t kBlack = kWhiteIsOne ? 0x00 : 0xFF;
  uint8_t* p = row + first + 1;
  size_t n = size_t(last - first - 1);
  if (n > 64) {
    std::memset(p, kBlack, n);
  } else {
    constexpr uint64_t kBlacks = kWhiteIsOne ? 0 : ~uint64_t(0);
    for (; n >= 8; n -= 8, p += 8) std::memcpy(p, &kBlacks, 8);
    for (; n > 0; --n) *p++ = kBlack;
  }
  mark(row[last], tail);
}

// The positions where a decoded row changes colour, ended by three entries
// of the width when it serves as the reference line. A coding line changes
// colour at most twice per pixel (a run of 0 between two others); more
// changes than that mean damaged data.
struct TChanges {
  explicit TChanges(int width) : At(2 * size_t(width) + 8, width), Limit(2 * size_t(width) + 4) {}
  std::vector<int> At;
  size_t Count = 0;
  size_t Limit;
};

// Collects a row's changes in locals: the row is written through byte
// pointers, which may alias anything whose address has escaped, so fields
// reached through references would be reloaded after every write.
class TChangeWriter {
 public:
  explicit TChangeWriter(TChanges& line) : fLine(line), fAt(line.At.data()), fLimit(line.Limit) {}
  // False when the row holds more changes than any sound coding gives.
  bool Add(int x) {
    if (fCount == fLimit) return false;
    fAt[fCount++] = x;
    return true;
  }
  // Stores the count and the three closing entries.
  void Finish(int width) {
    for (size_t i = 0; i < 3; ++i) fAt[fCount + i] = width;
    fLine.Count = fCount;
  }

 private:
  TChanges& fLine;
  int* fAt;
  size_t fLimit;
  size_t fCount = 0;
};

// A row coded one-dimensionally.
template <bool kWhiteIsOne>
bool Decode1D(TBitReader& in, int width, uint8_t* row, TChanges& changes) {
  TBitReader bits = in;
  TChangeWriter out(changes);
  int a0 = 0;
  bool black = false;
  bool ok = true;
  while (a0 < width) {
    const int run = ReadRun(bits, black);
    if (run < 0) {
      ok = false;
      break;
    }
    const int end = std::min(a0 + run, width);
    if (black) FillBlack<kWhiteIsOne>(row, width, a0, end);
    a0 = end;
    if (a0 < width && !out.Add(a0)) {
      ok = false;
      break;
    }
    black = !black;
  }
  out.Finish(width);
  in = bits;
  return ok;
}

// The two-dimensional mode codes of T.4, looked up by their next 7 bits.
// Vertical modes come first: they are by far the most frequent.
enum class TMode : uint8_t { Vertical, Pass, Horizontal, Invalid };

struct TModeCode {
  TMode Mode = TMode::Invalid;
  uint8_t Length = 0;
  int8_t Offset = 0;  // a1 - b1, for vertical modes
};

constexpr std::array<TModeCode, 128> kModeCodes = [] {
  std::array<TModeCode, 128> t{};
  const struct {
    uint32_t Bits;
    TModeCode Code;
  } codes[] = {{1, {TMode::Vertical, 1, 0}},         {0b011, {TMode::Vertical, 3, 1}},
               {0b010, {TMode::Vertical, 3, -1}},    {0b001, {TMode::Horizontal, 3, 0}},
               {0b0001, {TMode::Pass, 4, 0}},        {0b000011, {TMode::Vertical, 6, 2}},
               {0b000010, {TMode::Vertical, 6, -2}}, {0b0000011, {TMode::Vertical, 7, 3}},
               {0b0000010, {TMode::Vertical, 7, -3}}};
  for (const auto& c : codes)
    for (uint32_t i = 0; i < (1u << (7 - c.Code.Length)); ++i) t[(c.Bits << (7 - c.Code.Length)) + i] = c.Code;
  return t;
}();

// A row coded against the reference line's changes.
template <bool kWhiteIsOne>
bool Decode2D(TBitReader& in, int width, uint8_t* row, const TChanges& ref, TChanges& changes) {
  TBitReader bits = in;
  TChangeWriter out(changes);
  const int* refs = ref.At.data();
  int a0 = -1;
  bool black = false;
  bool ok = true;
  size_t i = 0;  // search start in refs
  while (a0 < width) {
    // b1: the first change after a0 to the colour opposite a0's; changes at
    // even indices turn to black, at odd ones to white. The changes never
    // decrease, so the first one after a0 of the wrong colour is followed by
    // one of the right colour; the closing entries make b1 and b2 exist.
    while (i > 0 && refs[i - 1] > a0) --i;
    while (refs[i] <= a0) ++i;
    if ((i % 2 == 1) != black) ++i;
    const int b1 = refs[i];
    const int b2 = refs[i + 1];
    if (bits.AtEnd()) {
      ok = false;
      break;
    }
    const TModeCode code = kModeCodes[bits.Peek(7)];
    bits.Skip(code.Length);
    const int start = std::max(a0, 0);
    if (code.Mode == TMode::Vertical) {
      const int a1 = std::clamp(b1 + code.Offset, start, width);
      if (black) FillBlack<kWhiteIsOne>(row, width, start, a1);
      if (a1 < width && !out.Add(a1)) {
        ok = false;
        break;
      }
      a0 = a1;
      black = !black;
    } else if (code.Mode == TMode::Pass) {
      if (black) FillBlack<kWhiteIsOne>(row, width, start, b2);
      a0 = b2;
    } else if (code.Mode == TMode::Horizontal) {
      const int run1 = ReadRun(bits, black);
      const int run2 = run1 < 0 ? -1 : ReadRun(bits, !black);
      if (run2 < 0) {
        ok = false;
        break;
      }
      const int a1 = std::min(start + run1, width), a2 = std::min(a1 + run2, width);
      FillBlack<kWhiteIsOne>(row, width, black ? start : a1, black ? a1 : a2);
      if ((a1 < width && !out.Add(a1)) || (a2 < width && !out.Add(a2))) {
        ok = false;
        break;
      }
      a0 = a2;
    } else {
      ok = false;
      break;
    }
  }
  out.Finish(width);
  in = bits;
  return ok;
}

class TBitWriter {
 public:
  explicit TBitWriter(std::vector<uint8_t>& out) : fOut(out) {}
  void Put(uint32_t bits, int length) {
    fAcc = fAcc << length | bits;
    fBits += length;
    while (fBits >= 8) {
      fBits -= 8;
      fOut.push_back(uint8_t(fAcc >> fBits));
    }
  }
  void Pad() {
    if (fBits > 0) Put(0, 8 - fBits);
  }

 private:
  std::vector<uint8_t>& fOut;
  uint64_t fAcc = 0;
  int fBits = 0;
};

void PutCode(TBitWriter& out, const TCode& c) { out.Put(c.Bits, c.Length); }

// A run as make-up codes (2560 at most each) and a terminating code.
void PutRun(TBitWriter& out, int run, bool black) {
  const TCode* codes = black ? kBlackCodes : kWhiteCodes;
  while (run > 2560) {
    PutCode(out, kExtendedCodes[12]);
    run -= 2560;
  }
  if (run >= 64) {
    const int makeup = run - run % 64;
    PutCode(out, makeup <= 1728 ? codes[63 + makeup / 64] : kExtendedCodes[(makeup - 1792) / 64]);
    run %= 64;
  }
  PutCode(out, codes[run]);
}

void PutEol(TBitWriter& out) { out.Put(1, 12); }

// Where the colour changes along an ie1g row (1 white), then width three times.
// The first pixel at or after x (or width) that is not of the colour given,
// in an ie1g row (1 white): whole bytes and runs of eight bytes at a time.
int NextChange(const uint8_t* row, int width, int x, bool black) {
  const uint8_t flip = black ? 0x00 : 0xFF;  // the bits of pixels of the other colour become 1
  const uint64_t flip8 = black ? 0 : ~uint64_t(0);
  const int bytes = (width + 7) >> 3;
  int i = x >> 3;
  uint32_t d = uint8_t((row[i] ^ flip) & (0xFF >> (x & 7)));
  for (;;) {
    if (d != 0) return std::min(width, i * 8 + __builtin_clz(d) - 24);
    ++i;
    for (uint64_t w; i + 8 <= bytes; i += 8) {
      std::memcpy(&w, row + i, 8);
      if (w != flip8) break;
    }
    if (i >= bytes) return width;
    d = uint8_t(row[i] ^ flip);
  }
}

void RowChanges(const uint8_t* row, int width, std::vector<int>& changes) {
  changes.clear();
  bool black = false;
  for (int x = NextChange(row, width, 0, black); x < width; x = NextChange(row, width, x, black)) {
    changes.push_back(x);
    black = !black;
  }
  changes.insert(changes.end(), 3, width);
}

void Encode1D(TBitWriter& out, const std::vector<int>& changes, int width) {
  int a0 = 0;
  bool black = false;
  for (size_t i = 0; a0 < width; ++i) {
    const int a1 = std::min(changes[i], width);
    PutRun(out, a1 - a0, black);
    a0 = a1;
    black = !black;
  }
}

void Encode2D(TBitWriter& out, const std::vector<int>& cur, const std::vector<int>& ref, int width) {
  int a0 = -1;
  bool black = false;
  size_t ia = 0, ib = 0;
  while (a0 < width) {
    while (cur[ia] <= a0) ++ia;
    const int a1 = cur[ia];
    while (ib > 0 && ref[ib - 1] > a0) --ib;
    while (ref[ib] <= a0 || (ib % 2 == 1) != black) ++ib;
    const int b1 = ref[ib], b2 = ref[ib + 1];
    if (b2 < a1) {
      out.Put(0b0001, 4);  // pass
      a0 = b2;
    } else if (std::abs(a1 - b1) <= 3) {
      static const TCode kVertical[] = {{0b0000010, 7, 0}, {0b000010, 6, 0}, {0b010, 3, 0},    {0b1, 1, 0},
                                        {0b011, 3, 0},     {0b000011, 6, 0}, {0b0000011, 7, 0}};
      PutCode(out, kVertical[a1 - b1 + 3]);
      a0 = a1;
      black = !black;
    } else {
      const int a2 = cur[ia + 1];
      out.Put(0b001, 3);  // horizontal
      PutRun(out, a1 - std::max(a0, 0), black);
      PutRun(out, std::min(a2, width) - a1, !black);
      a0 = a2;
    }
  }
}

}  // namespace

void FaxEncode(TFaxCoding coding, bool twoDimensional, const uint8_t* rows, size_t rowBytes, int width,
               int rowCount, std::vector<uint8_t>& out) {
  TBitWriter bits(out);
  std::vector<int> ref(3, width), cur;
  for (int r = 0; r < rowCount; ++r) {
    RowChanges(rows + size_t(r) * rowBytes, width, cur);
    switch (coding) {
      case TFaxCoding::ModifiedHuffman:
        Encode1D(bits, cur, width);
        bits.Pad();
        break;
      case TFaxCoding::Group3:
        PutEol(bits);
        if (!twoDimensional) {
          Encode1D(bits, cur, width);
        } else if (r == 0) {
          bits.Put(1, 1);
          Encode1D(bits, cur, width);
        } else {
          bits.Put(0, 1);
          Encode2D(bits, cur, ref, width);
        }
        break;
      case TFaxCoding::Group4:
        Encode2D(bits, cur, ref, width);
        break;
    }
    ref.swap(cur);
  }
  if (coding == TFaxCoding::Group3) PutEol(bits);
  if (coding == TFaxCoding::Group4) {
    PutEol(bits);
    PutEol(bits);
  }
  bits.Pad();
}

namespace {

template <bool kWhiteIsOne>
int FaxDecodeRows(TFaxCoding coding, bool twoDimensional, const uint8_t* src, size_t srcLen, int width, int rows,
                  uint8_t* dst, ptrdiff_t stride) {
  constexpr uint8_t kWhite = kWhiteIsOne ? 0xFF : 0x00;
  const size_t rowBytes = (size_t(width) + 7) / 8;
  TBitReader in(src, srcLen);
  // The two lines trade places after every row; the first reference line is white.
  TChanges ref(width), changes(width);
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = dst + r * stride;
    std::memset(row, kWhite, rowBytes);
    bool ok = false;
    switch (coding) {
      case TFaxCoding::ModifiedHuffman:
        ok = Decode1D<kWhiteIsOne>(in, width, row, changes);
        in.AlignByte();
        break;
      case TFaxCoding::Group3: {
        const bool eol = in.SkipEol();
        bool oneD = !twoDimensional || r == 0;
        if (twoDimensional && eol) {
          oneD = in.Peek(1) == 1;
          in.Skip(1);
        }
        ok = oneD ? Decode1D<kWhiteIsOne>(in, width, row, changes)
                  : Decode2D<kWhiteIsOne>(in, width, row, ref, changes);
        break;
      }
      case TFaxCoding::Group4:
        ok = Decode2D<kWhiteIsOne>(in, width, row, ref, changes);
        break;
    }
    if (!ok) {
      for (int rest = r + 1; rest < rows; ++rest) std::memset(dst + rest * stride, kWhite, rowBytes);
      return r;
    }
    std::swap(ref, changes);
  }
  return rows;
}

}  // namespace

int FaxDecode(TFaxCoding coding, bool twoDimensional, const uint8_t* src, size_t srcLen, int width, int rows,
              uint8_t* dst, ptrdiff_t stride, bool whiteIsOne) {
  return whiteIsOne ? FaxDecodeRows<true>(coding, twoDimensional, src, srcLen, width, rows, dst, stride)
                    : FaxDecodeRows<false>(coding, twoDimensional, src, srcLen, width, rows, dst, stride);
}

}  // namespace murolux::tiff
