#include "io/tiff/TiffFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "io/tiff/TiffDirectory.h"

namespace murolux::tiff {

namespace {

constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;

// The fraction nearest to v with a denominator that keeps both parts in 32
// bits, found by continued fractions to within 5e-9.
void Fraction(double v, bool isSigned, int64_t& num, int64_t& den) {
  const double limit = isSigned ? 2147483647.0 : 4294967295.0;
  if (!std::isfinite(v)) v = 0;
  if (!isSigned && v < 0) v = 0;
  v = std::clamp(v, -limit, limit);
  int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double x = std::fabs(v);
  for (int i = 0; i < 64; ++i) {
    const double a = std::floor(x);
    const int64_t p2 = int64_t(a) * p1 + p0, q2 = int64_t(a) * q1 + q0;
    if (double(p2) > limit || double(q2) > limit) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    if (std::fabs(std::fabs(v) - double(p1) / double(q1)) < 5e-9 || x - a < 1e-12) break;
    x = 1 / (x - a);
  }
  if (q1 == 0) p1 = int64_t(limit), q1 = 1;
  num = v < 0 ? -p1 : p1;
  den = q1;
}

}  // namespace

TTiffFileWriter::TTiffFileWriter(std::ostream& out, bool intel) : fOut(out), fIntel(intel), fBase(out.tellp()) {
  if (fBase == std::streampos(-1)) {
    Fail("the TIFF writer needs a stream it can go back in");
    return;
  }
  std::vector<uint8_t> header;
  header.push_back(intel ? 'I' : 'M');
  header.push_back(intel ? 'I' : 'M');
  Put16(header, 42);
  Put32(header, 0);
  Write(header.data(), header.size());
}

TTiffFileWriter::TTiffFileWriter(std::ostream& out, bool intel, std::streampos base, uint32_t pointerField,
                                 uint32_t next)
    : fOut(out), fIntel(intel), fBase(base), fPointerField(pointerField), fNext(next) {
  const std::streampos end = out.tellp();
  if (end == std::streampos(-1) || end < base) {
    Fail("the TIFF writer needs a stream it can go back in");
    return;
  }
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

void TTiffFileWriter::Fail(const std::string& why) {
  if (fOk) fError = why;
  fOk = false;
}

bool TTiffFileWriter::Write(const uint8_t* data, size_t n) {
  if (!fOk) return false;
  if (fPos + n > kMaxOffset) {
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

void TTiffFileWriter::AddEntry(uint16_t tag, uint16_t type, uint32_t count, std::span<const uint8_t> data,
                               bool outOfLine) {
  TEntry e{tag, type, count, {0, 0, 0, 0}};
  if (data.size() <= 4 && !outOfLine) {
    std::copy(data.begin(), data.end(), e.Value);
  } else {
    PadEven();
    const uint32_t at = uint32_t(fPos);
    if (!Write(data.data(), data.size())) return;
    std::vector<uint8_t> offset;
    Put32(offset, at);
    std::copy(offset.begin(), offset.end(), e.Value);
  }
  fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(), [tag](const TEntry& x) { return x.Tag == tag; }),
                 fEntries.end());
  fEntries.push_back(e);
}

void TTiffFileWriter::AddShorts(uint16_t tag, std::span<const uint16_t> values) {
  std::vector<uint8_t> data;
  for (uint16_t v : values) Put16(data, v);
  AddEntry(tag, ttShort, uint32_t(values.size()), data, false);
}

void TTiffFileWriter::AddLongs(uint16_t tag, std::span<const uint32_t> values) {
  std::vector<uint8_t> data;
  data.reserve(values.size() * 4);
  for (uint32_t v : values) Put32(data, v);
  AddEntry(tag, ttLong, uint32_t(values.size()), data, false);
}

void TTiffFileWriter::AddRationals(uint16_t tag, std::span<const double> values, bool isSigned) {
  std::vector<uint8_t> data;
  for (double v : values) {
    int64_t num = 0, den = 1;
    Fraction(v, isSigned, num, den);
    Put32(data, uint32_t(num));
    Put32(data, uint32_t(den));
  }
  AddEntry(tag, uint16_t(isSigned ? ttSRational : ttRational), uint32_t(values.size()), data, true);
}

void TTiffFileWriter::AddAscii(uint16_t tag, const std::string& text) {
  if (text.empty()) return;
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  AddEntry(tag, ttAscii, uint32_t(data.size()), data, false);
}

void TTiffFileWriter::AddBytes(uint16_t tag, uint16_t type, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  AddEntry(tag, type, uint32_t(bytes.size()), bytes, false);
}

void TTiffFileWriter::AddData(uint16_t tag, uint16_t type, uint32_t count, std::span<const uint8_t> bytes) {
  AddEntry(tag, type, count, bytes, false);
}

void TTiffFileWriter::BeginDirectory() {
  fEnclosing.push_back(std::move(fEntries));
  fEntries.clear();
}

uint32_t TTiffFileWriter::EndDirectory() {
  const uint32_t at = WriteDirectory(fEntries, 0);
  fEntries = std::move(fEnclosing.back());
  fEnclosing.pop_back();
  return at;
}

uint32_t TTiffFileWriter::WriteDirectory(std::vector<TEntry>& entries, uint32_t next) {
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Tag < b.Tag; });
  PadEven();
  const uint32_t at = uint32_t(fPos);
  std::vector<uint8_t> dir;
  Put16(dir, uint16_t(entries.size()));
  for (const TEntry& e : entries) {
    Put16(dir, e.Tag);
    Put16(dir, e.Type);
    Put32(dir, e.Count);
    dir.insert(dir.end(), e.Value, e.Value + 4);
  }
  Put32(dir, next);
  Write(dir.data(), dir.size());
  return at;
}

void TTiffFileWriter::Finish() {
  if (!fOk) return;
  const uint32_t at = WriteDirectory(fEntries, fNext);
  if (!fOk) return;
  const std::streampos end = fOut.tellp();
  std::vector<uint8_t> offset;
  Put32(offset, at);
  fOut.seekp(fBase + std::streamoff(fPointerField));
  fOut.write(reinterpret_cast<const char*>(offset.data()), 4);
  fOut.seekp(end);
  if (!fOut) Fail("write error");
}

}  // namespace murolux::tiff
