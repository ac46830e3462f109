#pragma once
// A camera maker note, parsed: the layout it was recognised as, and its
// directory with each entry's data, so that it can be written again at other
// offsets.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace murolux {

// Where the note's data offsets count from: the enclosing TIFF structure, or
// the note's own TIFF header (its start when it has none).
enum class TIEMakerNoteBase : uint8_t { iemnAbsolute, iemnTIFFHeader };
// What follows the signature: the directory, an 8-byte TIFF header, or a
// 32-bit little-endian offset of the directory.
enum class TIEMakerNoteHeader : uint8_t { iemnNONE, iemnTIFF, iemnIFDOFFSET };
enum class TIEMakerNoteByteOrder : uint8_t { ieboFromEXIF, ieboFromTIFFHeader, ieboLittleEndian, ieboBigEndian };

struct TIEEXIFMakerNoteDeviceInfo {
  std::string signature;
  TIEMakerNoteBase base = TIEMakerNoteBase::iemnAbsolute;
  TIEMakerNoteHeader headerType = TIEMakerNoteHeader::iemnNONE;
  std::array<uint8_t, 8> TIFFHeader{};
  TIEMakerNoteByteOrder byteOrder = TIEMakerNoteByteOrder::ieboFromEXIF;
};

struct TIEMakerNoteEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;         // 0 for an entry whose data lay outside the note
  std::vector<uint8_t> Data;  // count values, little-endian
};

class TIETagsHandler {
 public:
  void Clear() { *this = TIETagsHandler{}; }
  bool Empty() const { return fEntries.empty(); }

  std::vector<uint8_t> fUnparsedData;  // the note's bytes as read
  TIEEXIFMakerNoteDeviceInfo fEXIFMakerInfo;
  std::vector<TIEMakerNoteEntry> fEntries;
};

}  // namespace murolux
