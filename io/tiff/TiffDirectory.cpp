#include "io/tiff/TiffDirectory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "image/Limits.h"

namespace murolux::tiff {

int TypeSize(uint16_t type) {
  switch (type) {
    case ttShort: case ttSShort: return 2;
    case ttLong: case ttSLong: case ttFloat: case ttIfd: return 4;
    case ttRational: case ttSRational: case ttDouble: return 8;
    default: return 1;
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

bool ReadTiffHeader(const uint8_t* data, size_t size, TTiffHeader& header) {
  if (size < 8) return false;
  if (data[0] == 'I' && data[1] == 'I') header.Intel = true;
  else if (data[0] == 'M' && data[1] == 'M') header.Intel = false;
  else return false;
  header.FirstIFD = TTiffBytes(data, size, header.Intel).U32(4);
  return true;
}

namespace {

// A directory of n entries needs 2 + 12 n bytes, then the next offset.
bool DirectoryFits(const TTiffBytes& bytes, uint32_t offset, uint16_t& n) {
  if (!bytes.Holds(offset, 2)) return false;
  n = bytes.U16(offset);
  return bytes.Holds(offset, 2 + uint64_t(n) * 12);
}

}  // namespace

std::vector<uint32_t> WalkDirectoryChain(const TTiffBytes& bytes, uint32_t first, bool& looped) {
  looped = false;
  std::vector<uint32_t> chain;
  std::unordered_set<uint32_t> seen;
  uint32_t offset = first;
  while (offset >= 8) {
    uint16_t n = 0;
    if (!DirectoryFits(bytes, offset, n) || n == 0) break;
    if (!seen.insert(offset).second) {
      looped = true;
      break;
    }
    chain.push_back(offset);
    const uint64_t nextPos = uint64_t(offset) + 2 + uint64_t(n) * 12;
    if (!bytes.Holds(nextPos, 4)) break;
    offset = bytes.U32(size_t(nextPos));
  }
  return chain;
}

bool TTiffDirectory::Load(uint32_t offset) {
  fEntries.clear();
  uint16_t n = 0;
  if (!DirectoryFits(*fBytes, offset, n)) return false;
  fEntries.reserve(n);
  for (uint16_t i = 0; i < n; ++i) {
    const size_t pos = size_t(offset) + 2 + size_t(i) * 12;
    TTiffEntry e;
    e.Tag = fBytes->U16(pos);
    e.Type = fBytes->U16(pos + 2);
    e.Count = fBytes->U32(pos + 4);
    e.ValueField = fBytes->U32(pos + 8);
    e.FieldPos = pos + 8;
    fEntries.push_back(e);
  }
  return true;
}

const TTiffEntry* TTiffDirectory::Find(uint16_t tag) const {
  for (const TTiffEntry& e : fEntries)
    if (e.Tag == tag) return &e;
  return nullptr;
}

std::span<const uint8_t> TTiffDirectory::DataOf(const TTiffEntry& e) const {
  const uint64_t len = uint64_t(e.Count) * uint64_t(TypeSize(e.Type));
  const uint64_t pos = len <= 4 ? e.FieldPos : e.ValueField;
  if (!fBytes->Holds(pos, len)) return {};
  return {fBytes->Data() + pos, size_t(len)};
}

std::span<const uint8_t> TTiffDirectory::Raw(uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  return e != nullptr ? DataOf(*e) : std::span<const uint8_t>{};
}

bool TTiffDirectory::ElementPos(const TTiffEntry& e, uint32_t i, size_t& p) const {
  if (i >= e.Count) return false;
  const int size = TypeSize(e.Type);
  const uint64_t len = uint64_t(e.Count) * uint64_t(size);
  const uint64_t pos = (len <= 4 ? e.FieldPos : e.ValueField) + uint64_t(i) * uint64_t(size);
  if (!fBytes->Holds(pos, uint64_t(size))) return false;
  p = size_t(pos);
  return true;
}

int64_t TTiffDirectory::ValueAt(const TTiffEntry& e, uint32_t i, bool& ok) const {
  size_t p = 0;
  ok = ElementPos(e, i, p);
  if (!ok) return 0;
  switch (e.Type) {
    case ttByte: case ttAscii: case ttUndefined: return fBytes->Data()[p];
    case ttSByte: return int8_t(fBytes->Data()[p]);
    case ttShort: return fBytes->U16(p);
    case ttSShort: return int16_t(fBytes->U16(p));
    case ttLong: case ttIfd: return fBytes->U32(p);
    case ttSLong: return int32_t(fBytes->U32(p));
    case ttRational: {
      const uint32_t den = fBytes->U32(p + 4);
      return fBytes->U32(p) / (den == 0 ? 1 : den);
    }
    case ttSRational: {
      const int64_t den = int32_t(fBytes->U32(p + 4));
      return int64_t(int32_t(fBytes->U32(p))) / (den == 0 ? 1 : den);
    }
    case ttFloat: case ttDouble: {
      const double d = NumberAt(e, i, ok);
      return ok ? ClampToInt64(d) : 0;
    }
    default: return fBytes->Data()[p];  // unknown types count single bytes
  }
}

double TTiffDirectory::NumberAt(const TTiffEntry& e, uint32_t i, bool& ok) const {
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
      return std::isfinite(f) ? f : 0;
    }
    case ttDouble: {
      ok = true;
      const uint64_t hi = fBytes->U32(fBytes->Intel() ? p + 4 : p);
      const uint64_t lo = fBytes->U32(fBytes->Intel() ? p : p + 4);
      const uint64_t bits = hi << 32 | lo;
      double d;
      std::memcpy(&d, &bits, 8);
      return std::isfinite(d) ? d : 0;
    }
    default:
      return double(ValueAt(e, i, ok));
  }
}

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

std::string TTiffDirectory::Text(uint16_t tag) const {
  std::span<const uint8_t> raw = Raw(tag);
  const auto end = std::find(raw.begin(), raw.end(), uint8_t(0));
  return std::string(raw.begin(), end);
}

std::string TTiffDirectory::Ucs2Text(uint16_t tag) const {
  // XP tags are byte arrays holding little-endian UTF-16, ended by a zero character.
  std::span<const uint8_t> raw = Raw(tag);
  std::string out;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    uint32_t c = uint32_t(raw[i]) | uint32_t(raw[i + 1]) << 8;
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < raw.size()) {
      const uint32_t low = uint32_t(raw[i + 2]) | uint32_t(raw[i + 3]) << 8;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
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

std::vector<uint32_t> TTiffDirectory::Array(uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  if (e == nullptr || DataOf(*e).empty()) return {};
  std::vector<uint32_t> out(e->Count);
  for (uint32_t i = 0; i < e->Count; ++i) {
    bool ok = false;
    out[i] = uint32_t(ValueAt(*e, i, ok));
  }
  return out;
}

uint32_t TTiffDirectory::Count(uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  return e != nullptr ? e->Count : 0;
}

}  // namespace murolux::tiff
