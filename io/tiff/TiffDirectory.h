#pragma once
// A TIFF structure held in memory: its byte order, its directory chain and the
// entries of one directory, with every value read checked against the data's
// end. Classic TIFF and BigTIFF (64-bit offsets and counts, 20-byte entries).
// Used by the TIFF reader and for the TIFF structure inside EXIF blocks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace murolux::tiff {

// TIFF 6.0 field types.
enum TTagType : uint16_t {
  ttByte = 1,
  ttAscii = 2,
  ttShort = 3,
  ttLong = 4,
  ttRational = 5,
  ttSByte = 6,
  ttUndefined = 7,
  ttSShort = 8,
  ttSLong = 9,
  ttSRational = 10,
  ttFloat = 11,
  ttDouble = 12,
  ttIfd = 13,
  ttLong8 = 16,
  ttSLong8 = 17,
  ttIfd8 = 18  // BigTIFF
};

// Bytes of one value of the type; unknown types count one byte.
int TypeSize(uint16_t type);

struct TTiffEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint64_t Count = 0;
  uint64_t ValueField = 0;  // the value field read as a number (an offset when the data do not fit)
  size_t FieldPos = 0;      // where that field lies in the data
};

// The bytes of a TIFF structure, read in its byte order. Offsets in the file
// count from the structure's start (data[0]).
class TTiffBytes {
 public:
  TTiffBytes(const uint8_t* data, size_t size, bool intel, bool big = false)
      : fData(data), fSize(size), fIntel(intel), fBig(big) {}
  const uint8_t* Data() const { return fData; }
  size_t Size() const { return fSize; }
  bool Intel() const { return fIntel; }
  bool Big() const { return fBig; }
  // The value field of an entry, and so the largest value stored in it: 4 bytes, 8 in BigTIFF.
  int FieldSize() const { return fBig ? 8 : 4; }
  // True when [pos, pos + len) lies inside the data.
  bool Holds(uint64_t pos, uint64_t len) const { return pos <= fSize && len <= fSize - pos; }
  // Unchecked reads: the caller made sure the bytes exist.
  uint16_t U16(size_t pos) const;
  uint32_t U32(size_t pos) const;
  uint64_t U64(size_t pos) const;
  // An offset or count of the structure's width (32 bits, 64 in BigTIFF).
  uint64_t Field(size_t pos) const { return fBig ? U64(pos) : U32(pos); }

 private:
  const uint8_t* fData;
  size_t fSize;
  bool fIntel;
  bool fBig;
};

// "II*\0" or "MM\0*"-style header (version 43 for BigTIFF): the byte order,
// the offset width and the first directory's offset.
struct TTiffHeader {
  bool Intel = true;
  bool Big = false;
  uint64_t FirstIFD = 0;
};
bool ReadTiffHeader(const uint8_t* data, size_t size, TTiffHeader& header);

// The offsets of the directories of the chain starting at first, in order.
// The chain ends at a zero offset, an offset outside the data, a directory
// that does not fit, or an empty directory. Looped is set when an offset
// comes back to a directory already walked.
std::vector<uint64_t> WalkDirectoryChain(const TTiffBytes& bytes, uint64_t first, bool& looped);

class TTiffDirectory {
 public:
  TTiffDirectory(const TTiffBytes& bytes) : fBytes(&bytes) {}
  // Reads the entries at offset; false when the directory does not fit in the data.
  bool Load(uint64_t offset);
  const TTiffBytes& Bytes() const { return *fBytes; }
  const std::vector<TTiffEntry>& Entries() const { return fEntries; }

  const TTiffEntry* Find(uint16_t tag) const;
  bool Has(uint16_t tag) const { return Find(tag) != nullptr; }
  // The data of an entry, or an empty span when they lie outside the data.
  std::span<const uint8_t> DataOf(const TTiffEntry& e) const;
  std::span<const uint8_t> Raw(uint16_t tag) const;

  // The i-th value as an integer (rationals give their truncated quotient);
  // def when absent or out of range.
  int64_t Integer(uint16_t tag, int64_t def = 0, uint32_t i = 0) const;
  // The i-th value as a number; a rational's zero denominator counts as 1.
  double Number(uint16_t tag, double def = 0, uint32_t i = 0) const;
  // An ASCII tag up to its first zero byte.
  std::string Text(uint16_t tag) const;
  // A 16-bit character tag (the XP tags) as UTF-8.
  std::string Ucs2Text(uint16_t tag) const;
  // Every value as an unsigned number; empty when absent or outside the data.
  std::vector<uint64_t> Array(uint16_t tag) const;
  uint64_t Count(uint16_t tag) const;

  int64_t ValueAt(const TTiffEntry& e, uint64_t i, bool& ok) const;
  double NumberAt(const TTiffEntry& e, uint64_t i, bool& ok) const;

 private:
  // Where an entry's data start (its own value field when they fit in it) and
  // their length; false when that length overflows.
  bool DataPos(const TTiffEntry& e, uint64_t& pos, uint64_t& len) const;
  // Where value i of the entry starts; false when past its count or the data.
  bool ElementPos(const TTiffEntry& e, uint64_t i, size_t& p) const;

  const TTiffBytes* fBytes;
  std::vector<TTiffEntry> fEntries;
};

}  // namespace murolux::tiff
