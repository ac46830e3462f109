/*
 * Reads TIFF structure from a byte buffer: TTiffBytes reads endian values at given positions with
 * no bounds check of its own, so callers check with Holds first. ReadTiffHeader finds byte order,
 * BigTIFF and the first directory, and WalkDirectoryChain follows next-offsets into a list of
 * directory positions. TTiffDirectory::Load reads one directory's entries; its lookups find an
 * entry by tag and read its value inline in the entry or at the offset the entry holds, checking
 * that each element read lies in the buffer and falling back to the caller's default otherwise.
 */
#include "io/tiff/TiffDirectory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "image/Limits.h"

namespace murolux::tiff {

// Bytes per element of a field type; BYTE, ASCII, SBYTE, UNDEFINED and any unknown type count one
// byte.
int TypeSize(uint16_t type) {
  switch (type) {
    case ttShort:
    case ttSShort:
      return 2;
    case ttLong:
    case ttSLong:
    case ttFloat:
    case ttIfd:
      return 4;
    case ttRational:
    case ttSRational:
    case ttDouble:
    case ttLong8:
    case ttSLong8:
    case ttIfd8:
      return 8;
    default:
      return 1;
  }
}

uint16_t TTiffBytes::U16(size_t pos) const {
  const uint8_t* p = fData + pos;
  return fIntel ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

uint32_t TTiffBytes::U32(size_t pos) const {
  const uint8_t* p = fData + pos;
  return fIntel ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t TTiffBytes::U64(size_t pos) const {
  // Built from two 32-bit reads; in little-endian order the second word holds the high half.
  const uint64_t first = U32(pos), second = U32(pos + 4);
  return fIntel ? second << 32 | first : first << 32 | second;
}

// Needs 8 bytes; the version word is compared only with 43, and any other value is read as classic
// TIFF.
bool ReadTiffHeader(const uint8_t* data, size_t size, TTiffHeader& header) {
  if (size < 8) return false;
  if (data[0] == 'I' && data[1] == 'I') header.Intel = true;
  else if (data[0] == 'M' && data[1] == 'M') header.Intel = false;
  else return false;
  const TTiffBytes bytes(data, size, header.Intel);
  header.Big = bytes.U16(2) == 43;
  if (!header.Big) {
    header.FirstIFD = bytes.U32(4);
    return true;
  }
  // BigTIFF: the offset width (always 8) and a zero word, then the 64-bit offset.
  if (size < 16 || bytes.U16(4) != 8 || bytes.U16(6) != 0) return false;
  header.FirstIFD = bytes.U64(8);
  return true;
}

namespace {

// A directory's entry count (16 bits, 64 in BigTIFF), its entries (12 bytes,
// 20 in BigTIFF), then the next offset. Like libtiff, no more than 65535
// entries are taken.
struct TDirectoryLayout {
  uint64_t CountSize, EntrySize;
  explicit TDirectoryLayout(const TTiffBytes& bytes)
      : CountSize(bytes.Big() ? 8 : 2), EntrySize(bytes.Big() ? 20 : 12) {}
  // Position of entry i; with i equal to the count it gives where the next-directory offset sits.
  // Example: a classic directory at 8 with 10 entries has entries from 10 and its next offset at 8
  // + 2 + 10 x 12 = 130.
  uint64_t EntryPos(uint64_t offset, uint64_t i) const { return offset + CountSize + i * EntrySize; }
};

// Reads the entry count into n and checks that the count and all n entries lie in the buffer; the
// next offset after them is not checked here. A count above 65535 is refused.
bool DirectoryFits(const TTiffBytes& bytes, uint64_t offset, uint64_t& n) {
  const TDirectoryLayout layout(bytes);
  if (!bytes.Holds(offset, layout.CountSize)) return false;
  n = bytes.Big() ? bytes.U64(size_t(offset)) : bytes.U16(size_t(offset));
  return n <= 0xFFFF && bytes.Holds(offset, layout.EntryPos(0, n));
}

}  // namespace

std::vector<uint64_t> WalkDirectoryChain(const TTiffBytes& bytes, uint64_t first, bool& looped) {
  looped = false;
  std::vector<uint64_t> chain;
  std::unordered_set<uint64_t> seen;
  uint64_t offset = first;
  // Offsets below 8 fall inside the header, so 0, the end of the chain, and any such offset stop
  // the walk.
  while (offset >= 8) {
    uint64_t n = 0;
    // A directory that does not fit or holds no entries ends the chain without being listed.
    if (!DirectoryFits(bytes, offset, n) || n == 0) break;
    // A revisited offset ends the walk with looped set; the directories before it stay in the
    // chain.
    if (!seen.insert(offset).second) {
      looped = true;
      break;
    }
    chain.push_back(offset);
    const uint64_t nextPos = TDirectoryLayout(bytes).EntryPos(offset, n);
    // A next offset cut off by the end of the buffer ends the chain after this directory.
    if (!bytes.Holds(nextPos, uint64_t(bytes.FieldSize()))) break;
    offset = bytes.Field(size_t(nextPos));
  }
  return chain;
}

bool TTiffDirectory::Load(uint64_t offset) {
  // Entries are cleared first, so a failed Load leaves an empty directory whose lookups all give
  // their defaults.
  fEntries.clear();
  uint64_t n = 0;
  if (!DirectoryFits(*fBytes, offset, n)) return false;
  const TDirectoryLayout layout(*fBytes);
  // Each entry is tag and type (4 bytes), then count and value field, each one FieldSize wide,
  // which the 12- and 20-byte entry sizes put at 8 and 12.
  const size_t countPos = 4;  // after the tag and the type
  const size_t fieldPos = countPos + size_t(fBytes->FieldSize());
  fEntries.reserve(size_t(n));
  for (uint64_t i = 0; i < n; ++i) {
    const size_t pos = size_t(layout.EntryPos(offset, i));
    TTiffEntry e;
    e.Tag = fBytes->U16(pos);
    e.Type = fBytes->U16(pos + 2);
    e.Count = fBytes->Field(pos + countPos);
    e.ValueField = fBytes->Field(pos + fieldPos);
    // FieldPos keeps where the value field itself lies, for data short enough to sit inline.
    e.FieldPos = pos + fieldPos;
    fEntries.push_back(e);
  }
  return true;
}

// Linear search; with duplicate tags the first entry wins.
const TTiffEntry* TTiffDirectory::Find(uint16_t tag) const {
  for (const TTiffEntry& e : fEntries)
    if (e.Tag == tag) return &e;
  return nullptr;
}

// Data no longer than the value field sit inline at FieldPos; longer data lie at the offset
// ValueField holds. Example: in classic TIFF 2 SHORTs (4 bytes) are inline, 3 SHORTs (6 bytes) are
// read from the offset. Fails only when count x size overflows.
bool TTiffDirectory::DataPos(const TTiffEntry& e, uint64_t& pos, uint64_t& len) const {
  const uint64_t size = uint64_t(TypeSize(e.Type));
  if (e.Count > UINT64_MAX / size) return false;
  len = e.Count * size;
  pos = len <= uint64_t(fBytes->FieldSize()) ? e.FieldPos : e.ValueField;
  return true;
}

std::span<const uint8_t> TTiffDirectory::DataOf(const TTiffEntry& e) const {
  uint64_t pos = 0, len = 0;
  // Data running past the buffer give an empty span, the same as a missing tag.
  if (!DataPos(e, pos, len) || !fBytes->Holds(pos, len)) return {};
  return {fBytes->Data() + pos, size_t(len)};
}

std::span<const uint8_t> TTiffDirectory::Raw(uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  return e != nullptr ? DataOf(*e) : std::span<const uint8_t>{};
}

// Checks only that element i lies in the buffer, not the whole array, so a cut-off array still
// yields its first elements.
bool TTiffDirectory::ElementPos(const TTiffEntry& e, uint64_t i, size_t& p) const {
  uint64_t pos = 0, len = 0;
  if (i >= e.Count || !DataPos(e, pos, len)) return false;
  // i is below the count, so i x size does not overflow.
  const uint64_t size = uint64_t(TypeSize(e.Type));
  if (!fBytes->Holds(pos, i * size + size)) return false;
  p = size_t(pos + i * size);
  return true;
}

// ok is false, and 0 returned, when i is past the count or its bytes fall outside the buffer.
int64_t TTiffDirectory::ValueAt(const TTiffEntry& e, uint64_t i, bool& ok) const {
  size_t p = 0;
  ok = ElementPos(e, i, p);
  if (!ok) return 0;
  switch (e.Type) {
    case ttByte:
    case ttAscii:
    case ttUndefined:
      return fBytes->Data()[p];
    case ttSByte:
      return int8_t(fBytes->Data()[p]);
    case ttShort:
      return fBytes->U16(p);
    case ttSShort:
      return int16_t(fBytes->U16(p));
    case ttLong:
    case ttIfd:
      return fBytes->U32(p);
    case ttSLong:
      return int32_t(fBytes->U32(p));
    case ttLong8:
    case ttIfd8:
      // Unsigned 64-bit values above INT64_MAX saturate at INT64_MAX.
      return int64_t(std::min<uint64_t>(fBytes->U64(p), INT64_MAX));
    case ttSLong8:
      return int64_t(fBytes->U64(p));
    // Rationals give the quotient truncated, with a zero denominator taken as 1: 7/2 gives 3, 5/0
    // gives 5.
    case ttRational: {
      const uint32_t den = fBytes->U32(p + 4);
      return fBytes->U32(p) / (den == 0 ? 1 : den);
    }
    case ttSRational: {
      const int64_t den = int32_t(fBytes->U32(p + 4));
      return int64_t(int32_t(fBytes->U32(p))) / (den == 0 ? 1 : den);
    }
    case ttFloat:
    case ttDouble: {
      const double d = NumberAt(e, i, ok);
      // Floating types are read through NumberAt, where non-finite values have already become 0.
      return ok ? ClampToInt64(d) : 0;
    }
    default:
      return fBytes->Data()[p];  // unknown types count single bytes
  }
}

// ok starts false and is set only once the element is known to lie in the buffer.
double TTiffDirectory::NumberAt(const TTiffEntry& e, uint64_t i, bool& ok) const {
  ok = false;
  size_t p = 0;
  if (!ElementPos(e, i, p)) return 0;
  switch (e.Type) {
    case ttRational: {
      ok = true;
      const uint32_t den = fBytes->U32(p + 4);
      return double(fBytes->U32(p)) / (den == 0 ? 1 : den);
    }
    case ttSRational: {
      ok = true;
      const int32_t den = int32_t(fBytes->U32(p + 4));
      return double(int32_t(fBytes->U32(p))) / (den == 0 ? 1 : den);
    }
    case ttFloat: {
      ok = true;
      const uint32_t bits = fBytes->U32(p);
      float f;
      std::memcpy(&f, &bits, 4);
      // Float and double bits are copied into the value; NaN and infinities give 0 with ok still
      // true.
      return std::isfinite(f) ? f : 0;
    }
    case ttDouble: {
      ok = true;
      const uint64_t bits = fBytes->U64(p);
      double d;
      std::memcpy(&d, &bits, 8);
      return std::isfinite(d) ? d : 0;
    }
    default:
      // Integer types go through ValueAt, which sets ok itself.
      return double(ValueAt(e, i, ok));
  }
}

// A missing tag or an unreadable element i gives def; other elements are not looked at.
int64_t TTiffDirectory::Integer(uint16_t tag, int64_t def, uint32_t i) const {
  const TTiffEntry* e = Find(tag);
  if (e == nullptr) return def;
  bool ok = false;
  const int64_t v = ValueAt(*e, i, ok);
  return ok ? v : def;
}

double TTiffDirectory::Number(uint16_t tag, double def, uint32_t i) const {
  const TTiffEntry* e = Find(tag);
  if (e == nullptr) return def;
  bool ok = false;
  const double v = NumberAt(*e, i, ok);
  return ok ? v : def;
}

// The string ends at the first zero byte or at the end of the data; unreadable data give an empty
// string.
std::string TTiffDirectory::Text(uint16_t tag) const {
  std::span<const uint8_t> raw = Raw(tag);
  const auto end = std::find(raw.begin(), raw.end(), uint8_t(0));
  return std::string(raw.begin(), end);
}

std::string TTiffDirectory::Ucs2Text(uint16_t tag) const {
  // XP tags are byte arrays holding little-endian UTF-16, ended by a zero character.
  std::span<const uint8_t> raw = Raw(tag);
  std::string out;
  // A trailing odd byte is ignored.
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    uint32_t c = uint32_t(raw[i]) | uint32_t(raw[i + 1]) << 8;
    if (c == 0) break;
    // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x1F600,
    // written as four UTF-8 bytes.
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < raw.size()) {
      const uint32_t low = uint32_t(raw[i + 2]) | uint32_t(raw[i + 3]) << 8;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // Surrogates left unpaired become U+FFFD.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<uint64_t> TTiffDirectory::Array(uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  // Returns nothing unless the whole array lies in the buffer, so each element read below succeeds
  // and its ok flag is not needed. Signed values are stored as their 64-bit two's-complement bits.
  if (e == nullptr || DataOf(*e).empty()) return {};
  std::vector<uint64_t> out(size_t(e->Count));
  for (size_t i = 0; i < out.size(); ++i) {
    bool ok = false;
    out[i] = uint64_t(ValueAt(*e, i, ok));
  }
  return out;
}

// The declared count, whether or not the data lie in the buffer.
uint64_t TTiffDirectory::Count(uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  return e != nullptr ? e->Count : 0;
}

}  // namespace murolux::tiff
