#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

#include "io/gif/GifLzw.h"

namespace murolux {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxWidth = 12;
constexpr size_t kSubBlock = 254;

// Codes packed least significant bit first into a buffer that grows as needed.
class TCodePacker {
 public:
  explicit TCodePacker(size_t expectedBytes) : fBytes(expectedBytes + 16) {}
  void Put(uint32_t code, int width) {
    fBits |= uint64_t(code) << fCount;
    fCount += width;
    if (fCount < 32) return;
    if (fUsed + 8 > fBytes.size()) fBytes.resize(fBytes.size() * 2);
    std::memcpy(fBytes.data() + fUsed, &fBits, 4);  // little-endian: the oldest bits first
    fUsed += 4;
    fBits >>= 32;
    fCount -= 32;
  }
  // The packed bytes, the last one padded with zero bits.
  const uint8_t* Finish(size_t& size) {
    for (; fCount > 0; fCount -= 8, fBits >>= 8) {
      if (fUsed + 1 > fBytes.size()) fBytes.resize(fBytes.size() * 2);
      fBytes[fUsed++] = uint8_t(fBits);
    }
    fCount = 0;
    size = fUsed;
    return fBytes.data();
  }

 private:
  std::vector<uint8_t> fBytes;
  size_t fUsed = 0;
  uint64_t fBits = 0;
  int fCount = 0;
};

// The string table: (prefix code, next index) -> code, open addressing over
// twice the largest number of entries. A slot packs the pair above the code,
// so a probe is a single read; codes start above 5, so 0 marks a free slot.
class TStringTable {
 public:
  TStringTable() { Clear(); }
  void Clear() { std::memset(fSlots, 0, sizeof fSlots); }
  static uint32_t KeyOf(uint32_t prefix, uint32_t index) { return index << 12 | prefix; }
  // The slot holding key, or the free slot where it would go.
  uint32_t SlotOf(uint32_t key) const {
    uint32_t s = (key * 2654435761u) >> (32 - kBits);
    while (fSlots[s] != 0 && fSlots[s] >> 12 != key) s = (s + 1) & (kSlots - 1);
    return s;
  }
  // The code in slot s, 0 when it is free.
  uint32_t CodeAt(uint32_t s) const { return fSlots[s] & 0xFFF; }
  void Add(uint32_t s, uint32_t key, uint32_t code) { fSlots[s] = key << 12 | code; }

 private:
  static constexpr int kBits = 13;
  static constexpr uint32_t kSlots = 1u << kBits;
  uint32_t fSlots[kSlots];
};

}  // namespace

bool GifLzwEncode(std::ostream& Stream, int Height, int Width, int BitsPerPixel, const uint8_t* Input,
                  bool Interlaced) {
  const int minCodeSize = std::max(BitsPerPixel, 2);
  const uint32_t clear = 1u << minCodeSize, endCode = clear + 1;
  const uint32_t firstFree = clear + 2;
  uint32_t next = firstFree;
  int width = minCodeSize + 1;
  uint32_t limit = (1u << width) - 1;  // the largest code at this width
  TStringTable table;
  TCodePacker packer(size_t(Width) * size_t(Height) / 2);
  // After a code: grow the width once the next free code no longer fits.
  auto emit = [&](uint32_t code) {
    packer.Put(code, width);
    if (next > limit) {
      ++width;
      limit = width == kMaxWidth ? kMaxCodes : (1u << width) - 1;
    }
  };

  emit(clear);
  int64_t prefix = -1;
  for (int r = 0; r < Height; ++r) {
    const int y = Interlaced ? GifInterlacedRow(r, Height) : r;
    const uint8_t* p = Input + size_t(y) * size_t(Width);
    const uint8_t* const end = p + Width;
    if (prefix < 0 && p < end) prefix = *p++;
    uint32_t current = uint32_t(prefix);
    for (; p < end; ++p) {
      const uint32_t index = *p;
      const uint32_t key = TStringTable::KeyOf(current, index);
      const uint32_t slot = table.SlotOf(key);
      if (const uint32_t code = table.CodeAt(slot); code != 0) {
        current = code;
        continue;
      }
      emit(current);
      if (next < kMaxCodes) {
        table.Add(slot, key, next++);
      } else {
        emit(clear);
        table.Clear();
        next = firstFree;
        width = minCodeSize + 1;
        limit = (1u << width) - 1;
      }
      current = index;
    }
    if (prefix >= 0) prefix = current;
  }
  if (prefix >= 0) emit(uint32_t(prefix));
  emit(endCode);
  size_t size = 0;
  const uint8_t* bytes = packer.Finish(size);

  Stream.put(char(minCodeSize));
  for (size_t i = 0; i < size; i += kSubBlock) {
    const size_t n = std::min(kSubBlock, size - i);
    Stream.put(char(n));
    Stream.write(reinterpret_cast<const char*>(bytes + i), std::streamsize(n));
  }
  Stream.put(0);
  return bool(Stream);
}

}  // namespace murolux
