/*
 * Builds a TIFF structure in one forward pass over a stream it can seek back in. The first
 * constructor writes a header with a zero directory offset; the second picks up an existing
 * structure at the stream's current end. Any entry value too wide for an entry's value field is
 * written out of line at once, and only its offset is kept in the pending entry list, with Write
 * appending strip data in between. BeginDirectory and EndDirectory stack the pending entries so
 * that a sub-directory is written whole before its parent. Finish writes the remaining directory
 * last and seeks back to patch its offset into the pointer field; the first failure is kept, and
 * every later write is refused.
 */
#include "io/tiff/TiffFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "io/tiff/TiffDirectory.h"

namespace murolux::tiff {

namespace {

constexpr uint64_t kMaxClassicOffset = 0xFFFFFFFFull;

// The fraction nearest to v with a denominator that keeps both parts in 32
// bits, found by continued fractions to within 5e-9.
void Fraction(double v, bool isSigned, int64_t& num, int64_t& den) {
  // The limit keeps both parts within a 32-bit field of the chosen signedness; the search works on
  // |v|, and the sign is put back at the end.
  const double limit = isSigned ? 2147483647.0 : 4294967295.0;
  if (!std::isfinite(v)) v = 0;
  if (!isSigned && v < 0) v = 0;
  v = std::clamp(v, -limit, limit);
  // Convergents start from the seeds 0/1 and 1/0. For v = 0.75 the partial quotients 0, 1, 3 give
  // 0/1, 1/1 and then 3/4, which matches exactly and ends the loop.
  int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double x = std::fabs(v);
  for (int i = 0; i < 64; ++i) {
    const double a = std::floor(x);
    const int64_t p2 = int64_t(a) * p1 + p0, q2 = int64_t(a) * q1 + q0;
    // A convergent whose numerator or denominator would pass the limit is dropped, and the last
    // one that fits is kept.
    if (double(p2) > limit || double(q2) > limit) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    if (std::fabs(std::fabs(v) - double(p1) / double(q1)) < 5e-9 || x - a < 1e-12) break;
    x = 1 / (x - a);
  }
  if (q1 == 0) p1 = int64_t(limit), q1 = 1;
  // For signed rationals, AddRationals later stores a negative numerator as its two's complement
  // in the 32-bit field.
  num = v < 0 ? -p1 : p1;
  den = q1;
}

}  // namespace

TTiffFileWriter::TTiffFileWriter(std::ostream& out, bool intel, bool big)
    : fOut(out), fIntel(intel), fBig(big), fBase(out.tellp()), fPointerField(big ? 8 : 4) {
  // fBase anchors every offset, and Finish must seek back to it, so a stream without a position is
  // refused before anything is written.
  if (fBase == std::streampos(-1)) {
    Fail("the TIFF writer needs a stream it can go back in");
    return;
  }
  std::vector<uint8_t> header;
  header.push_back(intel ? 'I' : 'M');
  header.push_back(intel ? 'I' : 'M');
  if (big) {
    Put16(header, 43);
    Put16(header, 8);  // the width of offsets
    Put16(header, 0);
  } else {
    Put16(header, 42);
  }
  // The zero placeholder for the first directory offset lies at byte 4 (classic: order mark and
  // 42) or byte 8 (BigTIFF: order mark, 43, 8 and 0), which matches fPointerField; Finish
  // overwrites it.
  PutField(header, 0);
  Write(header.data(), header.size());
}

TTiffFileWriter::TTiffFileWriter(std::ostream& out, bool intel, bool big, std::streampos base,
                                 uint64_t pointerField, uint64_t next)
    : fOut(out), fIntel(intel), fBig(big), fBase(base), fPointerField(pointerField), fNext(next) {
  const std::streampos end = out.tellp();
  if (end == std::streampos(-1) || end < base) {
    Fail("the TIFF writer needs a stream it can go back in");
    return;
  }
  // Appended offsets continue from the existing structure's length, so they stay relative to its
  // start.
  fPos = uint64_t(end - base);
}

void TTiffFileWriter::Put16(std::vector<uint8_t>& v, uint16_t x) const {
  if (fIntel) v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)});
  else v.insert(v.end(), {uint8_t(x >> 8), uint8_t(x)});
}

void TTiffFileWriter::Put32(std::vector<uint8_t>& v, uint32_t x) const {
  if (fIntel) v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
  else v.insert(v.end(), {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)});
}

void TTiffFileWriter::Put64(std::vector<uint8_t>& v, uint64_t x) const {
  const uint32_t low = uint32_t(x), high = uint32_t(x >> 32);
  Put32(v, fIntel ? low : high);
  Put32(v, fIntel ? high : low);
}

void TTiffFileWriter::Fail(const std::string& why) {
  // Only the first failure's text is kept, so Error reports the cause rather than a later
  // consequence.
  if (fOk) fError = why;
  fOk = false;
}

bool TTiffFileWriter::Write(const uint8_t* data, size_t n) {
  if (!fOk) return false;
  // Checked before writing, so nothing partial is written. For example, fPos = 0xFFFFFFF0 with n =
  // 0x20 passes the limit and fails.
  if (!fBig && fPos + n > kMaxClassicOffset) {
    Fail("a TIFF file cannot be larger than 4 GiB");
    return false;
  }
  fOut.write(reinterpret_cast<const char*>(data), std::streamsize(n));
  if (!fOut) {
    Fail("write error");
    return false;
  }
  fPos += n;
  return true;
}

