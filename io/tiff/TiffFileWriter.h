#pragma once
// Writes a little-endian TIFF structure to a stream: out-of-line tag data and
// strips as they come, then the directory, sorted by tag, and the header's
// offset to it. Offsets count from where the stream stood at the start; a
// structure that would pass 4 GiB fails instead of wrapping its offsets.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace murolux::tiff {

class TTiffFileWriter {
 public:
  // Writes the 8-byte header with a placeholder directory offset.
  explicit TTiffFileWriter(std::ostream& out);

  bool Ok() const { return fOk; }
  const std::string& Error() const { return fError; }
  // Position relative to the structure's start.
  uint64_t Position() const { return fPos; }

  // Raw bytes (strip data); false once the stream failed or 4 GiB passed.
  bool Write(const uint8_t* data, size_t n);

  void AddShorts(uint16_t tag, std::span<const uint16_t> values);
  void AddShort(uint16_t tag, uint16_t value) { AddShorts(tag, {&value, 1}); }
  void AddLongs(uint16_t tag, std::span<const uint32_t> values);
  void AddLong(uint16_t tag, uint32_t value) { AddLongs(tag, {&value, 1}); }
  // Rationals (type 5) or signed rationals (type 10), each approximated by a fraction.
  void AddRationals(uint16_t tag, std::span<const double> values, bool isSigned = false);
  void AddRational(uint16_t tag, double value, bool isSigned = false) { AddRationals(tag, {&value, 1}, isSigned); }
  // Text with its terminating zero; nothing for empty text.
  void AddAscii(uint16_t tag, const std::string& text);
  void AddBytes(uint16_t tag, uint16_t type, std::span<const uint8_t> bytes);

  // Writes the directory and points the header at it.
  void Finish();

 private:
  struct TEntry {
    uint16_t Tag, Type;
    uint32_t Count;
    uint8_t Value[4];
  };
  void AddEntry(uint16_t tag, uint16_t type, uint32_t count, const std::vector<uint8_t>& data);
  void PadEven();
  void Fail(const std::string& why);

  std::ostream& fOut;
  std::streampos fBase;
  uint64_t fPos = 0;
  bool fOk = true;
  std::string fError;
  std::vector<TEntry> fEntries;
};

}  // namespace murolux::tiff
