#pragma once
// The layer panel's list of layers, as layered editors show it: the top of
// the stack first, each layer a thumbnail (transparency on the usual
// checkerboard) under its name, the selection filled with the highlight colour. Ctrl and Shift clicks
// select several layers; a double click (or F2) renames one.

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

  // Shows the layer above those already shown: a thumbnail of image under its name.
  void AppendThumbnail(const TIEBitmap& image, const QString& name);
  // Makes layer index the only selected one, without raising ImageSelect.
  void SelectOnly(int index);
  // The selected layers' indices, ascending.
  std::vector<int> SelectedIndices() const;
  // The list entry showing layer index; null when there is none.
  QListWidgetItem* LayerItem(int index) const;
  // The height that shows this many layers whole.
  static int HeightFor(int layers);

 signals:
  // The user made layer index the current one (click or keyboard).
  void ImageSelect(int index);
  // The user edited layer index's name (trimmed; it may be empty or unchanged).
  void LayerRenamed(int index, const QString& name);
};

}  // namespace murolux::app
