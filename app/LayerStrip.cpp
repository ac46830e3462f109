/*
 * Builds the layer panel's strip of layer cells, each a bold-when-selected name above a thumbnail.
 * A custom delegate paints each cell and places the rename editor over its caption. Every entry
 * keeps its stack index under kLayerRole, independent of its row: entries are inserted at row 0,
 * so the stack's top shows first, and LayerItem maps an index back to its row. Selection and edit
 * signals are turned into ImageSelect and LayerRenamed carrying stack indices, never rows.
 */
#include "app/LayerStrip.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/BitmapImage.h"
#include "image/TIEBitmap.h"
#include "image/Thumbnail.h"

namespace murolux::app {

namespace {

constexpr int kCaptionHeight = 18, kMargin = 4;
// Caption, thumbnail box, top and bottom margins and a two-pixel frame allowance: 18 + 72 + 8 + 2
// = 100 pixels per cell.
constexpr int kCellHeight = kCaptionHeight + TLayerStrip::kThumbHeight + 2 * kMargin + 2;
// Set once when the entry is appended; rows change as entries are inserted above, this does not.
constexpr int kLayerRole = Qt::UserRole;  // the layer's index in the stack

// The name above, the thumbnail centred in a black frame below it; a selected
// layer's cell filled with the highlight colour.
class TThumbnailDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Every cell has one size (106 by 100), matching setUniformItemSizes in the constructor.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {TLayerStrip::kThumbWidth + 2 * kMargin + 2, kCellHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(cell, option.palette.highlight());
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QFont font = option.font;
    font.setBold(selected);
    painter->setFont(font);
    painter->drawText(CaptionRect(cell), Qt::AlignCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        cell.width() - 2 * kMargin));
    // The thumbnail box, centred horizontally in the cell and placed just below the caption.
    const QRect box(cell.left() + (cell.width() - TLayerStrip::kThumbWidth) / 2,
                    cell.top() + kMargin + kCaptionHeight, TLayerStrip::kThumbWidth, TLayerStrip::kThumbHeight);
    const QPixmap thumb = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!thumb.isNull()) {
      // A thumbnail smaller than the box, from a picture of another aspect ratio, is centred in
      // it.
      const QRect picture(box.left() + (box.width() - thumb.width()) / 2,
                          box.top() + (box.height() - thumb.height()) / 2, thumb.width(), thumb.height());
      painter->drawPixmap(picture.topLeft(), thumb);
      painter->setPen(Qt::black);
      // Widening the rect one pixel up and left makes the black outline frame the picture rather
      // than cover its edge pixels.
      painter->drawRect(picture.adjusted(-1, -1, 0, 0));
    }
    painter->restore();
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex&) const override {
    // The rename editor covers only the caption strip, inset by the margins, so the thumbnail
    // stays visible while editing.
    editor->setGeometry(CaptionRect(option.rect).adjusted(kMargin, 0, -kMargin, 0));
  }

 private:
  static QRect CaptionRect(const QRect& cell) {
    return {cell.left(), cell.top() + kMargin, cell.width(), kCaptionHeight};
  }
};

}  // namespace

TLayerStrip::TLayerStrip(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setFlow(QListView::TopToBottom);
  setFrameShape(QFrame::NoFrame);  // flat
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setItemDelegate(new TThumbnailDelegate(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means no current entry, as when the list is emptied; no layer is reported then.
    if (row >= 0) emit ImageSelect(item(row)->data(kLayerRole).toInt());
  });
  // Only an edit changes an entry's text: the list itself is built with signals blocked.
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* changed) {
    // The stored stack index, not the row, names the layer; the name is trimmed but may be empty
    // or unchanged.
    emit LayerRenamed(changed->data(kLayerRole).toInt(), changed->text().trimmed());
  });
}

int TLayerStrip::HeightFor(int layers) { return layers * kCellHeight; }

void TLayerStrip::AppendThumbnail(const TIEBitmap& image, const QString& name) {
  TIEBitmap reduced;
  MakeThumbnail(image, kThumbWidth, kThumbHeight, reduced, TThumbnailBackdrop::Checkerboard);
  auto* entry = new QListWidgetItem(name);
  // The stack index is the number of entries already shown, so the layers must be appended bottom
  // first: the first gets 0.
  entry->setData(kLayerRole, count());
  entry->setFlags(entry->flags() | Qt::ItemIsEditable);
  // An empty reduction leaves the entry without a decoration, and paint then draws no picture or
  // frame.
  const QImage picture = reduced.IsEmpty() ? QImage() : ToQImage(reduced);
  if (!picture.isNull()) entry->setData(Qt::DecorationRole, QPixmap::fromImage(picture));
  // After appending indices 0, 1 and 2 the rows hold 2, 1, 0.
  insertItem(0, entry);  // the top of the stack shows first
}

QListWidgetItem* TLayerStrip::LayerItem(int index) const {
  // Rows run opposite to stack indices: with 3 entries index 0 is row 2; an index outside 0 to
  // count()-1 gives null.
  return index >= 0 && index < count() ? item(count() - 1 - index) : nullptr;
}

void TLayerStrip::SelectOnly(int index) {
  // Blocking signals stops currentRowChanged, so no ImageSelect is raised; an unknown index leaves
  // nothing selected.
  const QSignalBlocker quiet(this);
  clearSelection();
  QListWidgetItem* entry = LayerItem(index);
  if (!entry) return;
  setCurrentItem(entry, QItemSelectionModel::ClearAndSelect);
  scrollToItem(entry);
}

std::vector<int> TLayerStrip::SelectedIndices() const {
  std::vector<int> layers;
  for (const QListWidgetItem* entry : selectedItems()) layers.push_back(entry->data(kLayerRole).toInt());
  // selectedItems follows selection order, not rows, so the indices are sorted ascending.
  std::sort(layers.begin(), layers.end());
  return layers;
}

}  // namespace murolux::app