void TTiffFileWriter::PadEven() {
  if (fPos % 2 != 0) {
    const uint8_t zero = 0;
    Write(&zero, 1);
  }
}

void TTiffFileWriter::AddEntry(uint16_t tag, uint16_t type, uint64_t count, std::span<const uint8_t> data) {
  TEntry e{tag, type, count, {}};
  // Readers take data that fit in the value field from there.
  if (data.size() <= FieldSize()) {
    std::copy(data.begin(), data.end(), e.Value);
  } else {
    PadEven();
    const uint64_t at = fPos;
    // On a failed write the entry is not added.
    if (!Write(data.data(), data.size())) return;
    std::vector<uint8_t> offset;
    PutField(offset, at);
    std::copy(offset.begin(), offset.end(), e.Value);
  }
  // A later entry with the same tag replaces the earlier one, so each tag appears once per
  // directory.
  fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(), [tag](const TEntry& x) { return x.Tag == tag; }),
                 fEntries.end());
  fEntries.push_back(e);
}

void TTiffFileWriter::AddShorts(uint16_t tag, std::span<const uint16_t> values) {
  std::vector<uint8_t> data;
  for (uint16_t v : values) Put16(data, v);
  AddEntry(tag, ttShort, values.size(), data);
}

void TTiffFileWriter::AddLongs(uint16_t tag, std::span<const uint32_t> values) {
  std::vector<uint8_t> data;
  data.reserve(values.size() * 4);
  for (uint32_t v : values) Put32(data, v);
  AddEntry(tag, ttLong, values.size(), data);
}

void TTiffFileWriter::AddOffsets(uint16_t tag, std::span<const uint64_t> values) {
  std::vector<uint8_t> data;
  data.reserve(values.size() * FieldSize());
  for (uint64_t v : values) PutField(data, v);
  AddEntry(tag, fBig ? ttLong8 : ttLong, values.size(), data);
}

void TTiffFileWriter::AddRationals(uint16_t tag, std::span<const double> values, bool isSigned) {
  std::vector<uint8_t> data;
  for (double v : values) {
    int64_t num = 0, den = 1;
    Fraction(v, isSigned, num, den);
    Put32(data, uint32_t(num));
    Put32(data, uint32_t(den));
  }
  AddEntry(tag, uint16_t(isSigned ? ttSRational : ttRational), values.size(), data);
}

void TTiffFileWriter::AddAscii(uint16_t tag, const std::string& text) {
  if (text.empty()) return;
  std::vector<uint8_t> data(text.begin(), text.end());
  // The count includes the terminating zero, so "ab" gives a count of 3.
  data.push_back(0);
  AddEntry(tag, ttAscii, data.size(), data);
}

void TTiffFileWriter::AddBytes(uint16_t tag, uint16_t type, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  AddEntry(tag, type, bytes.size(), bytes);
}

void TTiffFileWriter::AddData(uint16_t tag, uint16_t type, uint32_t count, std::span<const uint8_t> bytes) {
  // count is passed through as given, not derived from the byte length.
  AddEntry(tag, type, count, bytes);
}

void TTiffFileWriter::BeginDirectory() {
  // Moving leaves fEntries valid but unspecified, so it is cleared to start the sub-directory
  // empty.
  fEnclosing.push_back(std::move(fEntries));
  fEntries.clear();
}

uint64_t TTiffFileWriter::EndDirectory() {
  // Every EndDirectory must follow a BeginDirectory, since back() on an empty stack is undefined.
  const uint64_t at = WriteDirectory(fEntries, 0);
  fEntries = std::move(fEnclosing.back());
  fEnclosing.pop_back();
  return at;
}

uint64_t TTiffFileWriter::WriteDirectory(std::vector<TEntry>& entries, uint64_t next) {
  // Tags are sorted here because TIFF directories are in ascending tag order, so callers may add
  // entries in any order.
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Tag < b.Tag; });
  PadEven();
  const uint64_t at = fPos;
  std::vector<uint8_t> dir;
  // The entry count is 8 bytes in BigTIFF and 2 in classic TIFF; entries then take 20 or 12 bytes
  // each.
  if (fBig) Put64(dir, entries.size());
  else Put16(dir, uint16_t(entries.size()));
  for (const TEntry& e : entries) {
    Put16(dir, e.Tag);
    Put16(dir, e.Type);
    PutField(dir, e.Count);
    dir.insert(dir.end(), e.Value, e.Value + FieldSize());
  }
  PutField(dir, next);
  Write(dir.data(), dir.size());
  return at;
}

void TTiffFileWriter::Finish() {
  if (!fOk) return;
  const uint64_t at = WriteDirectory(fEntries, fNext);
  if (!fOk) return;
  const std::streampos end = fOut.tellp();
  std::vector<uint8_t> offset;
  PutField(offset, at);
  // The patch bypasses Write because it overwrites the header or append point instead of
  // appending, and fPos must not move. Seeking back to end afterwards lets the stream continue
  // after the structure.
  fOut.seekp(fBase + std::streamoff(fPointerField));
  fOut.write(reinterpret_cast<const char*>(offset.data()), std::streamsize(offset.size()));
  fOut.seekp(end);
  if (!fOut) Fail("write error");
}

}  // namespace murolux::tiff
