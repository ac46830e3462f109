#pragma once
// IPTC datasets (record number, dataset number, data) as a JPEG APP13 or a
// TIFF tag carries them. Every change sets fUserChanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace murolux {

class TIEIPTCInfoList {
 public:
  struct TItem {
    int32_t RecordNumber = 0;
    int32_t DataSet = 0;
    std::vector<uint8_t> Data;
    friend bool operator==(const TItem&, const TItem&) = default;
  };

  int Count() const { return int(fItems.size()); }
  int AddStringItem(int32_t recordNumber, int32_t dataSet, const std::string& text);
  int AddBufferItem(int32_t recordNumber, int32_t dataSet, const uint8_t* data, size_t length);
  void InsertStringItem(int index, int32_t recordNumber, int32_t dataSet, const std::string& text);
  void Clear();
  // First index with this record and dataset number, -1 when there is none.
  int IndexOf(int32_t recordNumber, int32_t dataSet) const;
  void DeleteItem(int index);
  void Assign(const TIEIPTCInfoList& source);

  int32_t RecordNumber(int index) const { return fItems[size_t(index)].RecordNumber; }
  int32_t DataSet(int index) const { return fItems[size_t(index)].DataSet; }
  const std::vector<uint8_t>& GetItemData(int index) const { return fItems[size_t(index)].Data; }
  size_t GetItemLength(int index) const { return fItems[size_t(index)].Data.size(); }

  bool UserChanged() const { return fUserChanged; }
  void SetUserChanged(bool v) { fUserChanged = v; }

 private:
  std::vector<TItem> fItems;
  bool fUserChanged = false;
};

}  // namespace murolux
