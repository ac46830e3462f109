/*
 * Holds IPTC datasets in insertion order. A record/dataset pair may repeat, and IndexOf finds the
 * first. Every mutator, Clear and Assign included, sets fUserChanged, and only SetUserChanged
 * resets it.
 */
#include "io/TIEIPTCInfoList.h"

#include <algorithm>

namespace murolux {

int TIEIPTCInfoList::AddStringItem(int32_t recordNumber, int32_t dataSet, const std::string& text) {
  return AddBufferItem(recordNumber, dataSet, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

int TIEIPTCInfoList::AddBufferItem(int32_t recordNumber, int32_t dataSet, const uint8_t* data, size_t length) {
  TItem item{recordNumber, dataSet, {}};
  // A null pointer or zero length stores an item with empty data.
  if (data != nullptr && length > 0) item.Data.assign(data, data + length);
  fItems.push_back(std::move(item));
  fUserChanged = true;
  // The index of the new item, which is always the last.
  return int(fItems.size()) - 1;
}

void TIEIPTCInfoList::InsertStringItem(int index, int32_t recordNumber, int32_t dataSet, const std::string& text) {
  // Out-of-range positions are clamped: -3 inserts at the front, and an index past the end
  // appends.
  index = std::clamp(index, 0, Count());
  fItems.insert(fItems.begin() + index, TItem{recordNumber, dataSet, {text.begin(), text.end()}});
  fUserChanged = true;
}

void TIEIPTCInfoList::Clear() {
  fItems.clear();
  fUserChanged = true;
}

int TIEIPTCInfoList::IndexOf(int32_t recordNumber, int32_t dataSet) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].RecordNumber == recordNumber && fItems[i].DataSet == dataSet) return int(i);
  return -1;
}

void TIEIPTCInfoList::DeleteItem(int index) {
  // An out-of-range index changes nothing, not even the change flag.
  if (index < 0 || index >= Count()) return;
  fItems.erase(fItems.begin() + index);
  fUserChanged = true;
}

void TIEIPTCInfoList::Assign(const TIEIPTCInfoList& source) {
  fItems = source.fItems;
  fUserChanged = true;
}

}  // namespace murolux
