/*
 * Recognises a camera maker note by matching its leading bytes against a fixed list of layouts,
 * reads its one directory of 12-byte entries into a TIETagsHandler, and writes such a handler back
 * out as note bytes. Each layout fixes where value offsets count from and which byte order the
 * entries use, and NoteIntel settles that order the same way for reading and writing. Values of
 * multi-byte types are held little-endian in the handler: the parser swaps big-endian notes on the
 * way in and the builder swaps them back, so BuildMakerNote depends on the layout ParseMakerNote
 * stored in fEXIFMakerInfo.
 */
#include "io/tiff/TiffMakerNote.h"

#include <algorithm>
#include <string>

#include "io/tiff/TiffDirectory.h"

namespace murolux::tiff {

namespace {

using enum TIEMakerNoteBase;
using enum TIEMakerNoteHeader;
using enum TIEMakerNoteByteOrder;

// A larger entry count is taken as damaged data, and the note is rejected before the entries
// vector is sized from it.
constexpr size_t kMaxEntries = 256;

// The known layouts, tried in order; the last, with an empty signature,
// matches every note.
const TIEEXIFMakerNoteDeviceInfo& LayoutOf(std::span<const uint8_t> note) {
  using namespace std::string_literals;
  // The s literals keep the embedded NUL bytes in each signature. The first signature that matches
  // wins, so the empty one must stay last.
  static const TIEEXIFMakerNoteDeviceInfo layouts[] = {
      {"SONY CAM \0\0\0"s, iemnAbsolute, iemnNONE, {}, ieboFromEXIF},
      {"SONY DSC \0\0\0"s, iemnAbsolute, iemnNONE, {}, ieboFromEXIF},
      {"Nikon\0\x02\x10\0\0"s, iemnTIFFHeader, iemnTIFF, {}, ieboFromTIFFHeader},
      {"QVC\0\0\0"s, iemnAbsolute, iemnNONE, {}, ieboBigEndian},
      {"EPSON\0\x01\0"s, iemnAbsolute, iemnNONE, {}, ieboFromEXIF},
      {"Nikon\0\x01\0"s, iemnAbsolute, iemnNONE, {}, ieboFromEXIF},
      {"Panasonic\0\0\0"s, iemnAbsolute, iemnNONE, {}, ieboFromEXIF},
      {"FUJIFILM"s, iemnTIFFHeader, iemnIFDOFFSET, {}, ieboLittleEndian},
      {""s, iemnAbsolute, iemnNONE, {}, ieboFromEXIF},
  };
  for (const TIEEXIFMakerNoteDeviceInfo& l : layouts) {
    // A note shorter than a signature is compared only over its own length, so it matches when its
    // bytes equal the signature's start; the later bounds checks in ParseMakerNote then reject it.
    const size_t n = std::min(l.signature.size(), note.size());
    if (std::equal(note.begin(), note.begin() + ptrdiff_t(n), l.signature.begin())) return l;
  }
  // Not reached: the empty signature compares zero bytes and so always matches.
  return layouts[std::size(layouts) - 1];
}

// Whether the rest of the note is little-endian.
bool NoteIntel(const TIEEXIFMakerNoteDeviceInfo& info, bool enclosingIntel) {
  switch (info.byteOrder) {
    case ieboFromTIFFHeader:
      return info.TIFFHeader[0] == 'I';
    case ieboLittleEndian:
      return true;
    case ieboBigEndian:
      return false;
    case ieboFromEXIF:
      break;
  }
  // The embedded header has been copied into TIFFHeader by then (ParseMakerNote copies it before
  // calling this). Without an embedded header, the enclosing structure's order holds.
  return info.headerType == iemnTIFF ? info.TIFFHeader[0] == 'I' : enclosingIntel;
}

// Reverses each value of the entry's type between the two byte orders.
void SwapValues(uint16_t type, std::vector<uint8_t>& data) {
  // Byte, ASCII, undefined and any other unlisted type are left unchanged.
  size_t unit = 0;
  switch (type) {
    case ttShort:
    case ttSShort:
      unit = 2;
      break;
    case ttLong:
    case ttSLong:
    case ttRational:
    case ttSRational:
    case ttFloat:
    case ttIfd:
      unit = 4;
      break;
    case ttDouble:
      unit = 8;
      break;
    default:
      return;
  }
  // Trailing bytes too few for a whole unit are left as they are.
  for (size_t i = 0; i + unit <= data.size(); i += unit)
    std::reverse(data.begin() + ptrdiff_t(i), data.begin() + ptrdiff_t(i + unit));
}

void Put16(std::vector<uint8_t>& v, uint16_t x, bool intel) {
  if (intel) v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)});
  else v.insert(v.end(), {uint8_t(x >> 8), uint8_t(x)});
}

void Put32(std::vector<uint8_t>& v, uint32_t x, bool intel) {
  if (intel) v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
  else v.insert(v.end(), {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)});
}

}  // namespace

