#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "io/gif/GifLzw.h"

namespace murolux {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxWidth = 12;
constexpr size_t kSubBlock = 254;

// Codes packed least significant bit first.
class TCodePacker {
 public:
  explicit TCodePacker(size_t expectedBytes) { fBytes.reserve(expectedBytes); }
  void Put(int code, int width) {
    fBits |= uint64_t(code) << fCount;
    fCount += width;
    while (fCount >= 8) {
      fBytes.push_back(uint8_t(fBits));
      fBits >>= 8;
      fCount -= 8;
    }
  }
  const std::vector<uint8_t>& Finish() {
    if (fCount > 0) fBytes.push_back(uint8_t(fBits));
    fBits = 0;
    fCount = 0;
    return fBytes;
  }

 private:
  std::vector<uint8_t> fBytes;
  uint64_t fBits = 0;
  int fCount = 0;
};

// The string table: (prefix code, next index) -> code, open addressing over
// twice the largest number of entries.
class TStringTable {
 public:
  TStringTable() { Clear(); }
  void Clear() { std::memset(fKeys, 0, sizeof fKeys); }
  // The code of (prefix, index), or -1; slot receives where it would go.
  int Find(int prefix, int index, uint32_t& slot) const {
    const uint32_t key = (uint32_t(index) << 12 | uint32_t(prefix)) + 1;
    uint32_t s = (key * 2654435761u) >> (32 - kBits);
    while (fKeys[s] != 0) {
      if (fKeys[s] == key) return fCodes[s];
      s = (s + 1) & (kSlots - 1);
    }
    slot = s;
    return -1;
  }
  void Add(int prefix, int index, uint32_t slot, int code) {
    fKeys[slot] = (uint32_t(index) << 12 | uint32_t(prefix)) + 1;
    fCodes[slot] = uint16_t(code);
  }

 private:
  static constexpr int kBits = 13;
  static constexpr uint32_t kSlots = 1u << kBits;
  uint32_t fKeys[kSlots];
  uint16_t fCodes[kSlots];
};

// The indices in the order the file holds them.
class TIndexOrder {
 public:
  TIndexOrder(const uint8_t* input, int height, int width, bool interlaced)
      : fInput(input), fHeight(height), fWidth(width), fInterlaced(interlaced) {}
  const uint8_t* Row(int r) const {
    const int y = fInterlaced ? GifInterlacedRow(r, fHeight) : r;
    return fInput + size_t(y) * size_t(fWidth);
  }

 private:
  const uint8_t* fInput;
  int fHeight, fWidth;
  bool fInterlaced;
};

}  // namespace

bool GifLzwEncode(std::ostream& Stream, int Height, int Width, int BitsPerPixel, const uint8_t* Input,
                  bool Interlaced) {
  const int minCodeSize = std::max(BitsPerPixel, 2);
  const int clear = 1 << minCodeSize, endCode = clear + 1;
  const int firstFree = clear + 2;
  int next = firstFree, width = minCodeSize + 1;
  int limit = (1 << width) - 1;  // the largest code at this width
  auto table = std::make_unique<TStringTable>();
  TCodePacker packer(size_t(Width) * size_t(Height) / 2 + 16);
  // After a code: grow the width once the next free code no longer fits.
  auto emit = [&](int code) {
    packer.Put(code, width);
    if (next > limit) {
      ++width;
      limit = width == kMaxWidth ? kMaxCodes : (1 << width) - 1;
    }
  };

  emit(clear);
  const TIndexOrder order(Input, Height, Width, Interlaced);
  int prefix = -1;
  for (int r = 0; r < Height; ++r) {
    const uint8_t* row = order.Row(r);
    int x = 0;
    if (prefix < 0 && Width > 0) prefix = row[x++];
    for (; x < Width; ++x) {
      const int index = row[x];
      uint32_t slot = 0;
      const int code = table->Find(prefix, index, slot);
      if (code >= 0) {
        prefix = code;
        continue;
      }
      emit(prefix);
      if (next < kMaxCodes) {
        table->Add(prefix, index, slot, next++);
      } else {
        emit(clear);
        table->Clear();
        next = firstFree;
        width = minCodeSize + 1;
        limit = (1 << width) - 1;
      }
      prefix = index;
    }
  }
  if (prefix >= 0) emit(prefix);
  emit(endCode);
  const std::vector<uint8_t>& bytes = packer.Finish();

  Stream.put(char(minCodeSize));
  for (size_t i = 0; i < bytes.size(); i += kSubBlock) {
    const size_t n = std::min(kSubBlock, bytes.size() - i);
    Stream.put(char(n));
    Stream.write(reinterpret_cast<const char*>(bytes.data() + i), std::streamsize(n));
  }
  Stream.put(0);
  return bool(Stream);
}

}  // namespace murolux
