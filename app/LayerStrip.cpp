#include "app/LayerStrip.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/BitmapImage.h"
#include "image/TIEBitmap.h"
#include "image/Thumbnail.h"

namespace murolux::app {

namespace {

constexpr int kCaptionHeight = 15, kMargin = 4;
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kStripBackground(0xF3, 0xF3, 0xF3);

// Caption above, the thumbnail centred on white in a black frame, and a
// one-pixel silver frame around a selected cell.
class TThumbnailDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {TLayerStrip::kThumbWidth + 2 * kMargin + 2,
            kCaptionHeight + TLayerStrip::kThumbHeight + 2 * kMargin + 2};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const QRect cell = option.rect;
    painter->setPen(kSilver);
    painter->setFont(option.font);
    painter->drawText(QRect(cell.left(), cell.top() + kMargin, cell.width(), kCaptionHeight),
                      Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    const QRect box(cell.left() + (cell.width() - TLayerStrip::kThumbWidth) / 2,
                    cell.top() + kMargin + kCaptionHeight, TLayerStrip::kThumbWidth,
                    TLayerStrip::kThumbHeight);
    painter->fillRect(box, Qt::white);
    const QPixmap thumb = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!thumb.isNull())
      painter->drawPixmap(box.left() + (box.width() - thumb.width()) / 2,
                          box.top() + (box.height() - thumb.height()) / 2, thumb);
    painter->setPen(Qt::black);
    painter->drawRect(box.adjusted(-1, -1, 0, 0));
    if (option.state & QStyle::State_Selected) {
      painter->setPen(kSilver);
      painter->drawRect(cell.adjusted(0, 0, -1, -1));
    }
    painter->restore();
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
  QPalette p = palette();
  p.setColor(QPalette::Base, kStripBackground);
  setPalette(p);
  setAutoFillBackground(true);
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) emit ImageSelect(row);
  });
}

void TLayerStrip::AppendThumbnail(const TIEBitmap& image, const QString& caption) {
  TIEBitmap reduced;
  MakeThumbnail(image, kThumbWidth, kThumbHeight, reduced);
  auto* item = new QListWidgetItem(caption, this);
  const QImage picture = reduced.IsEmpty() ? QImage() : ToQImage(reduced);
  if (!picture.isNull()) item->setData(Qt::DecorationRole, QPixmap::fromImage(picture));
}

void TLayerStrip::SelectOnly(int index) {
  const QSignalBlocker quiet(this);
  clearSelection();
  if (index < 0 || index >= count()) return;
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> TLayerStrip::SelectedIndices() const {
  std::vector<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace murolux::app