// Values of four bytes or less are copied from the entry's value field. Larger ones are copied
// from the offset stored there.
bool ParseMakerNote(std::span<const uint8_t> note, uint64_t noteOffset, bool intel, TIETagsHandler& holder) {
  // Cleared first, so every false return leaves the holder empty.
  holder.Clear();
  if (note.size() < 2) return false;
  TIEEXIFMakerNoteDeviceInfo info = LayoutOf(note);
  uint64_t p = info.signature.size();
  uint64_t h = 0;  // where data offsets count from, for notes with a base of their own
  // The 8-byte embedded header is copied into info, and h marks its start; relative offsets count
  // from there.
  if (info.headerType == iemnTIFF) {
    if (p + 8 > note.size()) return false;
    std::copy_n(note.begin() + ptrdiff_t(p), 8, info.TIFFHeader.begin());
    h = p;
    p += 8;
  } else if (info.headerType == iemnIFDOFFSET) {
    // The 32-bit value after the signature is always read little-endian. With an 8-byte signature
    // and v = 12, the directory starts at 8 + 12 - 8 = 12, right after the value.
    if (p + 4 > note.size()) return false;
    const uint64_t v = TTiffBytes(note.data(), note.size(), true).U32(size_t(p));
    // This rejects a v that would place the directory before the note's first byte.
    if (p + v < 8) return false;
    p = p + v - 8;
  }
  const bool noteIntel = NoteIntel(info, intel);
  const TTiffBytes bytes(note.data(), note.size(), noteIntel);
  if (!bytes.Holds(p, 2)) return false;
  const size_t n = bytes.U16(size_t(p));
  p += 2;
  // All n entries of 12 bytes must lie inside the note before any is read.
  if (n > kMaxEntries || !bytes.Holds(p, uint64_t(n) * 12)) return false;
  std::vector<TIEMakerNoteEntry> entries(n);
  for (TIEMakerNoteEntry& e : entries) {
    e.Tag = bytes.U16(size_t(p));
    e.Type = bytes.U16(size_t(p + 2));
    e.Count = bytes.U32(size_t(p + 4));
    // Computed in 64 bits, so a count near 2^32 cannot overflow.
    const uint64_t size = uint64_t(e.Count) * uint64_t(TypeSize(e.Type));
    if (size <= 4) {
      e.Data.assign(note.begin() + ptrdiff_t(p + 8), note.begin() + ptrdiff_t(p + 8 + size));
    } else {
      const int64_t value = bytes.U32(size_t(p + 8));
      // Absolute layouts store offsets into the enclosing structure: with noteOffset 1000, a value
      // of 1040 is byte 40 of the note. Other layouts count from h, which stays 0 for the
      // offset-field layout, so they count from the note's start.
      const int64_t place = info.base == iemnAbsolute ? value - int64_t(noteOffset) : value + int64_t(h);
      if (place < 0 || !bytes.Holds(uint64_t(place), size)) {
        // An entry whose data lies outside the note keeps its tag and type with count 0 and no
        // data, and the note as a whole still parses.
        e.Count = 0;
      } else {
        e.Data.assign(note.begin() + ptrdiff_t(place), note.begin() + ptrdiff_t(uint64_t(place) + size));
      }
    }
    if (!noteIntel) SwapValues(e.Type, e.Data);
    p += 12;
  }
  // The whole note's bytes are kept alongside the parsed entries.
  holder.fUnparsedData.assign(note.begin(), note.end());
  holder.fEXIFMakerInfo = info;
  holder.fEntries = std::move(entries);
  return true;
}

std::vector<uint8_t> BuildMakerNote(const TIETagsHandler& holder, uint32_t at, bool intel) {
  if (holder.Empty()) return {};
  const TIEEXIFMakerNoteDeviceInfo& info = holder.fEXIFMakerInfo;
  std::vector<uint8_t> out(info.signature.begin(), info.signature.end());
  uint64_t h = 0;
  if (info.headerType == iemnTIFF) {
    // The header's own byte order, pointing at the directory right after it.
    h = out.size();
    const bool headerIntel = info.TIFFHeader[0] == 'I';
    out.insert(out.end(), info.TIFFHeader.begin(), info.TIFFHeader.begin() + 4);
    Put32(out, 8, headerIntel);
  } else if (info.headerType == iemnIFDOFFSET) {
    // The directory follows this offset; the reader finds it at the
    // signature's length + v - 8.
    Put32(out, 12, true);
  }
  const bool noteIntel = NoteIntel(info, intel);
  const size_t n = holder.fEntries.size();
  // Offset in out of the first out-of-line value: the bytes so far, the 2-byte count, 12 bytes per
  // entry and the 4-byte link. With 12 bytes so far and 3 entries: 12 + 2 + 36 + 4 = 54.
  uint64_t data = out.size() + 2 + 12 * n + 4;
  std::vector<uint8_t> area;
  Put16(out, uint16_t(n), noteIntel);
  for (const TIEMakerNoteEntry& e : holder.fEntries) {
    std::vector<uint8_t> values = e.Data;
    if (!noteIntel) SwapValues(e.Type, values);
    Put16(out, e.Tag, noteIntel);
    Put16(out, e.Type, noteIntel);
    Put32(out, e.Count, noteIntel);
    if (values.size() <= 4) {
      // Small values are padded with zeros to fill the 4-byte value field.
      values.resize(4, 0);
      out.insert(out.end(), values.begin(), values.end());
      continue;
    }
    // Absolute offsets add the note's place at, which the parser subtracts again as noteOffset.
    // Relative ones subtract h, which the parser adds back.
    const uint64_t value = info.base == iemnAbsolute ? at + data : data - h;
    Put32(out, uint32_t(value), noteIntel);
    area.insert(area.end(), values.begin(), values.end());
    data += values.size();
    // Each value area starts on an even offset; with at even, the absolute offsets stay even too.
    if (data % 2 != 0) {
      area.push_back(0);
      ++data;
    }
  }
  // A zero link to the next directory. The value areas follow, at the offsets written above.
  Put32(out, 0, noteIntel);
  out.insert(out.end(), area.begin(), area.end());
  return out;
}

}  // namespace murolux::tiff
