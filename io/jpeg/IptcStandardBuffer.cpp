/*
 * Converts between a TIEIPTCInfoList and the raw IPTC byte stream of 0x1C-tagged datasets. Loading
 * skips an optional Photoshop header up to the 8BIM 0x0404 resource. It then reads datasets until
 * a byte other than 0x1C appears or a dataset would overrun. Saving writes each non-empty dataset,
 * after either a resource header whose size is patched in last or a record-version dataset, and
 * pads the result to an even length.
 */
#include "io/jpeg/IptcStandardBuffer.h"

#include <algorithm>
#include <cstring>

#include "io/TIEIPTCInfoList.h"

namespace murolux {

namespace {

const char kPhotoshop[] = "Photoshop 3.0";  // with its zero byte: 14 bytes
const uint8_t kIptcResource[6] = {'8', 'B', 'I', 'M', 0x04, 0x04};

uint32_t BigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

bool LoadIptcFromStandardBuffer(TIEIPTCInfoList& list, const uint8_t* buffer, size_t length) {
  list.Clear();
  if (length == 0) return false;
  const uint8_t* end = buffer + length;
  const uint8_t* p = buffer;
  // Only the first 13 bytes are compared, without the zero byte. Reading resumes after the 6-byte
  // 8BIM 0x0404 tag, and a missing tag leaves nothing to read.
  if (length >= 13 && std::memcmp(buffer, kPhotoshop, 13) == 0) {
    p = std::search(buffer, end, std::begin(kIptcResource), std::end(kIptcResource));
    p = p == end ? end : p + 6;
  }
  // The resource name and size before the first 0x1C are skipped. In a run of 0x1C bytes, the last
  // one is taken as the dataset start.
  p = std::find(p, end, uint8_t(0x1C));
  while (p != end && p + 1 != end && p[1] == 0x1C) ++p;
  while (p != end && *p == 0x1C) {
    if (end - p < 5) break;
    size_t dataLen;
    const uint8_t* data;
    // A set high bit in the length field marks the extended form, whose 4-byte length follows that
    // field. In the short form, 1C 02 78 00 05 then five bytes is record 2, dataset 120, length 5.
    if (p[3] & 0x80) {
      if (end - p < 9) break;
      dataLen = BigEndian(p + 5, 4);
      data = p + 9;
    } else {
      dataLen = BigEndian(p + 3, 2);
      data = p + 5;
    }
    if (size_t(end - data) < dataLen) break;
    list.AddBufferItem(p[1], p[2], data, dataLen);
    p = data + dataLen;
  }
  list.SetUserChanged(false);
  return list.Count() > 0;
}

std::vector<uint8_t> SaveIptcToStandardBuffer(const TIEIPTCInfoList& list, bool withHeader) {
  if (list.Count() == 0) return {};
  std::vector<uint8_t> out;
  size_t sizeField = 0;
  if (withHeader) {
    out.assign(kPhotoshop, kPhotoshop + 14);
    out.insert(out.end(), std::begin(kIptcResource), std::end(kIptcResource));
    out.push_back(0);  // empty resource name, padded to two bytes
    out.push_back(0);
    sizeField = out.size();
    // The size is patched once the datasets are written.
    PutBigEndian(out, 0, 4);
  } else {
    out = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02};
  }
  const size_t datasetsStart = out.size();
  for (int i = 0; i < list.Count(); ++i) {
    const std::vector<uint8_t>& data = list.GetItemData(i);
    // The list's own 2:0 and empty items are not written.
    if ((list.RecordNumber(i) == 2 && list.DataSet(i) == 0) || data.empty()) continue;
    out.push_back(0x1C);
    out.push_back(uint8_t(list.RecordNumber(i)));
    out.push_back(uint8_t(list.DataSet(i)));
    // Lengths up to 32767 fit the short form; longer ones are written as 0x80 0x04 and a 4-byte
    // length.
    if (data.size() < 32768) {
      PutBigEndian(out, uint32_t(data.size()), 2);
    } else {
      out.push_back(0x80);
      out.push_back(0x04);
      PutBigEndian(out, uint32_t(data.size()), 4);
    }
    out.insert(out.end(), data.begin(), data.end());
  }
  if (withHeader) {
    // The size counts only the datasets, not the header or the pad byte added below.
    const uint32_t total = uint32_t(out.size() - datasetsStart);
    for (int i = 0; i < 4; ++i) out[sizeField + size_t(i)] = uint8_t(total >> (24 - 8 * i));
  }
  if (out.size() & 1) out.push_back(0);
  return out;
}

}  // namespace murolux
