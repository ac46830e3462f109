#pragma once
// Writes a TIFF structure to a stream, in either byte order, classic or
// BigTIFF: out-of-line tag data and strips as they come, then each
// directory, sorted by tag, linked in where it belongs. Offsets count from
// the structure's start; a classic structure that would pass 4 GiB fails
// instead of wrapping its offsets.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace murolux::tiff {

class TTiffFileWriter {
 public:
  // A new structure: writes the header (8 bytes, 16 for BigTIFF) with a
  // placeholder directory offset.
  TTiffFileWriter(std::ostream& out, bool intel, bool big = false);
  // Continues the structure that starts at base and ends where the stream
  // stands: the finished directory's offset goes into the offset field at
  // pointerField, and its own next-directory offset is next.
  TTiffFileWriter(std::ostream& out, bool intel, bool big, std::streampos base, uint64_t pointerField,
                  uint64_t next);

  bool Ok() const { return fOk; }
  const std::string& Error() const { return fError; }
  bool Intel() const { return fIntel; }
  bool Big() const { return fBig; }
  // Position relative to the structure's start.
  uint64_t Position() const { return fPos; }

  // Raw bytes (strip data); false once the stream failed or 4 GiB passed.
  bool Write(const uint8_t* data, size_t n);
  // Out-of-line data start at even offsets.
  void PadEven();

  void AddShorts(uint16_t tag, std::span<const uint16_t> values);
  void AddShort(uint16_t tag, uint16_t value) { AddShorts(tag, {&value, 1}); }
  void AddLongs(uint16_t tag, std::span<const uint32_t> values);
  void AddLong(uint16_t tag, uint32_t value) { AddLongs(tag, {&value, 1}); }
  // Offsets and byte counts: longs, or 64-bit longs in BigTIFF.
  void AddOffsets(uint16_t tag, std::span<const uint64_t> values);
  void AddOffset(uint16_t tag, uint64_t value) { AddOffsets(tag, {&value, 1}); }
  // Rationals (type 5) or signed rationals (type 10), each approximated by a
  // fraction.
  void AddRationals(uint16_t tag, std::span<const double> values, bool isSigned = false);
  void AddRational(uint16_t tag, double value, bool isSigned = false) { AddRationals(tag, {&value, 1}, isSigned); }
  // Text with its terminating zero; nothing for empty text.
  void AddAscii(uint16_t tag, const std::string& text);
  // Bytes as they stand (undefined, byte or ASCII data); nothing when empty.
  void AddBytes(uint16_t tag, uint16_t type, std::span<const uint8_t> bytes);
  // Bytes holding count values of type, already in the structure's byte order.
  void AddData(uint16_t tag, uint16_t type, uint32_t count, std::span<const uint8_t> bytes);

  // The entries added from here on form a directory of their own (EXIF,
  // GPS) until EndDirectory, which writes it with a next offset of 0 and
  // returns its offset; the enclosing directory's entries then continue.
  void BeginDirectory();
  uint64_t EndDirectory();

  // Writes the directory and links it in (the header, or the append point).
  void Finish();

 private:
  struct TEntry {
    uint16_t Tag, Type;
    uint64_t Count;
    uint8_t Value[8];  // the first 4 in classic TIFF
  };
  void AddEntry(uint16_t tag, uint16_t type, uint64_t count, std::span<const uint8_t> data);
  uint64_t WriteDirectory(std::vector<TEntry>& entries, uint64_t next);
  size_t FieldSize() const { return fBig ? 8 : 4; }
  void Put16(std::vector<uint8_t>& v, uint16_t x) const;
  void Put32(std::vector<uint8_t>& v, uint32_t x) const;
  void Put64(std::vector<uint8_t>& v, uint64_t x) const;
  // An offset or count of the structure's width.
  void PutField(std::vector<uint8_t>& v, uint64_t x) const { fBig ? Put64(v, x) : Put32(v, uint32_t(x)); }
  void Fail(const std::string& why);

  std::ostream& fOut;
  bool fIntel;
  bool fBig;
  std::streampos fBase;
  uint64_t fPos = 0;
  uint64_t fPointerField;
  uint64_t fNext = 0;
  bool fOk = true;
  std::string fError;
  std::vector<TEntry> fEntries;
  std::vector<std::vector<TEntry>> fEnclosing;  // directories waiting while a sub-directory is filled
};

}  // namespace murolux::tiff
