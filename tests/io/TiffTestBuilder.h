#pragma once
// Builds small little-endian TIFF files in memory for the reader's tests:
// pixel data right after the header, then one directory per page.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace murolux::testing {

struct TTiffTestEntry {
  uint16_t Tag;
  uint16_t Type;  // 3 short, 4 long, 5 rational (values as numerator, denominator pairs)
  std::vector<uint32_t> Values;
};

class TTiffTestBuilder {
 public:
  TTiffTestBuilder() : fBytes{'I', 'I', 42, 0, 0, 0, 0, 0} {}

  // Appends raw bytes (strip data); returns their offset.
  uint32_t AddData(const std::vector<uint8_t>& data) {
    const uint32_t at = uint32_t(fBytes.size());
    for (uint8_t v : data) fBytes.push_back(v);
    return at;
  }

  // Appends a directory, linked from the previous one (or the header);
  // returns its offset. Entries are sorted by tag here.
  uint32_t AddDirectory(std::vector<TTiffTestEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.Tag < b.Tag; });
    std::vector<uint32_t> fields;
    for (const TTiffTestEntry& e : entries) {
      const std::vector<uint8_t> bytes = Encode(e);
      if (bytes.size() <= 4) {
        uint32_t v = 0;
        for (size_t i = 0; i < bytes.size(); ++i) v |= uint32_t(bytes[i]) << (8 * i);
        fields.push_back(v);
      } else {
        if (fBytes.size() % 2 != 0) fBytes.push_back(0);
        fields.push_back(AddData(bytes));
      }
    }
    if (fBytes.size() % 2 != 0) fBytes.push_back(0);
    const uint32_t at = uint32_t(fBytes.size());
    Put16(uint16_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      const TTiffTestEntry& e = entries[i];
      Put16(e.Tag);
      Put16(e.Type);
      Put32(e.Type == 5 ? uint32_t(e.Values.size() / 2) : uint32_t(e.Values.size()));
      Put32(fields[i]);
    }
    Put32(0);
    Patch32(fLastLink, at);
    fLastLink = at + 2 + uint32_t(entries.size()) * 12;
    return at;
  }

  // Points the next-directory link at byte offset 'at' to 'target'.
  void Patch32(uint32_t at, uint32_t target) {
    for (int i = 0; i < 4; ++i) fBytes[at + uint32_t(i)] = uint8_t(target >> (8 * i));
  }
  uint32_t LastLink() const { return fLastLink; }
  const std::vector<uint8_t>& Bytes() const { return fBytes; }

 private:
  static std::vector<uint8_t> Encode(const TTiffTestEntry& e) {
    std::vector<uint8_t> out;
    for (uint32_t v : e.Values) {
      const int size = e.Type == 3 ? 2 : 4;
      for (int i = 0; i < size; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    return out;
  }
  void Put16(uint16_t v) {
    fBytes.push_back(uint8_t(v));
    fBytes.push_back(uint8_t(v >> 8));
  }
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) fBytes.push_back(uint8_t(v >> (8 * i)));
  }

  std::vector<uint8_t> fBytes;
  uint32_t fLastLink = 4;
};

}  // namespace murolux::testing
