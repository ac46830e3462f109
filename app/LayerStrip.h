#pragma once
// The layer panel's thumbnail strip: one column of reduced copies of the
// layers, each on white in a black frame under its caption, the selection
// framed in silver. Ctrl and Shift clicks select several thumbnails.

#include <QListWidget>
#include <vector>

namespace murolux {
class TIEBitmap;
}

namespace murolux::app {

class TLayerStrip : public QListWidget {
  Q_OBJECT
 public:
  // The box a thumbnail is fitted into.
  static constexpr int kThumbWidth = 96, kThumbHeight = 72;

  explicit TLayerStrip(QWidget* parent = nullptr);

  // Appends a thumbnail of image under caption.
  void AppendThumbnail(const TIEBitmap& image, const QString& caption);
  // Makes index the only selected thumbnail, without raising ImageSelect.
  void SelectOnly(int index);
  // The selected thumbnails' indices, ascending.
  std::vector<int> SelectedIndices() const;

 signals:
  // The user made thumbnail index the current one (click or keyboard).
  void ImageSelect(int index);
};

}  // namespace murolux::app
